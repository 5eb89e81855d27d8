// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "categories/AssignmentRules.h"
#include "data/Values.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class OperationEntry;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The operation dialog "Saisie d'une opération": one signed amount instead of the panel's debit and
// credit. It shows an open OperationEntry and forwards what is typed; OK saves through the entry (a
// failed save keeps the dialog open with what was typed), cancel leaves the record as it was.
class TEnterBankOperation : public QDialog {
    Q_OBJECT
public:
    TEnterBankOperation(WindowContext& ctx, OperationEntry& entry, QWidget* parent = nullptr);

    // The saved operation's id once OK was accepted, else -1.
    qint64 savedId() const { return savedId_; }

public Q_SLOTS:
    void Btn_OkClick();
    void Btn_CancelClick();
    void Btn_DateClick();
    void Btn_CategoryExpenseClick() { pickCategory(CategoryType::Expense); }
    void Btn_CategoryIncomeClick() { pickCategory(CategoryType::Income); }
    void Btn_CategoryDeleteClick();

    // Escape and the title-bar close cancel the entry too.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum List { TitleList, ReferenceList, TypeList };
    void fill();
    void updateState();
    void pickList(List list);
    void editList(List list);
    void pickCategory(CategoryType categoryType);
    QLineEdit* listField(List list) const;

    WindowContext& ctx_;
    OperationEntry& entry_;
    qint64 savedId_ = -1;
    bool filling_ = false;
    // The folder's assignment rules, which fill the empty category and type once the title or the
    // amount is typed; off once the user clears the category himself.
    AssignmentRules::RuleSet rules_;
    bool rulesOff_ = false;
    void fillByRules();

    QLineEdit *Ed_OperationDate = nullptr, *Ed_Title = nullptr, *Ed_Reference = nullptr,
              *Ed_OperationType = nullptr, *Ed_Amount = nullptr, *Ed_Category = nullptr;
    QToolButton *Btn_Date = nullptr, *Btn_Title = nullptr, *Btn_Reference = nullptr,
                *Btn_OperationType = nullptr, *Btn_CategoryExpense = nullptr, *Btn_CategoryIncome = nullptr,
                *Btn_CategoryDelete = nullptr;
    QCheckBox* Check_Checked = nullptr;
    QPushButton *Btn_Ok = nullptr, *Btn_Cancel = nullptr;
};
