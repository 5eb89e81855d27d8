// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/CommandIds.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/WindowContext.h"

#include <QList>
#include <QString>

#include <utility>

class Ledger;
struct LedgerLine;
class OperationEntry;
class QAction;
class QMenu;
class QPushButton;
class QWidget;

// What the main window offers the command installers of the subsystems (installFolderCommands,
// installCategoryCommands, ...): its items by id (CommandIds.h), the refreshes a command asks for, and
// the state a command reads. An installer wires its menu items through this and nothing else, so the
// window's parts can change without touching the subsystems.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // ---- what a command works with
    // The main window itself: the parent of the dialogs a command opens.
    virtual QWidget* widget() = 0;
    virtual WindowContext& context() const = 0;
    // The account list, header, ledger lines and balances of the open folder.
    virtual Ledger& ledger() const = 0;

    // ---- finding the window's items
    // A menu item, menu or command button by its id; nullptr when there is none.
    virtual QAction* action(cmd::Action id) const = 0;
    virtual QMenu* menu(cmd::Menu id) const = 0;
    virtual QPushButton* button(cmd::Button id) const = 0;
    // Marks menu items whose command is wired; the others stay disabled in every state.
    virtual void commandReady(const QList<cmd::Action>& ids) = 0;

    // ---- refreshes a command asks for
    // The enabled-state rules of the three states (no folder, folder without account, account current).
    virtual void refreshState() = 0;
    // After a command that changed operations, categories or balances behind the ledger: the ledger
    // reloaded keeping its selection, the balances and the account list redrawn, the states recomputed.
    virtual void refreshLedger() = 0;
    // The reconciliation panel for the current account, its closing balance taken from a statement file
    // just imported.
    virtual void reconcileWith(double closingBalance) = 0;
    // Disables the window during a long command.
    virtual void setBusy(bool busy) = 0;
    // Title: " Cartovanel 1.59" and, with a folder, " - " and its name.
    virtual void updateTitle() = 0;
    // Applies a colour theme text (the Properties/StringList form).
    virtual void applyTheme(const QString& themeText) = 0;

    // The schedule's alarm flag: the alarm button is enabled while it is on and a folder is open.
    virtual void setScheduleAlarm(bool on) = 0;

    // ---- folders
    virtual void OpenFolder(qint64 id, const QString& name) = 0;
    virtual void CloseFolder() = 0;

    // ---- the ledger grid's selection, held as the operation it shows
    // The selected operation, -1 on the entry row or a filler row.
    virtual qint64 selectedOperationId() const = 0;
    // Its line, nullptr on the entry row or a filler row.
    virtual const LedgerLine* selectedLine() const = 0;
    // Selects the row a new operation is entered on, the first after the lines.
    virtual void selectEntryRow() = 0;
    // Selects an operation of the current account, the ledger filter cleared and the lines read again
    // first when it hides it; false when the operation is not in the account.
    virtual bool goToOperation(qint64 operationId) = 0;

    // ---- the entry of an operation in the ledger
    virtual bool entryPanelOpen() const = 0;
    // The entry the in-grid editor shows.
    virtual OperationEntry& operationEntry() const = 0;
    // Shows the in-grid editor over the selected row, filled from operationEntry().
    virtual void openEntryPanel() = 0;
    // Saves what the editor holds; it stays open (with its values) when the save failed.
    virtual void saveEntryPanel() = 0;
    virtual void closeEntryPanel() = 0;
};

// A main-window command for a menu item or button: body run with database failures shown in an error
// box, then the window's enabled states redrawn, failed or not.
template <class Body> auto hostCommand(CommandHost& host, Body body) {
    return [&host, body = std::move(body)] {
        runGuarded(host.context().dialogs, host.widget(), body);
        host.refreshState();
    };
}
