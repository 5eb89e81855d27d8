// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QString>

// The main window's command items by objectName, in one place: the window creates its menus, menu
// items and command buttons under these names, and the command installers find them through
// CommandHost by the same constants. A look-up takes an id of the right kind, never a bare string, so
// that a misspelt or renamed item is a compile error here rather than a menu item that silently does
// nothing; tests/mainwindow/windows/CommandIdsTest.cpp checks that every id asked for exists.
// The names are the ones users' scripts and the tests know the controls by: they never change.
namespace cmd {

template <class Kind> struct Id {
    const char* name;

    QString text() const { return QString::fromLatin1(name); }
    friend bool operator==(Id a, Id b) { return QByteArrayView(a.name) == QByteArrayView(b.name); }
};
using Action = Id<struct ActionKind>; // a menu item (QAction)
using Menu = Id<struct MenuKind>;     // a menu or submenu (QMenu)
using Button = Id<struct ButtonKind>; // a push button of the window that runs a command

// ---- Fichier
inline constexpr Menu FileMenu{"Popup_File"};
inline constexpr Action FileOpen{"Popup_File_Open"};
inline constexpr Action FileClose{"Popup_File_Close"};
inline constexpr Action FileCreate{"Popup_File_Create"};
inline constexpr Action FileModify{"Popup_File_Modify"};
inline constexpr Action FileDelete{"Popup_File_Delete"};
inline constexpr Action FileProperties{"Popup_File_Properties"};
inline constexpr Action FileAutoOpen{"Popup_File_AutoOpen"};
inline constexpr Action FileQuit{"Popup_File_Quit"};

// ---- Budget
inline constexpr Menu BudgetMenu{"Popup_Budget"};
inline constexpr Action BudgetExpense{"Popup_Budget_Expense"};
inline constexpr Action BudgetIncome{"Popup_Budget_Income"};
inline constexpr Action BudgetAssignmentRules{"Popup_Budget_AssignmentRules"};
inline constexpr Menu BudgetExpenseBoardMenu{"Popup_Budget_ExpenseBoard"};
inline constexpr Action BudgetExpenseGeneral{"Popup_Budget_ExpenseGeneral"};
inline constexpr Action BudgetExpenseDetail{"Popup_Budget_ExpenseDetail"};
inline constexpr Menu BudgetIncomeBoardMenu{"Popup_Budget_IncomeBoard"};
inline constexpr Action BudgetIncomeGeneral{"Popup_Budget_IncomeGeneral"};
inline constexpr Action BudgetIncomeDetail{"Popup_Budget_IncomeDetail"};

// ---- Actions
inline constexpr Menu ActionsMenu{"Popup_Actions"};
inline constexpr Action ActionsDebits{"Popup_Actions_Debits"};
inline constexpr Action ActionsTransfers{"Popup_Actions_Transfers"};
inline constexpr Action ActionsTransferA2A{"Popup_Actions_TransferA2A"};
inline constexpr Action ActionsSchedule{"Popup_Actions_Schedule"};
inline constexpr Action ActionsForecast{"Popup_Actions_Forecast"};

// ---- Statistiques: the eight statistics in menu order
inline constexpr Menu StatMenu{"Popup_Stat"};
inline constexpr Action Stats[] = {{"Popup_Stat_1"}, {"Popup_Stat_2"}, {"Popup_Stat_3"}, {"Popup_Stat_4"},
                                   {"Popup_Stat_5"}, {"Popup_Stat_6"}, {"Popup_Stat_7"}, {"Popup_Stat_8"}};

// ---- Impression
inline constexpr Menu PrintMenu{"Popup_Print"};
inline constexpr Action PrintStatement{"Popup_Print_Statement"};
inline constexpr Menu PrintExpenseBoardMenu{"Popup_Print_ExpenseBoard"};
inline constexpr Action PrintExpenseGeneral{"Popup_Print_ExpenseGeneral"};
inline constexpr Action PrintExpenseDetail{"Popup_Print_ExpenseDetail"};
inline constexpr Menu PrintIncomeBoardMenu{"Popup_Print_IncomeBoard"};
inline constexpr Action PrintIncomeGeneral{"Popup_Print_IncomeGeneral"};
inline constexpr Action PrintIncomeDetail{"Popup_Print_IncomeDetail"};
inline constexpr Action PrintDebits{"Popup_Print_Debits"};
inline constexpr Action PrintTransfers{"Popup_Print_Transfers"};
inline constexpr Action PrintSchedule{"Popup_Print_Schedule"};
inline constexpr Action PrintChequeNote{"Popup_Print_ChequeNote"};
inline constexpr Action PrintRib{"Popup_Print_Rib"};

// ---- Outils
inline constexpr Menu ToolsMenu{"Popup_Tools"};
inline constexpr Action ToolsSearch{"Popup_Tools_Search"};
inline constexpr Menu ToolsDataBaseMenu{"Popup_Tools_DataBase"};
inline constexpr Action ToolsBackup{"Popup_Tools_Backup"};
inline constexpr Action ToolsRestore{"Popup_Tools_Restore"};
inline constexpr Action ToolsHistory{"Popup_Tools_History"};
inline constexpr Action ToolsCompact{"Popup_Tools_Compact"};
inline constexpr Action ToolsSharedDatabase{"Popup_Tools_SharedDatabase"};
inline constexpr Menu ToolsLoanMenu{"Popup_Tools_Loan"};
inline constexpr Action ToolsLoanTable{"Popup_Tools_LoanTable"};
inline constexpr Action ToolsLoanSimulation{"Popup_Tools_LoanSimulation"};
inline constexpr Action ToolsWords{"Popup_Tools_Words"};
inline constexpr Action ToolsImportStatement{"Popup_Tools_ImportStatement"};
inline constexpr Action ToolsImports{"Popup_Tools_Imports"};
inline constexpr Menu ToolsImportMenu{"Popup_Tools_Import"};
inline constexpr Action ToolsImportText{"Popup_Tools_ImportText"};
inline constexpr Action ToolsImportQif{"Popup_Tools_ImportQif"};
inline constexpr Menu ToolsExportMenu{"Popup_Tools_Export"};
inline constexpr Action ToolsExportText{"Popup_Tools_ExportText"};
inline constexpr Action ToolsExportQif{"Popup_Tools_ExportQif"};
inline constexpr Action ToolsTotals{"Popup_Tools_Totals"};

// ---- Compte banque
inline constexpr Menu AccountMenu{"Popup_BankAccount"};
inline constexpr Action AccountAdd{"Popup_BankAccount_Add"};
inline constexpr Action AccountModify{"Popup_BankAccount_Modify"};
inline constexpr Action AccountDelete{"Popup_BankAccount_Delete"};
inline constexpr Action AccountFirst{"Popup_BankAccount_First"};
inline constexpr Action AccountRecompute{"Popup_BankAccount_Recompute"};
inline constexpr Action AccountTotals{"Popup_BankAccount_Totals"};

// ---- Opérations
inline constexpr Menu OperationMenu{"Popup_BankOperation"};
// Undo and redo of the folder's journal, at the head of the menu.
inline constexpr Action OperationUndo{"Popup_BankOperation_Undo"};
inline constexpr Action OperationRedo{"Popup_BankOperation_Redo"};
inline constexpr Action OperationReconcile{"Popup_BankOperation_Reconcile"};
inline constexpr Action OperationStatements{"Popup_BankOperation_Statements"};
inline constexpr Action OperationAdd{"Popup_BankOperation_Add"};
inline constexpr Action OperationModify{"Popup_BankOperation_Modify"};
inline constexpr Action OperationDelete{"Popup_BankOperation_Delete"};
inline constexpr Action OperationCheck{"Popup_BankOperation_Check"};
inline constexpr Action OperationFilter{"Popup_BankOperation_Filter"};

// ---- Aide
inline constexpr Menu HelpMenu{"Popup_Help"};
inline constexpr Action HelpDoc{"Popup_Help_Doc"};
inline constexpr Action HelpAbout{"Popup_Help_About"};

// ---- the ledger header's sort menus (made with the window, found like the others)
inline constexpr Menu SortDateMenu{"Popup_BankOperationDate"};
inline constexpr Menu SortTitleMenu{"Popup_BankOperationTitle"};

// ---- items the window makes for itself, not found through CommandHost
// The ledger grid's context menu, made afresh at each right click from the operation items.
inline constexpr Menu GridMenu{"Popup_BankOperationGrid"};
// The maximise / restore toggle of the frame (F11); no menu holds it.
inline constexpr Action Maximise{"SysMaxiBtn"};

// ---- the window's command buttons
inline constexpr Button BtnBudget{"Btn_Budget"};
inline constexpr Button BtnActions{"Btn_Actions"};
inline constexpr Button BtnStat{"Btn_Stat"};
inline constexpr Button BtnPrint{"Btn_Print"};
inline constexpr Button BtnSchedule{"Btn_Schedule"};
inline constexpr Button BtnSearch{"Btn_Search"};
inline constexpr Button BtnImportStatement{"Btn_ImportStatement"};
inline constexpr Button BtnScheduleAlarm{"Btn_BankScheduleAlarm"};
inline constexpr Button BtnAccountTitle{"Btn_BankAccount_Title"};
inline constexpr Button BtnAccountAdd{"Btn_BankAccount_Add"};
inline constexpr Button BtnAccountModify{"Btn_BankAccount_Modify"};
inline constexpr Button BtnAccountDelete{"Btn_BankAccount_Delete"};
inline constexpr Button BtnOperationAdd{"Btn_BankOperation_Add"};
inline constexpr Button BtnOperationModify{"Btn_BankOperation_Modify"};
inline constexpr Button BtnOperationDelete{"Btn_BankOperation_Delete"};
inline constexpr Button BtnOperationCheck{"Btn_BankOperation_Check"};
inline constexpr Button BtnOperationFilter{"Btn_BankOperation_Filter"};
inline constexpr Button BtnOperationReconcile{"Btn_BankOperation_Reconcile"};

// ---- every item CommandHost finds, for the test that the window has them all
// clang-format off
inline constexpr Action allActions[] = {
    FileOpen, FileClose, FileCreate, FileModify, FileDelete, FileProperties, FileAutoOpen, FileQuit,
    BudgetExpense, BudgetIncome, BudgetAssignmentRules, BudgetExpenseGeneral, BudgetExpenseDetail, BudgetIncomeGeneral,
    BudgetIncomeDetail,
    ActionsDebits, ActionsTransfers, ActionsTransferA2A, ActionsSchedule, ActionsForecast,
    Stats[0], Stats[1], Stats[2], Stats[3], Stats[4], Stats[5], Stats[6], Stats[7],
    PrintStatement, PrintExpenseGeneral, PrintExpenseDetail, PrintIncomeGeneral, PrintIncomeDetail,
    PrintDebits, PrintTransfers, PrintSchedule, PrintChequeNote, PrintRib,
    ToolsSearch, ToolsBackup, ToolsRestore, ToolsHistory, ToolsCompact, ToolsSharedDatabase, ToolsLoanTable,
    ToolsLoanSimulation, ToolsWords, ToolsImportStatement, ToolsImports, ToolsImportText, ToolsImportQif, ToolsExportText, ToolsExportQif,
    ToolsTotals,
    AccountAdd, AccountModify, AccountDelete, AccountFirst, AccountRecompute, AccountTotals,
    OperationUndo, OperationRedo, OperationAdd, OperationModify, OperationDelete, OperationCheck,
    OperationFilter, OperationReconcile, OperationStatements,
    HelpDoc, HelpAbout};
inline constexpr Menu allMenus[] = {
    FileMenu, BudgetMenu, BudgetExpenseBoardMenu, BudgetIncomeBoardMenu, ActionsMenu, StatMenu,
    PrintMenu, PrintExpenseBoardMenu, PrintIncomeBoardMenu, ToolsMenu, ToolsDataBaseMenu, ToolsLoanMenu,
    ToolsImportMenu, ToolsExportMenu, AccountMenu, OperationMenu, HelpMenu, SortDateMenu, SortTitleMenu};
inline constexpr Button allButtons[] = {
    BtnBudget, BtnActions, BtnStat, BtnPrint, BtnSchedule, BtnSearch, BtnImportStatement, BtnScheduleAlarm, BtnAccountTitle,
    BtnAccountAdd, BtnAccountModify, BtnAccountDelete, BtnOperationAdd, BtnOperationModify,
    BtnOperationDelete, BtnOperationCheck, BtnOperationFilter, BtnOperationReconcile};
// clang-format on

} // namespace cmd
