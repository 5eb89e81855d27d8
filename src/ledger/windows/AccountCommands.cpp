// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/LedgerCommands.h"

#include "ledger/AccountPicture.h"
#include "ledger/Ledger.h"
#include "ledger/windows/TEnterBank.h"
#include "ledger/windows/TViewBankBalanceTotal.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/Pickers.h"

#include <QAction>
#include <QPushButton>

namespace {

// Writes the picture the dialog chose once the account row is saved; a file that cannot be written is
// said, the account itself stays saved.
void applyPicture(WindowContext& ctx, QWidget* parent, qint64 accountId,
                  const AccountPicture::Change& change) {
    runGuarded(ctx.dialogs, parent,
               [&] { AccountPicture::apply(*ctx.bank, accountId, change, ctx.ini.JpegQuality); });
}

} // namespace

void installAccountCommands(CommandHost& host) {
    QWidget* self = host.widget();
    WindowContext& ctx = host.context();
    const WindowContext* core = &ctx;
    Ledger* led = &host.ledger();

    // Runs a command, shows a database failure in an error box and redraws the enabled states.
    const auto guarded = [&host](auto body) { return hostCommand(host, std::move(body)); };

    auto editAccount = [&ctx, self, core, led](bool isNew) {
        BankAccountRow row;
        if (isNew) {
            row = core->bank->newBankAccount();
        } else {
            const std::optional<BankAccountRow> found = core->bank->bankAccount(core->session.accountId());
            if (!found) {
                return;
            }
            row = *found;
        }
        TEnterBank dlg(ctx, row, isNew, self);
        dlg.setSaveHandler([&ctx, led](TEnterBank& d) {
            qint64 id = d.row().Id;
            if (d.isNew()) {
                id = led->createBankAccount(d.row(), d.moveToTop(), d.openingBalance());
            } else {
                led->saveBankAccount(d.row(), d.moveToTop());
            }
            applyPicture(ctx, &d, id, d.pictureChange());
        });
        dlg.exec();
    };

    QObject::connect(host.action(cmd::AccountAdd), &QAction::triggered, self,
                     guarded([editAccount] { editAccount(true); }));
    QObject::connect(host.action(cmd::AccountModify), &QAction::triggered, self,
                     guarded([editAccount] { editAccount(false); }));
    QObject::connect(
        host.action(cmd::AccountDelete), &QAction::triggered, self, guarded([&ctx, self, core, led] {
            if (!core->session.hasAccount()) {
                return;
            }
            // The question says what goes with the account: every operation booked on it.
            const qint64 count = led->operationCountOf(core->session.accountId());
            const QString title = led->BankAccountTitleOf(core->session.accountId()).trimmed();
            const QString operations = count == 1 ? QStringLiteral("son opération")
                                                  : QStringLiteral("ses %1 opérations").arg(count);
            const QString question =
                count == 0 ? QStringLiteral("Supprimer le compte banque « %1 » ?").arg(title)
                           : QStringLiteral("Supprimer le compte banque « %1 » et %2 ?").arg(title, operations);
            if (!ctx.dialogs.confirm(self, question)) {
                return;
            }
            led->DeleteBankAccount(core->session.accountId());
        }));
    QObject::connect(
        host.action(cmd::AccountFirst), &QAction::triggered, self, guarded([&ctx, self, core, led] {
            if (!core->session.hasAccount() ||
                !ctx.dialogs.confirm(
                    self,
                    QStringLiteral("Confirmez-vous le déplacement en tête de liste de ce compte banque ?"))) {
                return;
            }
            led->MoveBankAccountToTop(core->session.accountId(), true);
        }));
    QObject::connect(host.action(cmd::AccountRecompute), &QAction::triggered, self,
                     guarded([&ctx, self, core, led] {
                         const qint64 id = core->session.accountId();
                         if (id < 0) {
                             return;
                         }
                         const auto [real, estimated] = led->recomputeBalances(id);
                         TViewBankBalanceTotal view(ctx, {{led->currencySymbol(), real, estimated}}, id,
                                                    QStringLiteral("  Calcul des soldes du compte banque"),
                                                    self);
                         view.setAssignHandler([led](qint64 account, double r, double e) {
                             led->assignBalances(account, r, e);
                         });
                         view.exec();
                         // Closed without the assignment nothing was written: the list and labels stay as
                         // drawn. The assignment's change set has already redrawn the labels.
                         if (view.assigned()) {
                             led->RefreshBankAccountList(core->session.accountId());
                         }
                     }));
    const auto showTotals = guarded([&ctx, self, led] {
        TViewBankBalanceTotal view(ctx, led->folderTotals(), -1,
                                   QStringLiteral("  Totaux des soldes des comptes banques"), self);
        view.exec();
    });
    QObject::connect(host.action(cmd::AccountTotals), &QAction::triggered, self, showTotals);
    QObject::connect(host.action(cmd::ToolsTotals), &QAction::triggered, self, showTotals);

    // The buttons under the account list run the menu's commands.
    for (auto [buttonId, actionId] : {std::pair{cmd::BtnAccountAdd, cmd::AccountAdd},
                                      std::pair{cmd::BtnAccountModify, cmd::AccountModify},
                                      std::pair{cmd::BtnAccountDelete, cmd::AccountDelete}}) {
        if (QPushButton* b = host.button(buttonId)) {
            QAction* a = host.action(actionId);
            QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        }
    }

    // The account picker: every title of the folder in list order.
    if (QPushButton* picker = host.button(cmd::BtnAccountTitle)) {
        QObject::connect(picker, &QPushButton::clicked, self, guarded([picker, core, led] {
                             if (!core->session.hasFolder()) {
                                 return;
                             }
                             QStringList titles;
                             for (const AccountLine& l : led->accounts()) {
                                 titles << l.Title;
                             }
                             const int k = pickAccount(picker, titles);
                             if (k < 0 || k >= static_cast<int>(led->accounts().size())) {
                                 return;
                             }
                             const qint64 id = led->accounts()[static_cast<size_t>(k)].Id;
                             core->writableSession.setAccount(id);
                             led->RefreshBankAccount(id);
                             led->RefreshBankAccountList(id);
                         }));
    }

    host.commandReady({cmd::AccountAdd, cmd::AccountModify, cmd::AccountDelete, cmd::AccountFirst,
                       cmd::AccountRecompute, cmd::AccountTotals, cmd::ToolsTotals});
}
