// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "categories/AssignmentRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QStandardItemModel;
class RulesModel;
struct WindowContext;

// One rule, added or modified: what it looks at, how, the optional amount bounds and account, and what
// it gives.
class TEnterAssignmentRule : public QDialog {
    Q_OBJECT
public:
    TEnterAssignmentRule(WindowContext& ctx, const AssignmentRules::Rule& rule, QWidget* parent = nullptr);

    // The rule as the fields say, once " &Ok" accepted them.
    const AssignmentRules::Rule& rule() const { return rule_; }

    QComboBox* Cmb_Field = nullptr;
    QComboBox* Cmb_Match = nullptr;
    QLineEdit* Ed_Pattern = nullptr;
    QLabel* Lab_MatchHelp = nullptr;
    QCheckBox* Check_AmountFrom = nullptr;
    QLineEdit* Ed_AmountFrom = nullptr;
    QCheckBox* Check_AmountTo = nullptr;
    QLineEdit* Ed_AmountTo = nullptr;
    QComboBox* Cmb_Account = nullptr;
    QComboBox* Cmb_Category = nullptr;
    QLineEdit* Ed_NewTitle = nullptr;
    QLineEdit* Ed_NewType = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    void Btn_OkClick();

private:
    void showMatchHelp();
    WindowContext& ctx_;
    AssignmentRules::Rule rule_;
};

// "Règles d'affectation": the folder's rules in their order, to add, modify, delete, move and try on the
// current account's operations. Every change is one step of the undo journal.
class TAssignmentRules : public QDialog {
    Q_OBJECT
public:
    explicit TAssignmentRules(WindowContext& ctx, QWidget* parent = nullptr);
    ~TAssignmentRules() override;

    QTableView* Grid_Rules = nullptr;
    QLabel* Lab_Help = nullptr;
    QPushButton* Btn_Add = nullptr;
    QPushButton* Btn_Modify = nullptr;
    QPushButton* Btn_Delete = nullptr;
    QPushButton* Btn_Up = nullptr;
    QPushButton* Btn_Down = nullptr;
    QPushButton* Btn_Test = nullptr;
    QPushButton* Btn_Suggestions = nullptr;
    QPushButton* Btn_Close = nullptr;

    void Btn_AddClick();
    void Btn_ModifyClick();
    void Btn_DeleteClick();
    void Btn_UpClick();
    void Btn_DownClick();
    void Btn_TestClick();
    void Btn_SuggestionsClick();

    // The rule shown on each row, in order.
    const AssignmentRules::RuleSet& rules() const { return set_; }
    int currentRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload(qint64 selectId = -1);
    void move(int delta);
    void updateButtons();
    // The dialog that edits one rule; whether it was accepted.
    bool edit(AssignmentRules::Rule& rule);

    WindowContext& ctx_;
    AssignmentRules::RuleSet set_;
    RulesModel* model_ = nullptr;
};

// "Tester": what the rules would change on the current account's operations.
class TTestAssignmentRules : public QDialog {
    Q_OBJECT
public:
    TTestAssignmentRules(WindowContext& ctx, const std::vector<AssignmentRules::TestRow>& rows,
                         QWidget* parent = nullptr);

    QLabel* Lab_Summary = nullptr;
    QTableView* Grid_TestResults = nullptr;
    QPushButton* Btn_Close = nullptr;

private:
    QStandardItemModel* model_ = nullptr;
};

// "Règles d'affectation..." of the Budget menu.
void EditAssignmentRules(WindowContext& ctx, QWidget* parent);
