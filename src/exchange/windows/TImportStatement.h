// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/StatementImport.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class ImportLinesModel;
struct WindowContext;

// "Importation d'un relevé": what the import of a bank statement file will do, one tab per account
// of the file: the folder's account it goes to, its lines (tick, date, title, amount, category,
// state), the file's closing balance beside the account's balance after the import. The probable
// duplicates come unticked; " &Ok" books the ticked lines in one transaction.
class TImportStatement : public QDialog {
    Q_OBJECT
public:
    TImportStatement(WindowContext& ctx, StatementImport::Plan plan, QWidget* parent = nullptr);
    ~TImportStatement() override;

    const StatementImport::Plan& plan() const { return plan_; }
    // What " &Ok" booked, once it has.
    const std::optional<StatementImport::Result>& result() const { return result_; }

    // The page of the file's account i: its target list, lines and balances (named with the account's
    // index: Cmb_TargetAccount0, Grid_StatementLines0, Lab_Balances0).
    QComboBox* targetBox(int i) const { return pages_.at(static_cast<size_t>(i)).target; }
    QTableView* linesGrid(int i) const { return pages_.at(static_cast<size_t>(i)).grid; }
    QLabel* balancesLabel(int i) const { return pages_.at(static_cast<size_t>(i)).balances; }

    QLabel* Lab_File = nullptr;
    QLabel* Lab_Earlier = nullptr;
    QLabel* Lab_Warnings = nullptr;
    QTabWidget* Tab_Accounts = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    void Btn_OkClick();

private:
    struct Page {
        QComboBox* target = nullptr;
        QTableView* grid = nullptr;
        QLabel* balances = nullptr;
        ImportLinesModel* model = nullptr;
    };
    void targetChanged(int i);
    void showBalances(int i);

    WindowContext& ctx_;
    StatementImport::Plan plan_;
    std::vector<Page> pages_;
    std::optional<StatementImport::Result> result_;
};

// "Importer un relevé bancaire...": asks for the file (or takes the one handed to the window), reads
// it by its content and shows the preview. What was booked, when anything was.
std::optional<StatementImport::Result> ImportStatementCommand(WindowContext& ctx, QWidget* parent);

// The preview and booking of a plan already made (the text and QIF imports come here once read);
// currentAccount, when not -1, is where a one-account file without numbers goes. Whether anything was
// booked.
std::optional<StatementImport::Result> previewAndBook(WindowContext& ctx, QWidget* parent, StatementImport::Plan plan,
                                                      qint64 currentAccount = -1);
