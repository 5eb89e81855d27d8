// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"

#include <QFrame>

#include "categories/AssignmentRules.h"
#include "ledger/OperationEntry.h"

#include <vector>

class LedgerView;
class OperationEntry;
class QCheckBox;
class QCompleter;
class QStringListModel;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QToolButton;
struct WindowContext;

// The entry line `Pan_EnterBankOperation` laid over the selected row of the ledger grid: the fields
// of one operation under their columns, the pickers beside them, "Enregistrer" and "Annuler". It
// shows what the OperationEntry holds and forwards what is typed; the entry applies the rules.
// load() opens it, save() and cancel() close it, and done() says it closed either way.
class EntryEditor : public QFrame {
    Q_OBJECT
public:
    static constexpr int PanelHeight = 56;

    EntryEditor(WindowContext& ctx, OperationEntry& entry, LedgerView& view, QWidget* parent = nullptr);

    bool isOpen() const { return !isHidden(); }
    // Shows the editor over the selected row (a new line after the last one), filled from the entry,
    // the date field focused.
    void load();
    // Writes the entry and closes; a failed write is shown and leaves the editor open with its values.
    bool save();
    // Drops what was typed and closes.
    void cancel();
    // Closes without touching the entry.
    void close();
    // Lays the fields under the grid's columns, over the selected row.
    void place();
    QCheckBox* checkBox() const { return Check_BankOperationChecked; }

Q_SIGNALS:
    void done();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum EntryList { TitleList, ReferenceList, TypeList };
    void fill();
    void pickList(int field);
    void editEntryList(int field);
    void pickDateField();
    void pickCategory(CategoryType categoryType);
    bool key(QObject* field, QKeyEvent* e);
    // A title proposed by the completer chosen: its type and category come with it.
    void titleChosen(const QString& title);
    void showTitles();
    // A booked title goes first in the proposals, with its type and category.
    void rememberTitle(const TitleUse& use);

    WindowContext& ctx_;
    OperationEntry& entry_;
    LedgerView& view_;
    bool filling_ = false;
    // The account's earlier titles, most recent first, as the title field proposes them.
    std::vector<TitleUse> titles_;
    qint64 titlesAccount_ = -1;
    QStringListModel* titleModel_;
    // The folder's assignment rules, read at each load; off once the user clears the category himself.
    AssignmentRules::RuleSet rules_;
    bool rulesOff_ = false;
    void fillByRules();
    QCompleter* titleCompleter_;

    QLineEdit* Ed_BankOperationDate;
    QLineEdit* Ed_BankOperationTitle;
    QLineEdit* Ed_BankOperationReference;
    QLineEdit* Ed_BankOperationType;
    QLineEdit* Ed_BankOperationCategory;
    QLineEdit* Ed_BankOperationFlow;
    QLineEdit* Ed_BankOperationCredit;
    QToolButton* Btn_BankOperationDate;
    QToolButton* Btn_BankOperationTitle;
    QToolButton* Btn_BankOperationReference;
    QToolButton* Btn_BankOperationType;
    QToolButton* Btn_CategoryExpense;
    QToolButton* Btn_CategoryIncome;
    QToolButton* Btn_CategoryDelete;
    QCheckBox* Check_BankOperationChecked;
    QPushButton* Btn_BankOperation_Save;
    QPushButton* Btn_BankOperation_Cancel;
};
