// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/Forecast.h"

#include "automatic/Automatic.h"
#include "automatic/AutomaticDates.h"
#include "automatic/CardSettlement.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/RawStatement.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

struct ForecastAccount {
    qint64 id = -1;
    QString title, symbol;
    double real = 0, limit = 0;
};

std::vector<ForecastAccount> folderAccounts(const Database& db, qint64 folder) {
    std::vector<ForecastAccount> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id, Title, RealBalance, CurrencySymbol, OverdraftLimit FROM "
                                         "BANKACCOUNT WHERE Id_File=? ORDER BY Pos, Id"),
                          {folder});
    while (q.next()) {
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), Format::accountSymbol(q.value(3).toString()),
                       q.value(2).toDouble(), std::abs(q.value(4).toDouble())});
    }
    return out;
}

int monthKey(const QDate& d) { return d.year() * 12 + d.month(); }

// Per standing order, the months from `since` on in which it has booked an operation on the account:
// the pass books no other occurrence of the order in such a month. One range of the account's index.
QHash<qint64, QSet<int>> bookedMonthsSince(const Database& db, qint64 account, const QDate& since) {
    QHash<qint64, QSet<int>> months;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id_Automatic, OperationDate FROM BANKOPERATION WHERE Id_Bank=? "
                                         "AND OperationDate>=? AND Id_Automatic>0"),
                          {account, dateValue(since)});
    while (q.next()) {
        if (const QDate d = dateFrom(q.value(1)); d.isValid()) {
            months[q.value(0).toLongLong()].insert(monthKey(d));
        }
    }
    return months;
}

// Takes out the pairs of movements of one day that cancel each other between two accounts.
void dropTransfers(std::vector<ForecastMovement>& moves) {
    std::vector<bool> gone(moves.size(), false);
    std::size_t dayStart = 0;
    while (dayStart < moves.size()) {
        std::size_t dayEnd = dayStart;
        while (dayEnd < moves.size() && moves[dayEnd].date == moves[dayStart].date) {
            ++dayEnd;
        }
        // cents -> the movements of the day still unmatched with that amount
        QHash<qint64, std::vector<std::size_t>> open;
        for (std::size_t i = dayStart; i < dayEnd; ++i) {
            const qint64 cents = toCents(moves[i].amount);
            if (cents == 0) {
                continue;
            }
            std::vector<std::size_t>& other = open[-cents];
            const auto match = std::find_if(other.begin(), other.end(),
                                            [&](std::size_t j) { return moves[j].account != moves[i].account; });
            if (match != other.end()) {
                gone[i] = gone[*match] = true;
                other.erase(match);
            } else {
                open[cents].push_back(i);
            }
        }
        dayStart = dayEnd;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (!gone[i]) {
            moves[kept++] = std::move(moves[i]);
        }
    }
    moves.resize(kept);
}

// The lowest point and the thresholds, on the days' ends, from the movements and their balances.
void settleFigures(BalanceForecast& f) {
    const qint64 limitCents = -toCents(f.overdraftLimit);
    f.lowest = f.opening;
    f.lowestDate = f.firstBelowZero = f.firstBelowLimit = QDate();
    auto endOfDay = [&](const QDate& day, double balance) {
        const qint64 c = toCents(balance);
        if (!f.lowestDate.isValid() || c < toCents(f.lowest)) {
            f.lowest = balance;
            f.lowestDate = day;
        }
        if (!f.firstBelowZero.isValid() && c < 0) {
            f.firstBelowZero = day;
        }
        if (!f.firstBelowLimit.isValid() && c < limitCents) {
            f.firstBelowLimit = day;
        }
    };
    const std::vector<ForecastMovement>& moves = f.movements;
    if (moves.empty() || moves.front().date != f.from) {
        // Today ends on the opening balance: an account already overdrawn is so from today.
        endOfDay(f.from, f.opening);
    }
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i + 1 == moves.size() || moves[i + 1].date != moves[i].date) {
            endOfDay(moves[i].date, moves[i].balance);
        }
    }
}

} // namespace

QDate forecastEnd(const QDate& today, int months) {
    return AddMonths(std::clamp(months, BalanceForecast::minMonths, BalanceForecast::maxMonths), today);
}

QStringList forecastCurrencies(const Database& db, qint64 folder) {
    QStringList out;
    for (const ForecastAccount& a : folderAccounts(db, folder)) {
        if (!out.contains(a.symbol)) {
            out << a.symbol;
        }
    }
    return out;
}

BalanceForecast balanceForecast(const Database& db, qint64 folder, const ForecastScope& scope, const QDate& today,
                                int months) {
    BalanceForecast f;
    f.from = today;
    f.to = forecastEnd(today, months);

    QHash<qint64, const ForecastAccount*> inScope;
    std::vector<qint64> order; // the accounts in the list's order, for the movements of one day
    const std::vector<ForecastAccount> accounts = folderAccounts(db, folder);
    MoneySum opening;
    MoneySum limit;
    for (const ForecastAccount& a : accounts) {
        const bool taken = scope.account >= 0 ? a.id == scope.account
                                              : scope.currency.isEmpty() || a.symbol == scope.currency;
        if (!taken) {
            continue;
        }
        inScope.insert(a.id, &a);
        order.push_back(a.id);
        opening += a.real;
        limit += a.limit;
        if (f.currencySymbol.isEmpty()) {
            f.currencySymbol = a.symbol;
        }
    }
    f.opening = opening.value();
    f.overdraftLimit = limit.value();

    std::vector<ForecastMovement> moves;
    auto add = [&](qint64 account, const QDate& date, const QString& title, double amount,
                   ForecastMovement::Source source) {
        ForecastMovement m;
        m.date = std::max(date, today);
        m.title = title;
        m.amount = amount;
        m.account = account;
        m.accountTitle = inScope.value(account)->title;
        m.source = source;
        moves.push_back(std::move(m));
    };

    // The operations not checked yet: the partial index holds only those (its condition is the
    // query's, word for word, so that SQLite sees it applies).
    // They are read raw: the mini chart asks again at every change of the balances, and an account
    // may have a few thousand of them.
    for (const qint64 account : order) {
        RawStatement q(db, QByteArrayLiteral("SELECT OperationDate, Title, Amount FROM BANKOPERATION WHERE "
                                             "Id_Bank=? AND NOT Checked AND OperationDate<=? ORDER BY OperationDate, Id"));
        q.bind({account, dateValue(f.to)});
        while (q.step()) {
            const QDate d = q.dateAt(0);
            add(account, d.isValid() ? d : today, q.textAt(1), q.doubleAt(2), ForecastMovement::Source::Unchecked);
        }
    }

    // The schedule entries still to be made.
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT Id_Bank, OperationDate, Title, Amount FROM BANKSCHEDULE WHERE "
                                             "Id_File=? AND NOT Executed AND OperationDate<=? ORDER BY OperationDate, Id"),
                              {folder, dateValue(f.to)});
        while (q.next()) {
            const qint64 account = q.value(0).toLongLong();
            const QDate d = dateFrom(q.value(1));
            if (inScope.contains(account) && d.isValid()) {
                add(account, d, q.value(2).toString(), q.value(3).toDouble(), ForecastMovement::Source::Schedule);
            }
        }
    }

    // What the automatic pass will book on the days to come, by its own calendar and its rule of one
    // booking per order and month.
    const QDate monthStart(today.year(), today.month(), 1);
    QHash<qint64, QHash<qint64, QSet<int>>> bookedByAccount;
    for (const BankAutomaticRow& o : readStandingOrders(db, folder)) {
        if (!inScope.contains(o.Id_Bank)) {
            continue;
        }
        const std::vector<QDate> dates =
            occurrencesBetween(StandingOrderTerms{o.BeginDate, o.EndDate, o.Day, o.Frequency}, today, f.to);
        if (dates.empty()) {
            continue;
        }
        if (!bookedByAccount.contains(o.Id_Bank)) {
            bookedByAccount.insert(o.Id_Bank, bookedMonthsSince(db, o.Id_Bank, monthStart));
        }
        const QSet<int> booked = bookedByAccount.value(o.Id_Bank).value(o.Id);
        const double amount = automaticSign(o.OperationType) * std::abs(o.Amount);
        for (const QDate& d : dates) {
            if (!booked.contains(monthKey(d))) {
                add(o.Id_Bank, d, o.Title, amount, ForecastMovement::Source::StandingOrder);
            }
        }
    }

    // The cards' coming settlements: the current account pays what the card gets back.
    for (const CardSettlement& s : comingCardSettlements(db, folder, today, f.to)) {
        if (inScope.contains(s.account)) {
            add(s.account, s.date, s.title, s.amount, ForecastMovement::Source::CardSettlement);
        }
        if (inScope.contains(s.card)) {
            add(s.card, s.date, s.title, -s.amount, ForecastMovement::Source::CardSettlement);
        }
    }

    QHash<qint64, int> rank;
    for (std::size_t i = 0; i < order.size(); ++i) {
        rank.insert(order[i], static_cast<int>(i));
    }
    std::stable_sort(moves.begin(), moves.end(), [&](const ForecastMovement& a, const ForecastMovement& b) {
        if (a.date != b.date) {
            return a.date < b.date;
        }
        if (a.account != b.account) {
            return rank.value(a.account) < rank.value(b.account);
        }
        return static_cast<int>(a.source) < static_cast<int>(b.source);
    });
    if (scope.account < 0) {
        dropTransfers(moves);
    }

    // Running balances in cents' exact steps.
    MoneySum running(f.opening);
    for (ForecastMovement& m : moves) {
        running += m.amount;
        m.balance = running.value();
    }
    f.movements = std::move(moves);
    settleFigures(f);
    return f;
}

BalanceForecast BalanceForecast::until(const QDate& last) const {
    BalanceForecast out;
    out.from = from;
    out.to = std::max(from, std::min(to, last));
    out.currencySymbol = currencySymbol;
    out.opening = opening;
    out.overdraftLimit = overdraftLimit;
    const auto end = std::upper_bound(movements.begin(), movements.end(), out.to,
                                      [](const QDate& d, const ForecastMovement& m) { return d < m.date; });
    out.movements.assign(movements.begin(), end);
    settleFigures(out);
    return out;
}


std::vector<BalanceForecast::Point> BalanceForecast::daily() const {
    std::vector<Point> out;
    if (!from.isValid() || !to.isValid() || to < from) {
        return out;
    }
    out.reserve(static_cast<std::size_t>(from.daysTo(to) + 1));
    double balance = opening;
    std::size_t i = 0;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        while (i < movements.size() && movements[i].date <= d) {
            balance = movements[i].balance;
            ++i;
        }
        out.push_back({d, balance});
    }
    return out;
}

double BalanceForecast::balanceAt(const QDate& day) const {
    double balance = opening;
    for (const ForecastMovement& m : movements) {
        if (m.date > day) {
            break;
        }
        balance = m.balance;
    }
    return balance;
}

QString forecastCsv(const BalanceForecast& f) {
    auto field = [](QString s) {
        if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) ||
            s.contains(QLatin1Char('\r'))) {
            s = QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        }
        return s;
    };
    QString out = QStringLiteral("Date;Compte;Titre;Montant;Solde\r\n");
    out += QStringList{Format::date(f.from), QString(), QStringLiteral("Solde réel"), QString(),
                       Format::amount(f.opening)}
               .join(QLatin1Char(';')) +
           QStringLiteral("\r\n");
    for (const ForecastMovement& m : f.movements) {
        out += QStringList{Format::date(m.date), field(m.accountTitle), field(m.title), Format::amount(m.amount),
                           Format::amount(m.balance)}
                   .join(QLatin1Char(';')) +
               QStringLiteral("\r\n");
    }
    return out;
}

bool writeForecastCsv(const BalanceForecast& f, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QByteArray("\xEF\xBB\xBF") + forecastCsv(f).toUtf8());
    return file.commit();
}
