// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/windows/CategoryCommands.h"

#include "categories/windows/DashboardCommands.h"
#include "categories/windows/TAssignmentRules.h"
#include "categories/windows/TSelectBankCategory.h"
#include "ui/windows/CommandHost.h"

#include <QAction>

void installCategoryCommands(CommandHost& host) {
    auto wire = [&host](cmd::Action id, CategoryType categoryType) {
        QAction* a = host.action(id);
        if (!a) {
            return;
        }
        QObject::connect(a, &QAction::triggered, host.widget(), [&host, categoryType] {
            EditCategories(host.context(), host.widget(), categoryType);
            // Renamed, moved or deleted categories change the texts the ledger shows.
            host.refreshLedger();
        });
    };
    wire(cmd::BudgetExpense, CategoryType::Expense);
    wire(cmd::BudgetIncome, CategoryType::Income);
    if (QAction* a = host.action(cmd::BudgetAssignmentRules)) {
        QObject::connect(a, &QAction::triggered, host.widget(), hostCommand(host, [&host] {
                             EditAssignmentRules(host.context(), host.widget());
                         }));
    }
    host.commandReady({cmd::BudgetExpense, cmd::BudgetIncome, cmd::BudgetAssignmentRules});
    installDashboardCommands(host);
}
