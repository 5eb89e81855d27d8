// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/LedgerCommands.h"

#include "ledger/Ledger.h"
#include "ledger/windows/TReconcilePanel.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/WindowContext.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QPushButton>

namespace {

// Keeps one dockable reconciliation panel in the main window and wires the menu commands and
// button that open it. The dock is built on first use and later found again by its object name, so
// the panel survives being closed: closing just hides it. Showing it goes through
// ReconcileAccount, which needs a current account, while the accountChanged handler refreshes or
// hides a dock that is already visible. Installing the commands also gives the ledger its
// confirmation hook for reconciled operations.
QDockWidget* reconcileDock(CommandHost& host) {
    auto* window = qobject_cast<QMainWindow*>(host.widget());
    if (!window) {
        return nullptr;
    }
    if (auto* dock = window->findChild<QDockWidget*>(QStringLiteral("Dock_Reconcile"))) {
        return dock;
    }
    auto* dock = new QDockWidget(QStringLiteral("Rapprochement bancaire"), window);
    dock->setObjectName(QStringLiteral("Dock_Reconcile"));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto* panel = new TReconcilePanel(host.context(), host.ledger(), dock);
    panel->closed = [dock] { dock->hide(); };
    dock->setWidget(panel);
    dock->setMinimumWidth(300);
    window->addDockWidget(Qt::RightDockWidgetArea, dock);
    return dock;
}

} // namespace

// Does nothing without a current account or when the host widget is not a QMainWindow.
// closingBalance is handed to the panel as it is; the menu command passes nullopt, so no balance
// is proposed from there.
void ReconcileAccount(CommandHost& host, std::optional<double> closingBalance) {
    if (!host.context().session.hasAccount()) {
        return;
    }
    if (QDockWidget* dock = reconcileDock(host)) {
        // The cast relies on reconcileDock() putting a TReconcilePanel, and nothing else, in this
        // dock.
        static_cast<TReconcilePanel*>(dock->widget())->showAccount(closingBalance);
        dock->show();
        // show() alone would leave the dock behind another one tabbed with it.
        dock->raise();
    }
}

void installReconcileCommands(CommandHost& host) {
    QWidget* self = host.widget();
    WindowContext& ctx = host.context();
    // An operation reconciled with a statement changes only once the user has said so.
    host.ledger().setReconciledEditHook([&ctx, self](const QString& question) { return ctx.dialogs.confirm(self, question); });
    const auto guarded = [&host](auto body) { return hostCommand(host, std::move(body)); };
    QObject::connect(host.action(cmd::OperationReconcile), &QAction::triggered, self,
                     guarded([&host] { ReconcileAccount(host, std::nullopt); }));
    QObject::connect(host.action(cmd::OperationStatements), &QAction::triggered, self, guarded([&host, &ctx, self] {
                         if (!ctx.session.hasAccount()) {
                             return;
                         }
                         TListBankStatement dlg(ctx, host.ledger(), ctx.session.accountId(), self);
                         dlg.exec();
                     }));
    // The button triggers the menu action, so both take the same guarded path.
    if (QPushButton* b = host.button(cmd::BtnOperationReconcile)) {
        QObject::connect(b, &QPushButton::clicked, host.action(cmd::OperationReconcile), &QAction::trigger);
    }
    // Another account shown: the panel follows it.
    QObject::connect(&ctx.session, &Session::accountChanged, self, [&host] {
        if (auto* window = qobject_cast<QMainWindow*>(host.widget())) {
            // The dock is looked up, not created: changing account must not open a panel nobody
            // asked for, and a hidden one is refreshed by ReconcileAccount when it is next shown.
            if (auto* dock = window->findChild<QDockWidget*>(QStringLiteral("Dock_Reconcile")); dock && dock->isVisible()) {
                if (host.context().session.hasAccount()) {
                    static_cast<TReconcilePanel*>(dock->widget())->showAccount();
                } else {
                    dock->hide();
                }
            }
        }
    });
    host.commandReady({cmd::OperationReconcile, cmd::OperationStatements});
}
