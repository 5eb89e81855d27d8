// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's side of its two columns: the parts' requests turned into the window's commands,
// the header's sort menus, the grid's context menu and the entry line behind the CommandHost.
#include "app/windows/TMainForm.h"

#include "app/windows/AccountColumn.h"
#include "app/windows/AccountListView.h"
#include "app/windows/EntryEditor.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/LedgerHeader.h"
#include "app/windows/LedgerPanel.h"
#include "app/windows/LedgerView.h"
#include "app/windows/MiniChart.h"
#include "app/windows/TAccountChart.h"
#include "data/Database.h"
#include "ledger/Ledger.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"

#include <QAction>
#include <QFrame>
#include <QMenu>

#include <algorithm>

// Routes what the user does in the two columns to the window's actions and to the ledger's sort.
// connectParts wires the signals once, after the columns exist: the grid's requests go through
// triggerCommand to the shared actions, header clicks through sortHeaderClicked to a menu or
// straight to sortLedgerBy. Ledger signals and selection changes come back to refreshState, which
// recomputes the enabled states. While the entry line is open, entryPanelOpen holds sorting back.
// The short accessors here dereference the column pointers untested, so they need both columns
// built.
LedgerView* TMainForm::ledgerView() const {
    return ledgerPanel_->view();
}
EntryEditor* TMainForm::entryEditor() const {
    return ledgerPanel_->editor();
}
LedgerGridModel* TMainForm::ledgerModel() const {
    return ledgerPanel_->view()->ledgerModel();
}
LedgerGridDelegate* TMainForm::ledgerDelegate() const {
    return ledgerPanel_->view()->ledgerDelegate();
}
AccountListModel* TMainForm::accountModel() const {
    return accountColumn_->accountList()->accountModel();
}
AccountChartView* TMainForm::miniChart() const {
    return accountColumn_->miniChart()->chart();
}

void TMainForm::connectParts() {
    LedgerView* view = ledgerView();
    connect(view, &LedgerView::modifyRequested, this, [this] { triggerCommand(cmd::OperationModify); });
    connect(view, &LedgerView::checkRequested, this, [this] { triggerCommand(cmd::OperationCheck); });
    connect(view, &LedgerView::contextMenuRequested, this, [this](int row, const QPoint& globalPos) {
        // The menu is built for one row and has the window as parent, so without the delete each
        // right click would leave one behind. exec returns only once the menu is closed, and the
        // actions it showed are not its own, so they outlive it.
        QMenu* m = ledgerContextMenu(row);
        m->exec(globalPos);
        delete m;
    });
    connect(ledgerPanel_->header(), &LedgerHeader::columnClicked, this, &TMainForm::sortHeaderClicked);
    // States first, focus second: a disabled widget cannot take the focus, and the grid waits
    // disabled while the entry line is open.
    connect(entryEditor(), &EntryEditor::done, this, [this] {
        refreshState();
        ledgerView()->setFocus();
    });
    connect(accountColumn_, &AccountColumn::modifyRequested, this,
            [this] { triggerCommand(cmd::AccountModify); });
    connect(accountColumn_, &AccountColumn::chartClicked, this, &TMainForm::openAccountChart);

    // Whatever the ledger redraws, the enabled states follow.
    for (auto signal : {&Ledger::accountListChanged, &Ledger::accountHeaderChanged}) {
        // The lambda takes no argument, so whatever the signal carries is dropped. A braced list
        // needs all its member pointers to be of one type, hence the separate connections below.
        connect(ledger_, signal, this, [this] { refreshState(); });
    }
    connect(ledger_, &Ledger::ledgerReset, this, [this] { refreshState(); });
    connect(ledger_, &Ledger::linesReordered, this, [this] { refreshState(); });
    connect(ledger_, &Ledger::lineChanged, this, [this] { refreshState(); });
    connect(ledger_, &Ledger::lineInserted, this, [this] { refreshState(); });
    connect(ledger_, &Ledger::lineRemoved, this, [this] { refreshState(); });
    connect(ledgerModel(), &LedgerGridModel::selectionChanged, this, [this] { refreshState(); });

    // Built now so that both menus are registered in menus_ before the first click on the header.
    headerSortMenu(LedgerGridModel::DateColumn);
    headerSortMenu(LedgerGridModel::TitleColumn);
}

// ---- header sort menus

QMenu* TMainForm::headerSortMenu(int column) {
    // Every column other than the date gets the title's menu, so callers pass only the date or the
    // title.
    const bool date = column == LedgerGridModel::DateColumn;
    const cmd::Menu id = date ? cmd::SortDateMenu : cmd::SortTitleMenu;
    if (QMenu* m = menu(id)) {
        return m;
    }
    // Each pair holds the caption shown and the sort name kept as the action's data. That name is
    // read back by sortColumnFromName and compared with columnName for the check mark, so it must
    // stay spelled as those two know it.
    static const std::pair<const char*, const char*> dateItems[] = {{"Date de l'opération", "OperationDate"},
                                                                    {"Date de pointage", "CheckedDate"},
                                                                    {"Pointage", "Checked"}};
    static const std::pair<const char*, const char*> titleItems[] = {{"Titre", "Title"},
                                                                     {"Catégorie", "Category"}};
    auto* m = new QMenu(this);
    m->setObjectName(id.text());
    menus_.insert(m->objectName(), m);
    const auto add = [this, m](const std::pair<const char*, const char*>& item) {
        QAction* a = m->addAction(QString::fromUtf8(item.first));
        a->setObjectName(m->objectName() + QStringLiteral("_") + QLatin1String(item.second));
        a->setData(QString::fromLatin1(item.second));
        a->setCheckable(true);
        // A click also toggles the checkable action by itself; sortHeaderClicked sets the marks
        // anew before each popup, so the toggle never lasts to the next opening.
        connect(a, &QAction::triggered, this, [this, a] {
            if (const std::optional<SortColumn> c = sortColumnFromName(a->data().toString())) {
                sortLedgerBy(*c);
            }
        });
    };
    if (date) {
        std::for_each(std::begin(dateItems), std::end(dateItems), add);
    } else {
        std::for_each(std::begin(titleItems), std::end(titleItems), add);
    }
    return m;
}

void TMainForm::sortLedgerBy(SortColumn column) {
    // Tested here as well as in sortHeaderClicked, because a menu item calls this directly,
    // possibly after the state has changed.
    if (!ctx_.session.hasAccount() || entryPanelOpen()) {
        return;
    }
    runGuarded(ctx_.dialogs, this, [&] { ledger_->SortBy(column); });
    ledgerPanel_->header()->showSortArrows();
    refreshState();
}

void TMainForm::sortHeaderClicked(int column) {
    if (!ctx_.session.hasAccount() || entryPanelOpen()) {
        return;
    }
    if (column == LedgerGridModel::DateColumn || column == LedgerGridModel::TitleColumn) {
        QMenu* m = headerSortMenu(column);
        // At most the current sort is marked: sorted by "Category", the title's menu shows one
        // mark and the date's menu none.
        for (QAction* a : m->actions()) {
            a->setChecked(a->data().toString() == columnName(ctx_.session.sortColumn));
        }
        const QFrame* panel = ledgerPanel_->header()->panel(column);
        // Opens under the header cell, from its lower left corner. popup returns at once, unlike
        // exec, which suits a menu that is kept and reused.
        m->popup(panel->mapToGlobal(QPoint(0, panel->height())));
        return;
    }
    // Debit, credit and balance have no sort of their own here: all three sort by amount.
    sortLedgerBy(column == LedgerGridModel::ReferenceColumn ? SortColumn::Reference
                 : column == LedgerGridModel::TypeColumn    ? SortColumn::OperationType
                                                            : SortColumn::Amount);
}

// ---- grid commands

void TMainForm::triggerCommand(cmd::Action id) {
    // The enabled state is the gate: a double-click or Return in the grid does nothing when the
    // matching button or menu entry would be greyed.
    QAction* a = action(id);
    if (a && a->isEnabled()) {
        a->trigger();
    }
}

// The caller owns the returned menu and deletes it. A row without a line is treated as an ordinary
// one; the initial balance loses delete and check but keeps modify.
QMenu* TMainForm::ledgerContextMenu(int row) {
    auto* m = new QMenu(this);
    m->setObjectName(cmd::GridMenu.text());
    const LedgerLine* l = ledgerModel()->line(row);
    const bool initial = l && l->isInitialBalance();
    for (cmd::Action id :
         {cmd::OperationAdd, cmd::OperationModify, cmd::OperationDelete, cmd::OperationCheck}) {
        const bool hidden = initial && (id == cmd::OperationDelete || id == cmd::OperationCheck);
        if (QAction* a = action(id); a && !hidden) {
            m->addAction(a);
        }
    }
    m->addSeparator();
    if (QAction* a = action(cmd::OperationFilter)) {
        m->addAction(a);
    }
    return m;
}

void TMainForm::openAccountChart() {
    if (!ctx_.session.hasAccount()) {
        return;
    }
    TAccountChart dlg(ctx_, ctx_.clock.today().year(), this);
    dlg.exec();
}

// ---- the entry line

bool TMainForm::entryPanelOpen() const {
    // The panel is tested first because entryEditor() dereferences it: asked before the panel is
    // built, the answer is simply false.
    return ledgerPanel_ && entryEditor()->isOpen();
}

void TMainForm::openEntryPanel() {
    // The refresh follows the load, since the states depend on whether the editor is open.
    entryEditor()->load();
    refreshState();
}

void TMainForm::closeEntryPanel() {
    // No refreshState here or in saveEntryPanel: that refresh hangs on the editor's done signal,
    // wired in connectParts.
    entryEditor()->close();
}

void TMainForm::saveEntryPanel() {
    entryEditor()->save();
}
