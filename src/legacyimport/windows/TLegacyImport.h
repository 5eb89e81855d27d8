// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "legacyimport/LegacyFile.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

#include <optional>
#include <vector>

struct AppPaths;
class Dialogs;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The window of LegacyImport: the file of another program chosen and shown (its accounts with their
// operations, dates and balance, its categories and payees), the folder that receives it (a new one
// named after the file, or an existing one), the accounts to bring, what becomes of the occurrences its
// scheduled operations missed, then "Importer" with a gauge the user may stop. A new folder from a file
// that already made one is asked for first. Nothing is written unless the whole import goes through.
class TLegacyImport : public QDialog {
    Q_OBJECT
public:
    TLegacyImport(WindowContext& ctx, QWidget* parent = nullptr);

    // Reads the file and shows what it holds; a refused file is said and nothing is shown.
    bool openFile(const QString& path);
    bool importing() const { return importing_; }

    void Btn_BrowseClick();
    void Btn_ImportClick();
    void Btn_CancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void fillFolders(qint64 select = -1);
    void showFile();
    void updateState();
    void setImporting(bool on);
    // The chosen existing folder, unlocked by its password when it has one; nullopt when refused.
    std::optional<qint64> targetFolder();
    std::vector<int> chosenAccounts() const;
    // Shows the late occurrences of the scheduled operations of the accounts ticked, and the choice of
    // what becomes of them, while there are any.
    void showLateOccurrences();

    WindowContext& ctx_;
    std::optional<legacy::LegacyFile> file_;
    std::vector<qint64> folderIds_;
    bool importing_ = false, cancelRequested_ = false;

    QLineEdit* Ed_FileName = nullptr;
    QPushButton* Btn_Browse = nullptr;
    QLabel* Lbl_FileInfo = nullptr;
    QTreeWidget* Grid_Accounts = nullptr;
    QLabel* Lbl_Contents = nullptr;
    QRadioButton* Rb_NewFolder = nullptr;
    QLineEdit* Ed_NewFolder = nullptr;
    QRadioButton* Rb_ExistingFolder = nullptr;
    QComboBox* Cb_Folder = nullptr;
    QGroupBox* Grp_LateOccurrences = nullptr;
    QLabel* Lbl_LateOccurrences = nullptr;
    QRadioButton* Rb_LateSkip = nullptr;
    QRadioButton* Rb_LateBook = nullptr;
    QProgressBar* Pb_Import = nullptr;
    QPlainTextEdit* Ed_Summary = nullptr;
    QPushButton* Btn_Import = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Close = nullptr;
};

// LegacyImport started without arguments: opens the database as compte does (refusing, in a message
// box, while compte holds it) and shows the window until it is closed. Returns the exit code.
int runLegacyImportWindow(const AppPaths& paths, Dialogs& dialogs);
