#include "ledger/windows/LedgerCommands.h"

#include "app/Core.h"
#include "app/windows/TMainForm.h"
#include "ledger/Ledger.h"
#include "ledger/windows/TBankSearchResult.h"
#include "ledger/windows/TEnterBankFilter.h"
#include "ledger/windows/TEnterBankTransferA2A.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"

#include <QAction>
#include <QPushButton>

void FilterOperations(TMainForm& form) {
    WindowContext& ctx = form.context();
    Session& s = ctx.core.session;
    if (!s.hasAccount()) {
        return;
    }
    TEnterBankFilter dlg(ctx, s.ledgerFilter, QStringLiteral("  Filtrer les opérations"), &form);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    s.ledgerFilter = dlg.criteria();
    form.ledger().RefreshOperationList(form.ledger().selectedOperationId(), true);
    form.refreshState();
}

void SearchOperations(TMainForm& form) {
    WindowContext& ctx = form.context();
    Session& s = ctx.core.session;
    if (!s.hasAccount()) {
        return;
    }
    TEnterBankFilter dlg(ctx, s.searchCriteria, QStringLiteral("  Recherche d'opérations"), &form);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    s.searchCriteria = dlg.criteria();
    std::vector<SearchLine> found = form.ledger().searchOperations(s.searchCriteria);
    if (found.empty()) {
        ctx.dialogs.information(&form, QStringLiteral("Aucune opération ne répond à ces critères."));
        return;
    }
    TBankSearchResult result(ctx, std::move(found), &form);
    if (result.exec() != QDialog::Accepted) {
        return;
    }
    form.ledger().goToOperation(result.selectedOperationId());
    form.refreshState();
}

void TransferAccountToAccount(TMainForm& form) {
    WindowContext& ctx = form.context();
    if (!ctx.core.session.hasFolder()) {
        return;
    }
    TEnterBankTransferA2A dlg(ctx, form.ledger(), &form);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    Ledger& ledger = form.ledger();
    ledger.RefreshOperationList(ledger.selectedOperationId(), true);
    ledger.ShowBalances();
    form.refreshState();
}

void TMainForm::installLedgerCommands() {
    const auto wire = [this](const char* actionName, const char* buttonName, void (*command)(TMainForm&)) {
        if (QAction* a = action(QLatin1String(actionName))) {
            connect(a, &QAction::triggered, this, [this, command] {
                // The ledger is not reloaded under an operation being entered in the grid.
                if (entryPanelOpen()) {
                    return;
                }
                if (!runGuarded(ctx_.dialogs, this, [this, command] { command(*this); })) {
                    refreshState();
                }
            });
            if (buttonName) {
                if (auto* b = findChild<QPushButton*>(QLatin1String(buttonName))) {
                    connect(b, &QPushButton::clicked, a, &QAction::trigger);
                }
            }
        }
    };
    wire("Popup_BankOperation_Filter", "Btn_BankOperation_Filter", &FilterOperations);
    wire("Popup_Tools_Search", "Btn_Search", &SearchOperations);
    wire("Popup_Actions_TransferA2A", nullptr, &TransferAccountToAccount);
    commandReady({QStringLiteral("Popup_BankOperation_Filter"), QStringLiteral("Popup_Tools_Search"),
                  QStringLiteral("Popup_Actions_TransferA2A")});
}
