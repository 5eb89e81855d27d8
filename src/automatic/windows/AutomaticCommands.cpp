#include "automatic/windows/AutomaticCommands.h"

#include "app/Core.h"
#include "automatic/Schedule.h"
#include "automatic/windows/TEnterBankAutomatic.h"
#include "automatic/windows/TListBankSchedule.h"
#include "ledger/Ledger.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"

#include <QAction>
#include <QPushButton>

namespace {

// The pass over the current folder after a window closed; what it booked is said (a failure too).
AutomaticTasksResult passAfterWindow(WindowContext& ctx, Ledger& ledger, QWidget* parent) {
    AutomaticTasksResult result;
    runGuarded(ctx.dialogs, parent,
               [&] { result = BankAutomaticTasks(ledger, ctx.core.session.folderId(), ctx.core.clock().today()); });
    if (result.inserted()) {
        ctx.dialogs.information(parent, bookedText(result));
    }
    return result;
}

} // namespace

AutomaticTasksResult EditAutomaticOperations(WindowContext& ctx, Ledger& ledger, QWidget* parent, AutomaticKind kind) {
    {
        TEnterBankAutomatic editor(ctx, parent, kind);
        editor.exec();
    }
    return passAfterWindow(ctx, ledger, parent);
}

void ShowSchedule(CommandHost& host, bool alarmedOnly) {
    WindowContext& ctx = host.context();
    Core& core = ctx.core;
    if (!core.session.hasFolder()) {
        return;
    }
    bool accepted = false;
    {
        TListBankSchedule list(ctx, host.ledger(), host.widget(), alarmedOnly);
        accepted = list.exec() == QDialog::Accepted;
    }
    const bool booked = passAfterWindow(ctx, host.ledger(), host.widget()).inserted();
    updateScheduleAlarm(host, core.session.folderId());
    if (booked || accepted) {
        host.refreshLedger();
    } else {
        host.refreshState();
    }
}

QString runOpeningAutomaticTasks(CommandHost& host, qint64 folder) {
    Core& core = host.context().core;
    Ledger& ledger = host.ledger();
    // The previous folder's account is none of this folder's: the balances moved by the bookings are
    // this folder's stored ones, and its account list takes them in place.
    core.session.setAccount(-1);
    ledger.RefreshBankAccountList(-1);
    return bookedText(BankAutomaticTasks(ledger, folder, core.clock().today()));
}

void updateScheduleAlarm(CommandHost& host, qint64 folder) {
    WindowContext& ctx = host.context();
    bool due = false;
    runGuarded(ctx.dialogs, host.widget(), [&] { due = ScheduleAlarmDue(ctx.core.db, folder, ctx.core.clock().today()); });
    host.setScheduleAlarm(due);
}

void installAutomaticCommands(CommandHost& host) {
    const auto wire = [&host](const char* name, auto command) {
        if (QAction* a = host.action(QLatin1String(name))) {
            QObject::connect(a, &QAction::triggered, host.widget(), command);
            host.commandReady({QLatin1String(name)});
        }
    };
    const auto standingOrders = [&host](AutomaticKind kind) {
        return [&host, kind] {
            if (!host.context().core.session.hasFolder()) {
                return;
            }
            if (EditAutomaticOperations(host.context(), host.ledger(), host.widget(), kind).inserted()) {
                host.refreshLedger();
            } else {
                host.refreshState();
            }
        };
    };
    wire("Popup_Actions_Debits", standingOrders(AutomaticKind::Debit));
    wire("Popup_Actions_Transfers", standingOrders(AutomaticKind::Transfer));
    wire("Popup_Actions_Schedule", [&host] { ShowSchedule(host, false); });
    QWidget* w = host.widget();
    if (auto* b = w->findChild<QPushButton*>(QStringLiteral("Btn_Schedule"))) {
        QObject::connect(b, &QPushButton::clicked, host.action(QStringLiteral("Popup_Actions_Schedule")),
                         &QAction::trigger);
    }
    if (auto* b = w->findChild<QPushButton*>(QStringLiteral("Btn_BankScheduleAlarm"))) {
        // Enabled means something is due: it has to catch the eye, not just lose its grey.
        b->setStyleSheet(QStringLiteral("QPushButton:enabled { color: #c00000; font-weight: bold; }"));
        b->setToolTip(QStringLiteral("Échéances à venir ou arrivées à terme"));
        QObject::connect(b, &QPushButton::clicked, w, [&host] { ShowSchedule(host, true); });
    }
}
