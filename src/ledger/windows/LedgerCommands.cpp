#include "ledger/windows/LedgerCommands.h"

#include "app/Core.h"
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

void FilterOperations(CommandHost& form) {
    WindowContext& ctx = form.context();
    Session& s = ctx.core.session;
    if (!s.hasAccount()) {
        return;
    }
    TEnterBankFilter dlg(ctx, s.ledgerFilter, QStringLiteral("  Filtrer les opérations"), form.widget());
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    s.ledgerFilter = dlg.criteria();
    // A filter changes which lines are shown, not the account: the chart stays as drawn.
    form.ledger().reloadFiltered(form.ledger().selectedOperationId());
    form.refreshState();
}

void SearchOperations(CommandHost& form) {
    WindowContext& ctx = form.context();
    Session& s = ctx.core.session;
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
        form.ledger().goToOperation(result.selectedOperationId());
        form.refreshState();
    };
    if (s.searchAllAccounts) {
        show(searchFolderOperations(ctx.core.db, s.folderId(), s.searchCriteria));
    } else {
        show(form.ledger().searchOperations(s.searchCriteria));
    }
}

void TransferAccountToAccount(CommandHost& form) {
    WindowContext& ctx = form.context();
    if (!ctx.core.session.hasFolder()) {
        return;
    }
    TEnterBankTransferA2A dlg(ctx, form.ledger(), form.widget());
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    Ledger& ledger = form.ledger();
    ledger.RefreshOperationList(ledger.selectedOperationId(), true);
    ledger.ShowBalances();
    form.refreshState();
}

void installLedgerCommands(CommandHost& host) {
    const auto wire = [&host](const char* actionName, const char* buttonName, void (*command)(CommandHost&)) {
        if (QAction* a = host.action(QLatin1String(actionName))) {
            QObject::connect(a, &QAction::triggered, host.widget(), [&host, command] {
                // The ledger is not reloaded under an operation being entered in the grid.
                if (host.entryPanelOpen()) {
                    return;
                }
                if (!runGuarded(host.context().dialogs, host.widget(), [&host, command] { command(host); })) {
                    host.refreshState();
                }
            });
            if (buttonName) {
                if (auto* b = host.widget()->findChild<QPushButton*>(QLatin1String(buttonName))) {
                    QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
                }
            }
        }
    };
    wire("Popup_BankOperation_Filter", "Btn_BankOperation_Filter", &FilterOperations);
    wire("Popup_Tools_Search", "Btn_Search", &SearchOperations);
    wire("Popup_Actions_TransferA2A", nullptr, &TransferAccountToAccount);
    host.commandReady({QStringLiteral("Popup_BankOperation_Filter"), QStringLiteral("Popup_Tools_Search"),
                       QStringLiteral("Popup_Actions_TransferA2A")});
}
