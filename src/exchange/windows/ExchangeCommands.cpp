// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/windows/ExchangeCommands.h"

#include "data/DataModules.h"
#include "data/Format.h"
#include "data/Session.h"
#include "exchange/windows/TExportFile.h"
#include "exchange/windows/TImportFile.h"
#include "exchange/windows/TImportStatement.h"
#include "exchange/windows/RuleSuggestions.h"
#include "exchange/windows/TListImports.h"
#include "ledger/Ledger.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/WindowContext.h"

#include <QAction>
#include <QPushButton>

namespace {

// A statement file that gives the current account's closing balance is the paper the reconciliation
// checks against: the user is offered it at once, with that balance.
void offerReconciliation(CommandHost& host, const StatementImport::Result& r) {
    WindowContext& ctx = host.context();
    for (const StatementImport::AccountResult& a : r.accounts) {
        if (a.accountId != ctx.session.accountId() || !a.closing.known) {
            continue;
        }
        if (ctx.dialogs.confirm(host.widget(), QStringLiteral("Rapprocher maintenant le compte avec ce relevé (solde "
                                                              "final %1) ?")
                                                   .arg(Format::amount(a.closing.amount)))) {
            host.reconcileWith(a.closing.amount);
        }
        return;
    }
}

} // namespace

void installExchangeCommands(CommandHost& host) {
    auto wire = [&host](cmd::Action id, auto command) {
        if (QAction* a = host.action(id)) {
            QObject::connect(a, &QAction::triggered, host.widget(), hostCommand(host, [&host, command] {
                                 if (!host.context().session.hasAccount()) {
                                     return;
                                 }
                                 command();
                             }));
        }
    };
    wire(cmd::ToolsExportText, [&host] { ExportOperationsTextCommand(host.context(), host.widget()); });
    wire(cmd::ToolsExportQif, [&host] { ExportOperationsQifCommand(host.context(), host.widget()); });
    // After an import the figures, the account list and the ledger are read again.
    // The lines an import leaves without a category that the user filed by hand three times the same
    // way before are offered as rules, as after a bank statement.
    wire(cmd::ToolsImportText, [&host] {
        if (const auto r = ImportOperationsTextCommand(host.context(), host.widget())) {
            host.refreshLedger();
            OfferRuleSuggestions(host.context(), host.widget(), true, &r->unfiled);
        }
    });
    wire(cmd::ToolsImportQif, [&host] {
        if (const auto r = ImportOperationsQifCommand(host.context(), host.widget())) {
            host.refreshLedger();
            OfferRuleSuggestions(host.context(), host.widget(), true, &r->unfiled);
        }
    });
    // A bank statement needs a folder only: its accounts are found by their numbers, or chosen.
    if (QAction* a = host.action(cmd::ToolsImportStatement)) {
        QObject::connect(a, &QAction::triggered, host.widget(), hostCommand(host, [&host] {
                             if (!host.context().session.hasFolder()) {
                                 return;
                             }
                             const std::optional<StatementImport::Result> r =
                                 ImportStatementCommand(host.context(), host.widget());
                             if (!r) {
                                 return;
                             }
                             host.refreshLedger();
                             // The lines left without a category that the user filed by hand three times the
                             // same way before are offered as rules.
                             OfferRuleSuggestions(host.context(), host.widget(), true, &r->unfiled);
                             offerReconciliation(host, *r);
                         }));
        if (QPushButton* b = host.button(cmd::BtnImportStatement)) {
            QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        }
    }
    // The imports are the folder's; the balances follow an undone import by its change set, and the
    // ledger drops the lines it removed in memory (a whole import may be most of the account) and reads
    // again the few it changed.
    if (QAction* a = host.action(cmd::ToolsImports)) {
        QObject::connect(a, &QAction::triggered, host.widget(), hostCommand(host, [&host] {
                             const std::optional<StatementImport::UndoneImport> undone =
                                 ListImportsCommand(host.context(), host.widget());
                             if (!undone) {
                                 return;
                             }
                             Ledger& ledger = host.ledger();
                             ledger.reloadStoredBalances();
                             ledger.dropLines(undone->removedIds, host.selectedOperationId());
                             for (const qint64 id : undone->changedIds) {
                                 if (ledger.indexOfLine(id) >= 0 ||
                                     ledger.bank().bankOperation(id).value_or(BankOperationRow{}).Id_Bank ==
                                         ledger.linesAccount()) {
                                     ledger.placeOperation(id);
                                 }
                             }
                         }));
    }
    host.commandReady({cmd::ToolsExportText, cmd::ToolsExportQif, cmd::ToolsImportText, cmd::ToolsImportQif,
                       cmd::ToolsImportStatement, cmd::ToolsImports});
}
