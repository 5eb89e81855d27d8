// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/windows/ReportCommands.h"

#include "categories/Dashboard.h"
#include "reporting/windows/TFreeReportPrintViewer.h"
#include "reporting/windows/TSelectBankParam.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"

#include <QAction>

// Turns the print menu's actions into report previews. A triggered action builds a ReportRequest,
// either straight from the open folder or from what the user answers in a TSelectBankParam dialog,
// and PrintReport passes it to makeReportViewer. That function runs the request, stops with a
// message when there are no rows, and otherwise renders the data into a viewer that the caller
// owns. An AppError raised on the way is shown and also ends in a null pointer, which callers must
// test.
std::unique_ptr<TFreeReportPrintViewer> makeReportViewer(WindowContext& ctx, QWidget* parent,
                                                         const ReportRequest& request) {
    try {
        Reports reports(*ctx.bank, ctx.paths);
        ReportData data = reports.run(request);
        if (data.rows.empty()) {
            ctx.dialogs.information(parent, Reports::emptyText);
            return nullptr;
        }
        // The rows are moved into render(), so data must not be read after this; the check for
        // emptiness has to come first.
        auto viewer = std::make_unique<TFreeReportPrintViewer>(
            ctx, parent, reports.render(request, std::move(data)), request.title);
        if (request.csv) {
            viewer->setCsvWriter(request.csv);
        }
        return viewer;
    } catch (const AppError& e) {
        ctx.dialogs.error(parent, e.text(), e.detail());
    }
    return nullptr;
}

void PrintReport(WindowContext& ctx, QWidget* parent, const ReportRequest& request) {
    if (auto viewer = makeReportViewer(ctx, parent, request)) {
        viewer->exec();
    }
}

void installReportCommands(CommandHost& host) {
    QList<cmd::Action> ready;
    // Connects a body to its action. An action the host does not have is skipped and stays out of
    // the list announced at the end.
    auto wire = [&](cmd::Action id, std::function<void()> body) {
        QAction* a = host.action(id);
        if (!a) {
            return;
        }
        QObject::connect(a, &QAction::triggered, host.widget(), hostCommand(host, std::move(body)));
        ready << id;
    };
    // The returned closure holds copies of what and make, because it runs long after this function
    // has returned, but it refers to the host, which must outlive it. Each trigger opens a fresh
    // dialog, still alive when make reads the answers.
    auto withParam = [&host](TSelectBankParam::Ask what, std::function<ReportRequest(TSelectBankParam&)> make) {
        return [&host, what, make] {
            TSelectBankParam param(host.context(), host.widget(), what);
            // Cancelling the question makes no report.
            if (param.exec() == QDialog::Accepted) {
                PrintReport(host.context(), host.widget(), make(param));
            }
        };
    };
    // Read at each trigger rather than once here, so the reports follow a later change of folder.
    auto folder = [&host] { return host.context().session.folderId(); };

    wire(cmd::PrintStatement, withParam(TSelectBankParam::Ask::AccountDates, [](TSelectBankParam& p) {
             return Reports::statement(p.account(), p.beginDate(), p.endDate());
         }));
    struct Board {
        cmd::Action id;
        CategoryType type;
        int level;
    };
    for (const Board& b : {Board{cmd::PrintExpenseGeneral, CategoryType::Expense, 0},
                           Board{cmd::PrintExpenseDetail, CategoryType::Expense, 1},
                           Board{cmd::PrintIncomeGeneral, CategoryType::Income, 0},
                           Board{cmd::PrintIncomeDetail, CategoryType::Income, 1}}) {
        // b is captured by copy, since the loop's element is gone by the time the action is
        // triggered.
        wire(b.id, withParam(TSelectBankParam::Ask::YearMonthAccount, [&host, b](TSelectBankParam& p) {
                 return Reports(*host.context().bank, host.context().paths)
                     .dashboard({b.type, b.level, p.year(), p.month(), p.account()});
             }));
    }
    wire(cmd::PrintDebits, [&host, folder] {
        PrintReport(host.context(), host.widget(), Reports::automatic(folder(), AutomaticKind::Debit));
    });
    wire(cmd::PrintTransfers, [&host, folder] {
        PrintReport(host.context(), host.widget(), Reports::automatic(folder(), AutomaticKind::Transfer));
    });
    wire(cmd::PrintSchedule,
         [&host, folder] { PrintReport(host.context(), host.widget(), Reports::schedule(folder())); });
    wire(cmd::PrintChequeNote, withParam(TSelectBankParam::Ask::Account, [](TSelectBankParam& p) {
             return Reports::chequeNote(p.account());
         }));
    wire(cmd::PrintRib, withParam(TSelectBankParam::Ask::Account,
                                  [](TSelectBankParam& p) { return Reports::rib(p.account()); }));
    // Announced once, after every wire() call, so that the list holds all the actions really
    // connected.
    host.commandReady(ready);
}
