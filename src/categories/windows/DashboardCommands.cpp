// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/windows/DashboardCommands.h"

#include "categories/windows/THtmlView.h"
#include "reporting/windows/TSelectBankParam.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"

#include <QAction>

std::unique_ptr<THtmlView> makeDashboardView(WindowContext& ctx, QWidget* parent, const DashboardParams& p) {
    Dashboard dashboard(*ctx.bank, ctx.paths);
    const QString path = dashboard.writePage(p);
    if (path.isEmpty()) {
        ctx.dialogs.error(parent, QStringLiteral("Impossible d'écrire le fichier ") +
                                      ctx.paths.htmlTemp() + QStringLiteral("index.htm."));
        return nullptr;
    }
    auto view = std::make_unique<THtmlView>(
        ctx, parent, path, Dashboard::title(p.categoryType) + QStringLiteral(" - ") + Dashboard::period(p));
    view->setCsvWriter([&ctx, p](const QString& csvPath) { return Dashboard(*ctx.bank, ctx.paths).writeCsv(p, csvPath); });
    return view;
}

void ShowDashboard(WindowContext& ctx, QWidget* parent, CategoryType categoryType, int level) {
    TSelectBankParam param(ctx, parent, TSelectBankParam::Ask::YearMonthAccount);
    if (param.exec() != QDialog::Accepted) {
        return;
    }
    const DashboardParams p{categoryType, level, param.year(), param.month(), param.account()};
    if (auto view = makeDashboardView(ctx, parent, p)) {
        view->exec();
    }
}

void installDashboardCommands(CommandHost& host) {
    struct Item {
        cmd::Action id;
        CategoryType type;
        int level;
    };
    static const Item items[] = {{cmd::BudgetExpenseGeneral, CategoryType::Expense, 0},
                                 {cmd::BudgetExpenseDetail, CategoryType::Expense, 1},
                                 {cmd::BudgetIncomeGeneral, CategoryType::Income, 0},
                                 {cmd::BudgetIncomeDetail, CategoryType::Income, 1}};
    QList<cmd::Action> ready;
    for (const Item& it : items) {
        QAction* a = host.action(it.id);
        if (!a) {
            continue;
        }
        QObject::connect(a, &QAction::triggered, host.widget(), hostCommand(host, [&host, it] {
                             ShowDashboard(host.context(), host.widget(), it.type, it.level);
                         }));
        ready << it.id;
    }
    host.commandReady(ready);
}
