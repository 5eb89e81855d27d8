// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The balance forecast as the user runs it: the window "Prévision du solde" over 24 months of an
// account of 10⁶ operations with 200 standing orders, against the raw read of the rows it uses; and the
// main window opening its folder with the mini chart's forecast against the same opening without it.
#include "Bench.h"
#include "SilentDialogs.h"
#include "Synthetic.h"

#include "app/windows/BalancePanel.h"
#include "app/windows/MiniChart.h"
#include "app/windows/TMainForm.h"
#include "app/windows/TViewBankForecast.h"
#include "automatic/Automatic.h"
#include "automatic/AutomaticDates.h"
#include "automatic/Forecast.h"
#include "data/Database.h"
#include "data/Money.h"
#include "ledger/Ledger.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSpinBox>

#include <sqlite3.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }
// Seconds in, milliseconds out, with two decimals below 10 ms and one from there on: 0.00456 gives
// "4.56" and 0.0234 gives "23.4".
QString ms(double s) { return QString::number(s * 1000, 'f', s < 0.01 ? 2 : 1); }
// Runs the events already queued, so that work a widget has put off to the event loop falls inside
// or outside a timing according to where this is called.
void settle() { QApplication::processEvents(); }

// The bytes are copied because SQLite's pointer lasts only until the next step or finalize. A NULL
// column gives an empty string, and the byte count is asked for after the text so that it measures
// the UTF-8 form.
std::string textAt(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// The rows the forecast uses, read with the bare C API into plain structs, nothing converted.
struct RawMove {
    std::string date, title;
    double amount;
};
struct RawOrder {
    sqlite3_int64 id, account;
    int kind;
    std::string title, begin, end;
    double amount;
    int frequency, day;
};
struct RawRows {
    double real = 0;
    std::vector<RawMove> unchecked, schedule;
    std::vector<RawOrder> orders;
    // Pairs of standing order id and ISO operation date, one for each operation an order has
    // already produced since the start of the current month.
    std::vector<std::pair<sqlite3_int64, std::string>> booked;
};

// Collects with five plain queries what checkForecast needs to rebuild the final balance. Orders
// and schedule entries are taken for the whole folder and not for one account, which suits this
// bench because addStandingOrders puts them all on the measured account.
RawRows rawRows(sqlite3* db, qint64 folder, qint64 account, const QDate& today, const QDate& end) {
    RawRows r;
    const std::string endText = end.toString(Qt::ISODate).toStdString();
    // Booked operations are read from the first of the month, not from today: an order due on the
    // 20th may have been booked on the 3rd, and checkForecast matches by month.
    const std::string monthText = QDate(today.year(), today.month(), 1).toString(Qt::ISODate).toStdString();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT RealBalance FROM BANKACCOUNT WHERE Id=?", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, account);
    if (sqlite3_step(st) == SQLITE_ROW) {
        r.real = sqlite3_column_double(st, 0);
    }
    sqlite3_finalize(st);
    // Date, title and amount of the rows of one id up to the end.
    const auto moves = [&](const char* sql, sqlite3_int64 id, std::vector<RawMove>& out) {
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, id);
        // Dates are stored as ISO text, so the comparison in SQL is a text comparison that also
        // follows the calendar. The same end bounds the operations and the schedule.
        sqlite3_bind_text(st, 2, endText.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            out.push_back({textAt(st, 0), textAt(st, 1), sqlite3_column_double(st, 2)});
        }
        sqlite3_finalize(st);
    };
    // There is no lower bound on the date: an old operation still unchecked is missing from the
    // real balance, so it has to count as a movement too.
    moves("SELECT OperationDate, Title, Amount FROM BANKOPERATION WHERE Id_Bank=? AND NOT Checked AND "
          "OperationDate<=?",
          account, r.unchecked);
    sqlite3_prepare_v2(db,
                       "SELECT Id, Id_Bank, OperationType, Title, BeginDate, EndDate, Amount, Frequency, Day FROM "
                       "BANKAUTOMATIC WHERE Id_File=?",
                       -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, folder);
    while (sqlite3_step(st) == SQLITE_ROW) {
        r.orders.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int(st, 2),
                            textAt(st, 3), textAt(st, 4), textAt(st, 5), sqlite3_column_double(st, 6),
                            sqlite3_column_int(st, 7), sqlite3_column_int(st, 8)});
    }
    sqlite3_finalize(st);
    moves("SELECT OperationDate, Title, Amount FROM BANKSCHEDULE WHERE Id_File=? AND NOT Executed AND "
          "OperationDate<=?",
          folder, r.schedule);
    sqlite3_prepare_v2(db,
                       "SELECT Id_Automatic, OperationDate FROM BANKOPERATION WHERE Id_Bank=? AND OperationDate>=? "
                       "AND Id_Automatic>0",
                       -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, account);
    sqlite3_bind_text(st, 2, monthText.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        r.booked.emplace_back(sqlite3_column_int64(st, 0), textAt(st, 1));
    }
    sqlite3_finalize(st);
    return r;
}

// What the window shows against a sum made from the raw rows; empty when right.
QString checkForecast(const BalanceForecast& f, const RawRows& raw, const QDate& today, const QDate& end) {
    // The sum starts from the real balance, which covers the checked operations only. Adding the
    // unchecked ones, the schedule and the unbooked occurrences then counts each amount once.
    MoneySum sum(raw.real);
    std::size_t moves = raw.unchecked.size() + raw.schedule.size();
    for (const RawMove& m : raw.unchecked) {
        sum += m.amount;
    }
    for (const RawMove& m : raw.schedule) {
        sum += m.amount;
    }
    for (const RawOrder& o : raw.orders) {
        const StandingOrderTerms terms{QDate::fromString(QString::fromStdString(o.begin), Qt::ISODate),
                                       QDate::fromString(QString::fromStdString(o.end), Qt::ISODate), o.day,
                                       o.frequency};
        // An order contributes one movement per occurrence up to the end, less those already
        // booked. With an operation of the same order dated 2 March, an occurrence on 15 March is
        // left out, while the one in April still counts.
        for (const QDate& d : occurrencesBetween(terms, today, end)) {
            // the pass books one occurrence per order and month
            bool booked = false;
            for (const auto& [id, date] : raw.booked) {
                const QDate b = QDate::fromString(QString::fromStdString(date), Qt::ISODate);
                booked = booked || (id == o.id && b.year() == d.year() && b.month() == d.month());
            }
            if (!booked) {
                // The sign comes from the kind and not from the stored amount: kind 1 takes the
                // absolute amount away, any other kind adds it.
                sum += (o.kind == 1 ? -1 : 1) * std::abs(o.amount);
                ++moves;
            }
        }
    }
    // The count is compared before the balance, since a missing and an extra movement could cancel
    // out in the sum. Balances between the first and the last movement are not compared.
    if (f.movements.size() != moves) {
        return QStringLiteral("%1 movements shown, %2 expected").arg(f.movements.size()).arg(moves);
    }
    if (f.to != end || f.movements.empty() || !sameMoney(f.movements.back().balance, sum.value())) {
        return QStringLiteral("the forecast ends on %1, %2 expected")
            .arg(f.movements.empty() ? f.opening : f.movements.back().balance)
            .arg(sum.value());
    }
    return {};
}

// 200 standing orders on the account, as a user's: mostly monthly, on every day of the month, begun in
// the past and ending over the coming years; and forty schedule entries to come.
void addStandingOrders(SyntheticFolder& f, qint64 account, const QDate& today) {
    // The seed is fixed, so with one standard library the same draws come back on each run; only
    // the dates move, being counted from today.
    std::mt19937 rng(27);
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    // Four of the eight entries are 1, so about half of the orders get that frequency and the rest
    // share 2, 3, 6 and 12.
    const int frequencies[] = {1, 1, 1, 1, 2, 3, 6, 12};
    for (int i = 0; i < 200; ++i) {
        BankAutomaticRow a = f.core->bank->newBankAutomatic();
        a.Id_File = f.folder;
        a.Id_Bank = account;
        a.OperationType = pick(rng) % 5 == 0 ? AutomaticKind::Transfer : AutomaticKind::Debit;
        a.Title = QStringLiteral("Ordre %1").arg(i + 1);
        // Drawn in whole cents and then divided: from 5.00 to 904.99.
        a.Amount = (500 + pick(rng) % 90000) / 100.0;
        a.BeginDate = today.addDays(-(pick(rng) % 60));
        // The end falls 365 to 1864 days ahead, so some orders stop inside the 24 months measured
        // and others run past them. Both cases reach the forecast.
        a.EndDate = today.addDays(365 + pick(rng) % 1500);
        a.Day = 1 + pick(rng) % 31;
        a.Frequency = frequencies[pick(rng) % 8];
        f.core->bank->insertBankAutomatic(a);
    }
    for (int i = 0; i < 40; ++i) {
        BankScheduleRow s = f.core->bank->newBankSchedule();
        s.Id_File = f.folder;
        s.Id_Bank = account;
        s.Title = QStringLiteral("Échéance %1").arg(i + 1);
        s.Amount = -(1000 + pick(rng) % 50000) / 100.0;
        // At most 700 days ahead, which keeps all forty entries within the 24 months, so each one
        // must appear among the movements.
        s.OperationDate = today.addDays(1 + pick(rng) % 700);
        s.Automatic = false;
        f.core->bank->insertBankSchedule(s);
    }
}

// Builds the folder once and uses it for both measures. The orders must be in the database before
// BankAutomaticTasks runs, otherwise the occurrences already due would not be booked and the
// forecast would start from another state.
void forecast(const bench::Options& o) {
    SyntheticShape shape;
    shape.operationsPerAccount = {o.quick ? 200000 : 1000000};
    std::unique_ptr<SyntheticFolder> f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    const qint64 account = f->accounts[0];
    const QDate today = core.clock().today();
    addStandingOrders(*f, account, today);
    {
        // The folder's opening books what is due before anything is shown.
        Ledger ledger(*core.bank, core.dm1.get());
        BankAutomaticTasks(ledger, f->folder, today);
    }
    core.session.setAccount(account);
    SilentDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    bench::placeWindow(core.ini, 1280, 900);
    core.saveIni();

    // The loops below run one round more than this, because round zero is thrown away.
    const int samples = o.quick ? 5 : 9;
    QString failure;
    {
        TViewBankForecast window(ctx);
        window.show();
        settle();
        auto* months = window.findChild<QSpinBox*>(QStringLiteral("Ed_Months"));
        const QDate end = forecastEnd(today, 24);
        std::vector<double> ours, ref;
        RawRows raw;
        for (int i = 0; i <= samples; ++i) {
            // A spin box signals only a change of value, so setting 24 again would recompute
            // nothing. Going through 23, and settling before the clock starts, makes each timed
            // step a real change from 23 to 24.
            months->setValue(23);
            settle();
            QElapsedTimer t;
            t.start();
            months->setValue(24);
            // Settling inside the timing counts the repaint and any queued work as part of what
            // the user waits for.
            settle();
            const double took = seconds(t);
            QElapsedTimer r;
            r.start();
            raw = rawRows(core.db.raw(), f->folder, account, today, end);
            const double floor = seconds(r);
            if (i > 0) { // the first run warms the pages
                ours.push_back(took);
                ref.push_back(floor);
            }
        }
        // Checked once after the loop, outside the timings, while the window still stands at 24
        // months and raw holds the rows of the last round.
        if (const QString wrong = checkForecast(window.forecast(), raw, today, end); !wrong.isEmpty()) {
            failure = wrong;
        }
        const QString line = QStringLiteral("24 months, %1 operations, %2 standing orders: %3 movements, %4 ms vs raw "
                                            "read of %5 rows %6 ms")
                                 .arg(shape.operationsPerAccount[0])
                                 .arg(raw.orders.size())
                                 .arg(window.forecast().movements.size())
                                 .arg(ms(bench::medianOf(ours)))
                                 .arg(raw.unchecked.size() + raw.orders.size() + raw.schedule.size() + raw.booked.size())
                                 .arg(ms(bench::medianOf(ref)));
        // The figure reported is the window's median over that of the raw read, with a tiny lower
        // bound on the divisor against a division by zero. A failed check leaves the ratio as it
        // is and puts FAIL in front of the text.
        bench::report(QStringLiteral("forecast_window_24_months"),
                      bench::medianOf(ours) / std::max(bench::medianOf(ref), 1e-9),
                      failure.isEmpty() ? line : QStringLiteral("FAIL ") + failure + QStringLiteral(" -- ") + line);
    }

    // The main window opening the folder, with the mini chart's forecast and without it.
    failure.clear();
    TMainForm form(ctx);
    form.resize(1280, 900);
    form.show();
    settle();
    auto* chart = form.findChild<MiniChart*>();
    auto* label = form.findChild<QLabel*>(QStringLiteral("Lab_ForecastBalance"));
    const QString name = core.session.folderName();
    // Times one opening of the folder. Closing it and switching the chart's forecast come before
    // the clock starts, so the two variants differ only in what the opening itself does.
    auto open = [&](bool withForecast) {
        form.CloseFolder();
        settle();
        chart->setForecastShown(withForecast);
        QElapsedTimer t;
        t.start();
        form.OpenFolder(f->folder, name);
        settle();
        const double took = seconds(t);
        const bool shown = !label->text().isEmpty();
        // An empty label means that no forecast was shown. This proves that the switch took
        // effect, without which both medians would measure the same thing. Only the first failure
        // is kept.
        if (failure.isEmpty() && shown != withForecast) {
            failure = QStringLiteral("the forecast balance is %1").arg(shown ? "shown" : "missing");
        }
        if (failure.isEmpty() && withForecast) {
            const QDate day = MiniChart::forecastDay(today);
            // The expected text is computed afresh from the database for the account the session
            // holds after the opening, and after the time has been taken.
            const BalanceForecast expected =
                balanceForecast(core.db, f->folder, ForecastScope{core.session.accountId(), {}}, today, 1);
            if (label->text() != forecastText(day, expected.balanceAt(day), QStringLiteral("€"))) {
                failure = QStringLiteral("the panel says %1").arg(label->text());
            }
        }
        return took;
    };
    std::vector<double> with, without;
    // The two variants alternate within each round, so a slow drift of the machine weighs on both
    // medians alike.
    for (int i = 0; i <= samples; ++i) {
        const double a = open(true);
        const double b = open(false);
        if (i > 0) {
            with.push_back(a);
            without.push_back(b);
        }
    }
    // Each round ends with the forecast switched off, so it is switched on again here.
    chart->setForecastShown(true);
    const QString line = QStringLiteral("folder of %1 operations opened: %2 ms with the forecast, %3 ms without")
                             .arg(shape.operationsPerAccount[0])
                             .arg(ms(bench::medianOf(with)), ms(bench::medianOf(without)));
    bench::report(QStringLiteral("forecast_main_window_open"),
                  bench::medianOf(with) / std::max(bench::medianOf(without), 1e-9),
                  failure.isEmpty() ? line : QStringLiteral("FAIL ") + failure + QStringLiteral(" -- ") + line);
}

// The initializer runs when the program starts, and that is what registers the bench; the variable
// itself is never read.
[[maybe_unused]] const int registered = bench::add("forecast", forecast);

} // namespace
