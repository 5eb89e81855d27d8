// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/windows/AutomaticCommands.h"

#include "automatic/Automatic.h"
#include "automatic/Schedule.h"
#include "automatic/windows/TEnterBankAutomatic.h"
#include "automatic/windows/TListBankSchedule.h"
#include "ledger/Ledger.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/Dialogs.h"

#include <QAction>
#include <QDate>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <vector>

namespace {

// Before a long catch-up (an occurrence more than a year old, or many of them), the user says whether
// to book it all now ("Oui"), nothing of it ("Non") or which orders ("Choisir"). What is not taken is
// put off for the rest of this opening of the folder, and asked about again at the next one.
void askBeforeCatchUp(WindowContext& ctx, QWidget* parent, qint64 folder, const QDate& today) {
    Session& session = ctx.writableSession;
    const AutomaticPlan plan = planStandingOrders(ctx.db, folder, today, session.putOffOccurrences);
    if (!plan.needsConsent(today)) {
        return;
    }
    // Escape answers "Non": nothing is lost by it.
    const int answer = ctx.dialogs.ask(parent, catchUpQuestion(plan),
                                       {QStringLiteral("&Oui"), QStringLiteral("&Non"), QStringLiteral("&Choisir")}, 1);
    std::vector<bool> taken(plan.orders.size(), answer == 0);
    if (answer == 2) {
        QStringList items;
        for (const DueStandingOrder& d : plan.orders) {
            items << catchUpLine(d);
        }
        if (const std::optional<QList<bool>> ticked =
                ctx.dialogs.chooseItems(parent, QStringLiteral("Opérations en retard"),
                                        QStringLiteral("Cochez les opérations automatiques à passer maintenant :"), items)) {
            for (size_t i = 0; i < taken.size() && i < static_cast<size_t>(ticked->size()); ++i) {
                taken[i] = ticked->at(static_cast<qsizetype>(i));
            }
        }
    }
    const HeldOccurrences held = plan.heldExcept(taken);
    for (auto it = held.begin(); it != held.end(); ++it) {
        session.putOffOccurrences[it.key()].unite(it.value());
    }
}

// The pass over a folder from a window: a long catch-up is asked about first.
AutomaticTasksResult runPass(WindowContext& ctx, Ledger& ledger, QWidget* parent, qint64 folder) {
    const QDate today = ctx.clock.today();
    askBeforeCatchUp(ctx, parent, folder, today);
    return BankAutomaticTasks(ledger, folder, today, ctx.session.putOffOccurrences);
}

// The pass over the current folder after a window closed; what it booked is said (a failure too).
AutomaticTasksResult passAfterWindow(WindowContext& ctx, Ledger& ledger, QWidget* parent) {
    AutomaticTasksResult result;
    runGuarded(ctx.dialogs, parent, [&] { result = runPass(ctx, ledger, parent, ctx.session.folderId()); });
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
    if (!ctx.session.hasFolder()) {
        return;
    }
    bool accepted = false;
    {
        TListBankSchedule list(ctx, host.ledger(), host.widget(), alarmedOnly);
        accepted = list.exec() == QDialog::Accepted;
    }
    const bool booked = passAfterWindow(ctx, host.ledger(), host.widget()).inserted();
    updateScheduleAlarm(host, ctx.session.folderId());
    if (booked || accepted) {
        host.refreshLedger();
    } else {
        host.refreshState();
    }
}

QString runOpeningAutomaticTasks(CommandHost& host, qint64 folder) {
    WindowContext& ctx = host.context();
    Ledger& ledger = host.ledger();
    // The previous folder's account is none of this folder's: the balances moved by the bookings are
    // this folder's stored ones, and its account list takes them in place.
    ctx.writableSession.setAccount(-1);
    ledger.RefreshBankAccountList(-1);
    // A new opening asks again about what was put off at the last one.
    ctx.writableSession.putOffOccurrences.clear();
    return bookedText(runPass(host.context(), ledger, host.widget(), folder));
}

namespace {

// The desktop is told of a folder's due entries once a day: at the folder's opening (the program's
// start included) and, while the window stays open, when the day changes. The day is looked at every
// few minutes rather than timed to midnight, so a machine that slept through it catches up on waking.
class ScheduleNotices : public QObject {
public:
    static constexpr const char* name = "ScheduleNotices";

    explicit ScheduleNotices(CommandHost& host) : QObject(host.widget()), host_(host) {
        setObjectName(QLatin1String(name));
        day_ = host.context().clock.today();
        auto* timer = new QTimer(this);
        timer->setInterval(5 * 60 * 1000);
        connect(timer, &QTimer::timeout, this, [this] { dayCheck(); });
        timer->start();
    }
    static ScheduleNotices* of(CommandHost& host) {
        // Only this class makes a child of this name.
        QObject* found = host.widget() ? host.widget()->findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly)
                                       : nullptr;
        return static_cast<ScheduleNotices*>(found);
    }

    // A new day with a folder open: its alarm is looked at again (the button follows, the desktop is
    // told).
    void dayCheck() {
        WindowContext& ctx = host_.context();
        const QDate today = ctx.clock.today();
        if (today == day_) {
            return;
        }
        day_ = today;
        if (ctx.session.hasFolder()) {
            updateScheduleAlarm(host_, ctx.session.folderId());
        }
    }

    // Tells the desktop of the folder's due entries, unless it was told of them today already.
    void tell(qint64 folder, const QString& folderName) {
        WindowContext& ctx = host_.context();
        const QDate today = ctx.clock.today();
        if (folder == toldFolder_ && today == toldDay_) {
            return;
        }
        const ScheduleNotice notice = scheduleAlarmNotice(*ctx.bank, folder, folderName, today);
        if (notice.lines.isEmpty()) {
            return;
        }
        toldFolder_ = folder;
        toldDay_ = today;
        ctx.dialogs.notify(notice.summary, notice.lines);
    }

private:
    CommandHost& host_;
    QDate day_;
    qint64 toldFolder_ = -1;
    QDate toldDay_;
};

} // namespace

void updateScheduleAlarm(CommandHost& host, qint64 folder) {
    WindowContext& ctx = host.context();
    bool due = false;
    runGuarded(ctx.dialogs, host.widget(), [&] { due = ScheduleAlarmDue(ctx.db, folder, ctx.clock.today()); });
    host.setScheduleAlarm(due);
    if (due) {
        if (ScheduleNotices* notices = ScheduleNotices::of(host)) {
            runGuarded(ctx.dialogs, host.widget(), [&] { notices->tell(folder, ctx.session.folderName()); });
        }
    }
}

void checkScheduleDay(CommandHost& host) {
    if (ScheduleNotices* notices = ScheduleNotices::of(host)) {
        notices->dayCheck();
    }
}

void installAutomaticCommands(CommandHost& host) {
    if (host.widget() && !ScheduleNotices::of(host)) {
        new ScheduleNotices(host);
    }
    const auto wire = [&host](cmd::Action id, auto command) {
        if (QAction* a = host.action(id)) {
            QObject::connect(a, &QAction::triggered, host.widget(), command);
            host.commandReady({id});
        }
    };
    const auto standingOrders = [&host](AutomaticKind kind) {
        return [&host, kind] {
            if (!host.context().session.hasFolder()) {
                return;
            }
            if (EditAutomaticOperations(host.context(), host.ledger(), host.widget(), kind).inserted()) {
                host.refreshLedger();
            } else {
                host.refreshState();
            }
        };
    };
    wire(cmd::ActionsDebits, standingOrders(AutomaticKind::Debit));
    wire(cmd::ActionsTransfers, standingOrders(AutomaticKind::Transfer));
    wire(cmd::ActionsSchedule, [&host] { ShowSchedule(host, false); });
    QWidget* w = host.widget();
    if (QPushButton* b = host.button(cmd::BtnSchedule)) {
        QObject::connect(b, &QPushButton::clicked, host.action(cmd::ActionsSchedule), &QAction::trigger);
    }
    if (QPushButton* b = host.button(cmd::BtnScheduleAlarm)) {
        // Enabled means something is due: it has to catch the eye, not just lose its grey.
        b->setStyleSheet(QStringLiteral("QPushButton:enabled { color: #c00000; font-weight: bold; }"));
        b->setToolTip(QStringLiteral("Échéances à venir ou arrivées à terme"));
        QObject::connect(b, &QPushButton::clicked, w, [&host] { ShowSchedule(host, true); });
    }
}
