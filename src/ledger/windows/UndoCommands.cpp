// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/LedgerCommands.h"

#include "data/Journal.h"
#include "ledger/Ledger.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/GuardedCommand.h"

#include <QAction>
#include <QWidget>

#include <unordered_map>

namespace {

// Past this many operations a step (an import) is followed by one reload rather than line by line.
constexpr qsizetype lineByLine = 64;

} // namespace

void UndoStep(CommandHost& host, bool undoing) {
    WindowContext& ctx = host.context();
    Ledger& led = host.ledger();
    const qint64 folder = ctx.session.folderId();
    if (folder < 0 || host.entryPanelOpen()) {
        return;
    }
    const std::optional<JournalStep> step = undoing ? Journal::nextUndo(ctx.db, folder) : Journal::nextRedo(ctx.db, folder);
    if (!step) {
        return;
    }
    const QSet<qint64> ids = Journal::operationsOf(ctx.db, step->id);
    const Journal::StepReach reach = Journal::reachOf(ctx.db, step->id);
    const bool oneByOne = ids.size() <= lineByLine && !reach.accounts && !reach.others;
    // The operations as they are before: what leaves the chart and the lines.
    std::unordered_map<qint64, BankOperationRow> before;
    if (oneByOne) {
        for (const qint64 id : ids) {
            if (std::optional<BankOperationRow> o = led.bank().bankOperation(id)) {
                before.emplace(id, *o);
            }
        }
    }

    // The balances and the account list follow the change set this tells.
    if (undoing) {
        Journal::undo(ctx.db, folder);
    } else {
        Journal::redo(ctx.db, folder);
    }

    if (!oneByOne) {
        // Accounts came, went or changed, or other lists did: the current account may be gone.
        qint64 current = ctx.session.accountId();
        if (current >= 0 && !led.bank().bankAccount(current)) {
            const std::vector<BankAccountRow> left = led.bank().bankAccounts(folder);
            current = left.empty() ? -1 : left.front().Id;
            ctx.writableSession.setAccount(current);
        }
        led.RefreshBankAccount(current);
        led.RefreshBankAccountList(current);
        host.refreshLedger();
        return;
    }
    // Only operations: each line is put at its place, or taken away, as the verbs do.
    for (const qint64 id : ids) {
        if (const auto it = before.find(id); it != before.end()) {
            led.tellEvolution(it->second.Id_Bank, it->second.OperationDate, it->second.Amount, -1);
        }
        const std::optional<BankOperationRow> now = led.bank().bankOperation(id);
        if (now) {
            led.tellEvolution(now->Id_Bank, now->OperationDate, now->Amount, 1);
        }
        if (now || led.indexOfLine(id) >= 0) {
            led.placeOperation(id, !before.count(id));
        }
    }
}

void installUndoCommands(CommandHost& host) {
    QWidget* self = host.widget();
    const auto guarded = [&host](auto body) { return hostCommand(host, std::move(body)); };
    QObject::connect(host.action(cmd::OperationUndo), &QAction::triggered, self,
                     guarded([&host] { UndoStep(host, true); }));
    QObject::connect(host.action(cmd::OperationRedo), &QAction::triggered, self,
                     guarded([&host] { UndoStep(host, false); }));
    host.commandReady({cmd::OperationUndo, cmd::OperationRedo});
}
