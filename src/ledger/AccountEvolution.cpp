// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/AccountEvolution.h"

#include "data/Database.h"
#include "data/Money.h"
#include "data/RawStatement.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace {

// The points of the chart from the kept sums.
void makePoints(AccountEvolution& ev, const QDate& today) {
    ev.debit.clear();
    ev.credit.clear();
    ev.balance.clear();
    ev.dailyBalance.clear();
    ev.dailyBalance.reserve(ev.days.size());
    std::array<double, 12> net{};
    MoneySum running(ev.openingBalance);
    int lastMonth = 0;
    for (const AccountEvolution::Day& d : ev.days) {
        running += d.net;
        ev.dailyBalance.push_back({d.date, running.value()});
        net[static_cast<size_t>(d.date.month() - 1)] += d.net;
        lastMonth = std::max(lastMonth, d.date.month());
    }
    int months = 12;
    if (ev.year >= today.year()) {
        months = std::max(lastMonth, ev.year == today.year() ? today.month() : 0);
    }
    double balance = ev.openingBalance;
    for (int m = 0; m < months; ++m) {
        const QDate monthEnd = QDate(ev.year, m + 1, 1).addMonths(1).addDays(-1);
        balance += net[static_cast<size_t>(m)];
        ev.debit.push_back({monthEnd, ev.monthDebits[static_cast<size_t>(m)]});
        ev.credit.push_back({monthEnd, ev.monthCredits[static_cast<size_t>(m)]});
        ev.balance.push_back({monthEnd, balance});
    }
}

} // namespace

AccountEvolution accountEvolution(const Database& db, qint64 folderId, qint64 accountId, int year,
                                  const QDate& today, std::optional<double> storedBalance) {
    AccountEvolution ev;
    ev.year = year;
    if (accountId < 0 || year < 1 || !db.isOpen()) {
        return ev;
    }
    // Plain comparisons of the stored ISO texts keep to the (Id_Bank, OperationDate) index; the folder
    // is only checked (unary +), or a planner without statistics may take the folder's date index and
    // read every account's rows of the year.
    const QString first = QDate(year, 1, 1).toString(Qt::ISODate);
    const QString next = QDate(year + 1, 1, 1).toString(Qt::ISODate);

    MoneySum yearTotal;
    if (storedBalance) {
        // The year's own rows are summed from the days read below; only the later years' rows, usually
        // none, are read here, so the year is read once.
        QSqlQuery later = db.exec(QStringLiteral("SELECT TOTAL(Amount) FROM BANKOPERATION WHERE +Id_File=? AND "
                                                 "Id_Bank=? AND OperationDate>=?"),
                                  {folderId, accountId, next});
        ev.openingBalance = *storedBalance - (later.next() ? later.value(0).toDouble() : 0.0);
    } else {
        QSqlQuery before =
            db.exec(QStringLiteral("SELECT TOTAL(Amount) FROM BANKOPERATION WHERE +Id_File=? AND "
                                   "Id_Bank=? AND OperationDate<?"),
                    {folderId, accountId, first});
        if (before.next()) {
            ev.openingBalance = before.value(0).toDouble();
        }
    }

    // The year's rows come in date order from the (Id_Bank, OperationDate) index and are summed by day
    // here: a GROUP BY on the day text would sort them again, and each row would go through a QVariant.
    RawStatement st(db.raw(), QByteArrayLiteral("SELECT OperationDate, Amount FROM BANKOPERATION WHERE +Id_File=? "
                                                "AND Id_Bank=? AND OperationDate>=? AND OperationDate<? "
                                                "ORDER BY OperationDate"));
    st.bindInt(1, folderId);
    st.bindInt(2, accountId);
    st.bindText(3, first);
    st.bindText(4, next);
    ev.days.reserve(366);
    QByteArray dayKey; // the current day's "YYYY-MM-DD", compared as bytes; a date is parsed once a day
    AccountEvolution::Day* day = nullptr;
    while (st.step()) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        const int length = std::min(sqlite3_column_bytes(st.get(), 0), 10);
        const double amount = sqlite3_column_double(st.get(), 1);
        yearTotal += amount;
        if (!text || dayKey.size() != length || std::memcmp(dayKey.constData(), text, static_cast<size_t>(length)) != 0) {
            dayKey = QByteArray(text ? text : "", text ? length : 0);
            const QDate d = dateAt(st.get(), 0);
            day = nullptr;
            if (d.isValid()) {
                ev.days.push_back({d, 0, 0});
                day = &ev.days.back();
            }
        }
        if (!day) {
            continue; // an unreadable date counts in the balance but has no point of its own
        }
        const auto m = static_cast<size_t>(day->date.month() - 1);
        if (amount < 0) {
            ev.monthDebits[m] -= amount;
        } else {
            ev.monthCredits[m] += amount;
        }
        day->net += amount;
        ++day->operations;
    }
    if (storedBalance) {
        ev.openingBalance = roundMoney(ev.openingBalance - yearTotal.value());
    }
    makePoints(ev, today);
    return ev;
}

void applyOperation(AccountEvolution& ev, const QDate& date, double amount, int sign, const QDate& today) {
    if (!date.isValid() || ev.year < 1 || date.year() > ev.year) {
        return; // a later year's operation is not in this year's figures
    }
    const double delta = sign * amount;
    if (date.year() < ev.year) {
        ev.openingBalance += delta;
    } else {
        const auto m = static_cast<size_t>(date.month() - 1);
        if (amount < 0) {
            ev.monthDebits[m] += sign * -amount;
        } else if (amount > 0) {
            ev.monthCredits[m] += delta;
        }
        auto it = std::lower_bound(ev.days.begin(), ev.days.end(), date,
                                   [](const AccountEvolution::Day& d, const QDate& x) { return d.date < x; });
        if (it == ev.days.end() || it->date != date) {
            it = ev.days.insert(it, AccountEvolution::Day{date, 0, 0});
        }
        it->net += delta;
        it->operations += sign;
        if (it->operations <= 0) {
            ev.days.erase(it); // a day left without operations has no point, as when read afresh
        }
    }
    makePoints(ev, today);
}
