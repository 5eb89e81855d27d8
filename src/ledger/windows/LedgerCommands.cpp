// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/LedgerCommands.h"

#include "ledger/Ledger.h"
#include "ledger/Search.h"
#include "ledger/windows/TBankSearchResult.h"
#include "ledger/windows/TEnterBankFilter.h"
#include "ledger/windows/TEnterBankTransferA2A.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"

#include <QAction>
#include <QPushButton>

#include <optional>

void FilterOperations(CommandHost& form) {
    WindowContext& ctx = form.context();
    Session& s = ctx.writableSession;
    if (!s.hasAccount()) {
        return;
    }
    TEnterBankFilter dlg(ctx, s.ledgerFilter, QStringLiteral("  Filtrer les opérations"), form.widget());
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    s.ledgerFilter = dlg.criteria();
    // A filter changes which lines are shown, not the account: the chart stays as drawn.
    form.ledger().reloadFiltered(s.accountId(), form.selectedOperationId());
    form.refreshState();
}

void SearchOperations(CommandHost& form) {
    WindowContext& ctx = form.context();
    Session& s = ctx.writableSession;
    if (!s.hasAccount()) {
        return;
    }
    TEnterBankFilter dlg(ctx, s.searchCriteria, QStringLiteral("  Recherche d'opérations"), form.widget());
    dlg.offerAllAccounts(s.searchAllAccounts);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    s.searchCriteria = dlg.criteria();
    s.searchAllAccounts = dlg.allAccounts();
    const auto show = [&](auto found) {
        if (found.empty()) {
            ctx.dialogs.information(form.widget(), QStringLiteral("Aucune opération ne répond à ces critères."));
            return;
        }
        TBankSearchResult result(ctx, std::move(found), form.widget());
        if (result.exec() != QDialog::Accepted) {
            return;
        }
        // An operation of another account: that account becomes the current one first.
        const qint64 account = result.selectedAccountId();
        if (account >= 0 && account != s.accountId()) {
            form.ledger().RefreshBankAccountList(account);
            form.ledger().RefreshBankAccount(account);
        }
        form.goToOperation(result.selectedOperationId());
        form.refreshState();
    };
    if (s.searchAllAccounts) {
        show(searchFolderOperations(ctx.db, s.folderId(), s.searchCriteria));
    } else {
        show(form.ledger().searchOperations(s.accountId(), s.searchCriteria));
    }
}

void TransferAccountToAccount(CommandHost& form) {
    WindowContext& ctx = form.context();
    if (!ctx.session.hasFolder()) {
        return;
    }
    TEnterBankTransferA2A dlg(ctx, form.ledger(), form.widget());
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    Ledger& ledger = form.ledger();
    // The transfer's change set has redrawn the balances; the lines are read again for the new one.
    ledger.RefreshOperationList(ctx.session.accountId(), form.selectedOperationId(), true);
    form.refreshState();
}

void installLedgerCommands(CommandHost& host) {
    const auto wire = [&host](cmd::Action actionId, std::optional<cmd::Button> buttonId,
                              void (*command)(CommandHost&)) {
        if (QAction* a = host.action(actionId)) {
            QObject::connect(a, &QAction::triggered, host.widget(), [&host, command] {
                // The ledger is not reloaded under an operation being entered in the grid.
                if (host.entryPanelOpen()) {
                    return;
                }
                if (!runGuarded(host.context().dialogs, host.widget(), [&host, command] { command(host); })) {
                    host.refreshState();
                }
            });
            if (buttonId) {
                if (QPushButton* b = host.button(*buttonId)) {
                    QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
                }
            }
        }
    };
    wire(cmd::OperationFilter, cmd::BtnOperationFilter, &FilterOperations);
    wire(cmd::ToolsSearch, cmd::BtnSearch, &SearchOperations);
    wire(cmd::ActionsTransferA2A, std::nullopt, &TransferAccountToAccount);
    host.commandReady({cmd::OperationFilter, cmd::ToolsSearch, cmd::ActionsTransferA2A});
}
