// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/StatementImport.h"
#include "exchange/Values.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QStringListModel;
class QTableView;
class ImportPreviewModel;
class SeparatorField;
struct WindowContext;

// "  Importation d'un fichier texte": page 1 chooses the separator over a preview of the file, page 2
// links the file's columns to the operation fields; " &Ok" imports into the current account.
class TImportFile : public QDialog {
    Q_OBJECT
public:
    TImportFile(WindowContext& ctx, const QString& path, const QStringList& fileLines, QWidget* parent = nullptr);
    ~TImportFile() override;

    // The lines as the preview and the import see them (broken lines rejoined for the separator).
    const QStringList& lines() const { return lines_; }
    QString separator() const;
    QStringList links() const;
    int page() const;
    // Operations booked or pointed through the preview that " &Ok" opens (0 until then).
    qint64 importedCount() const { return result_ ? result_->booked + result_->pointed : 0; }
    // What that import did, when it ran.
    const std::optional<StatementImport::Result>& importResult() const { return result_; }
    SeparatorField* separatorField() const { return sep_; }

    QStackedWidget* PageControl = nullptr;
    QLabel* Lab_Page = nullptr;
    QTableView* Grid_ImportFile = nullptr;
    QLabel* Lab_ImportFile = nullptr;
    QListView* List_ImportFile = nullptr;
    QLabel* Lab_FormatFile = nullptr;
    QListWidget* DestinationFieldlist = nullptr;
    QListWidget* SourceFieldlist = nullptr;
    QListWidget* LinkList = nullptr;
    QPushButton* Btn_Add = nullptr;
    QPushButton* Btn_Delete = nullptr;
    QPushButton* Btn_DeleteAll = nullptr;
    QPushButton* Btn_Prior = nullptr;
    QPushButton* Btn_Next = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    void Btn_NextClick();
    void Btn_PriorClick();
    void Btn_AddClick();
    void Btn_DeleteClick();
    void Btn_DeleteAllClick();
    void Btn_OkClick();

private:
    void separatorChanged();
    void showPage(int page);
    void updateButtons();
    void link(const QString& label, const QString& column);
    void unlink(int row);

    WindowContext& ctx_;
    QString path_;
    QStringList fileLines_; // as read; each separator rejoins from them
    QStringList lines_;
    SeparatorField* sep_ = nullptr;
    ImportPreviewModel* preview_ = nullptr;
    QStringListModel* raw_ = nullptr;
    std::optional<StatementImport::Result> result_;
};

// The command "Format &texte (*.txt ou *.csv)" of the import menu: the file dialog, the wizard, then
// the preview of a bank statement ("Importation d'un relevé") into the current account. What the import
// did when operations were imported.
std::optional<StatementImport::Result> ImportOperationsTextCommand(WindowContext& ctx, QWidget* parent);
// The command "Format &QIF (*.qif)" of the import menu: the file read, then the same preview, each
// "!Account" block to the folder's account of its name or the one chosen, a file without blocks to the
// current account. What the import did when operations were imported.
std::optional<StatementImport::Result> ImportOperationsQifCommand(WindowContext& ctx, QWidget* parent);

// Reads a file as a statement in the order of day and month given; ambiguous tells whether it reads
// both ways.
using FileReader = std::function<Statement::File(Values::DateOrder order, bool* ambiguous)>;
// The file read (the user asked the order of day and month when it reads both ways), its plan shown
// in the preview and booked there under an import record; nullopt when nothing was booked (all said).
std::optional<StatementImport::Result> previewFile(WindowContext& ctx, QWidget* parent, const QString& path,
                                                   Statement::Format format, const FileReader& read);
