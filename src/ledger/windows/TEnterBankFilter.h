// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Session.h"
#include "data/Values.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The criteria of the ledger filter or of the search. Works on its own copy of the record; criteria()
// holds the edited record once " &Ok" succeeded.
class TEnterBankFilter : public QDialog {
    Q_OBJECT
public:
    TEnterBankFilter(WindowContext& ctx, const OperationCriteria& criteria, const QString& title,
                     QWidget* parent = nullptr);
    const OperationCriteria& criteria() const { return criteria_; }
    // The search's "Tous les comptes": shown, and ticked as given; the filter has none.
    void offerAllAccounts(bool checked);
    bool allAccounts() const;

    QCheckBox* Check_Date = nullptr;
    QLineEdit* Ed_Date_Begin = nullptr;
    QLineEdit* Ed_Date_End = nullptr;
    QToolButton* Btn_Date_Begin = nullptr;
    QToolButton* Btn_Date_End = nullptr;
    QCheckBox* Check_CheckedDate = nullptr;
    QLineEdit* Ed_CheckedDate_Begin = nullptr;
    QLineEdit* Ed_CheckedDate_End = nullptr;
    QToolButton* Btn_CheckedDate_Begin = nullptr;
    QToolButton* Btn_CheckedDate_End = nullptr;
    QCheckBox* Check_Checked = nullptr;
    QCheckBox* Check_NoChecked = nullptr;
    QLineEdit* Ed_Title = nullptr;
    QLineEdit* Ed_Reference = nullptr;
    QLineEdit* Ed_OperationType = nullptr;
    QToolButton* Btn_OperationType = nullptr;
    QLineEdit* Ed_Category = nullptr;
    QToolButton* Btn_Category_Expense = nullptr;
    QToolButton* Btn_Category_Income = nullptr;
    QToolButton* Btn_Category_Delete = nullptr;
    QCheckBox* Check_Flow = nullptr;
    QLineEdit* Ed_Flow_Sup = nullptr;
    QLineEdit* Ed_Flow_Inf = nullptr;
    QCheckBox* Check_Credit = nullptr;
    QLineEdit* Ed_Credit_Sup = nullptr;
    QLineEdit* Ed_Credit_Inf = nullptr;
    QCheckBox* Check_AllAccounts = nullptr;
    QPushButton* Btn_Sort = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

public Q_SLOTS:
    void Check_DateClick();
    void Check_CheckedDateClick();
    void Check_CheckedClick();
    void Check_NoCheckedClick();
    void Check_FlowClick();
    void Check_CreditClick();
    void Ed_CategoryChange();
    void Btn_OperationTypeClick();
    void Btn_Category_ExpenseClick();
    void Btn_Category_IncomeClick();
    void Btn_Category_DeleteClick();
    void Btn_SortClick();
    void Btn_OkClick();

private:
    void load(const OperationCriteria& c);
    // Reads the controls; false (after the error message) when a date or an amount does not parse.
    bool read(OperationCriteria& c);
    void pickCategory(CategoryType categoryType);

    WindowContext& ctx_;
    OperationCriteria criteria_;
};
