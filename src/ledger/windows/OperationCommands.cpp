// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/LedgerCommands.h"

#include "data/Format.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ledger/windows/TEnterBankOperation.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"

#include <QAction>
#include <QPushButton>

void installOperationCommands(CommandHost& host) {
    QWidget* self = host.widget();
    WindowContext& ctx = host.context();
    const WindowContext* core = &ctx;
    Ledger* led = &host.ledger();

    // Runs a command, shows a database failure in an error box and redraws the enabled states.
    const auto guarded = [&host](auto body) { return hostCommand(host, std::move(body)); };

    // The folder chooses between the entry line under the grid (the default) and the dialog.
    auto gridEnter = [core] {
        return !core->obj || core->obj->getBoolean(core->session.folderId(), QStringLiteral("GridEnter"),
                                                   QStringLiteral("Logical"), true);
    };

    // The selected operation of the ledger, or none (a filler row, no account, the panel busy).
    auto selectedLine = [&host, core]() -> const LedgerLine* {
        if (!core->session.hasAccount() || host.entryPanelOpen()) {
            return nullptr;
        }
        return host.selectedLine();
    };

    auto enter = [&host, &ctx, self, led, gridEnter](qint64 operationId) {
        if (gridEnter()) {
            OperationEntry& e = host.operationEntry();
            if (operationId < 0) {
                e.openNew();
                // A new operation is entered on the first empty row after the last operation (the
                // grid always has one).
                host.selectEntryRow();
            } else if (!e.openExisting(operationId)) {
                return;
            }
            host.openEntryPanel();
            return;
        }
        OperationEntry e(*led);
        if (operationId < 0) {
            e.openNew();
            host.selectEntryRow();
        } else if (!e.openExisting(operationId)) {
            return;
        }
        TEnterBankOperation dlg(ctx, e, self);
        dlg.exec();
    };

    QObject::connect(host.action(cmd::OperationAdd), &QAction::triggered, self, guarded([&host, core, enter] {
                         if (!core->session.hasAccount()) {
                             return;
                         }
                         if (host.entryPanelOpen()) {
                             // What is being typed is kept before the next operation is started.
                             host.saveEntryPanel();
                             if (host.entryPanelOpen()) {
                                 return; // the save failed and said so; the typed values stay
                             }
                         }
                         enter(-1);
                     }));
    QObject::connect(host.action(cmd::OperationModify), &QAction::triggered, self,
                     guarded([selectedLine, enter] {
                         if (const LedgerLine* l = selectedLine()) {
                             enter(l->Id);
                         }
                     }));
    QObject::connect(host.action(cmd::OperationDelete), &QAction::triggered, self,
                     guarded([&ctx, self, led, selectedLine] {
                         const LedgerLine* l = selectedLine();
                         if (!l || l->isInitialBalance()) {
                             return;
                         }
                         const qint64 id = l->Id;
                         const int version = l->RowVersion;
                         // The question names the operation, so that the wrong row is not deleted.
                         const QString what =
                             l->Title.trimmed().isEmpty()
                                 ? QStringLiteral("Supprimer l'opération du %1 ?").arg(Format::date(l->OperationDate))
                                 : QStringLiteral("Supprimer l'opération « %1 » du %2 ?")
                                       .arg(l->Title.trimmed(), Format::date(l->OperationDate));
                         if (!ctx.dialogs.confirm(self, what)) {
                             return;
                         }
                         led->DeleteOperation(id, version);
                     }));
    QObject::connect(host.action(cmd::OperationCheck), &QAction::triggered, self,
                     guarded([led, selectedLine] {
                         const LedgerLine* l = selectedLine();
                         if (!l || l->isInitialBalance()) {
                             return;
                         }
                         led->ToggleCheck(l->Id, l->RowVersion);
                     }));

    // The buttons under the ledger run the menu's commands.
    for (auto [buttonId, actionId] : {std::pair{cmd::BtnOperationAdd, cmd::OperationAdd},
                                      std::pair{cmd::BtnOperationModify, cmd::OperationModify},
                                      std::pair{cmd::BtnOperationDelete, cmd::OperationDelete},
                                      std::pair{cmd::BtnOperationCheck, cmd::OperationCheck}}) {
        if (QPushButton* b = host.button(buttonId)) {
            QAction* a = host.action(actionId);
            QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        }
    }

    host.commandReady({cmd::OperationAdd, cmd::OperationModify, cmd::OperationDelete, cmd::OperationCheck});
}
