// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/CardSettlement.h"

#include "automatic/AutomaticDates.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Values.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <map>

namespace {

QDate monthStart(const QDate& d) { return QDate(d.year(), d.month(), 1); }

// The card's own operations (not its settlements, not its opening balance), date and amount.
std::vector<std::pair<QDate, double>> cardOperations(const Database& db, qint64 card) {
    std::vector<std::pair<QDate, double>> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT OperationDate, Amount FROM BANKOPERATION WHERE Id_Bank=? AND "
                                         "Id_Automatic<>? AND Id_Automatic<>? ORDER BY OperationDate"),
                          {card, CardSettlementMarker, OpeningBalanceMarker});
    while (q.next()) {
        if (const QDate d = dateFrom(q.value(0)); d.isValid()) {
            out.emplace_back(d, q.value(1).toDouble());
        }
    }
    return out;
}

} // namespace

QDate cardTermDate(const QDate& month, int termDay) {
    return onDayOfMonth(AddMonths(1, monthStart(month)), termDay);
}

QString cardStatementTitle(const QDate& month) {
    const QDate first = monthStart(month);
    return QStringLiteral("Relevé carte du %1 au %2")
        .arg(first.toString(QStringLiteral("dd/MM")),
             QDate(first.year(), first.month(), first.daysInMonth()).toString(QStringLiteral("dd/MM")));
}

namespace {

// The settlements of the folder's cards whose term date lies after `after` and on or before `until`,
// less those the current account holds already.
std::vector<CardSettlement> settlementsBetween(const Database& db, qint64 folder, const QDate& after, const QDate& until) {
    struct Card {
        qint64 id, account;
        int termDay;
    };
    std::vector<Card> cards;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT c.Id, c.Id_SettlementBank, c.CBTermDay FROM BANKACCOUNT c JOIN "
                                             "BANKACCOUNT a ON a.Id=c.Id_SettlementBank AND a.Id_File=c.Id_File WHERE "
                                             "c.Id_File=? AND c.Id<>c.Id_SettlementBank AND c.CBTermDay BETWEEN 1 AND 31 "
                                             "ORDER BY c.Pos, c.Id"),
                              {folder});
        while (q.next()) {
            cards.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt()});
        }
    }
    std::vector<CardSettlement> out;
    for (const Card& c : cards) {
        // What was settled already: the current account's settlements of this card, by date and title.
        QSet<QString> booked;
        QSqlQuery q = db.exec(QStringLiteral("SELECT OperationDate, Title FROM BANKOPERATION WHERE Id_Bank=? AND "
                                             "Id_Automatic=?"),
                              {c.account, CardSettlementMarker});
        while (q.next()) {
            booked.insert(dateFrom(q.value(0)).toString(Qt::ISODate) + QLatin1Char('|') + q.value(1).toString());
        }
        std::map<QDate, MoneySum> months; // month start -> the month's operations
        for (const auto& [date, amount] : cardOperations(db, c.id)) {
            months[monthStart(date)] += amount;
        }
        for (const auto& [month, sum] : months) {
            const QDate term = cardTermDate(month, c.termDay);
            if (term > until) {
                break;
            }
            if (after.isValid() && term <= after) {
                continue;
            }
            const QString title = cardStatementTitle(month);
            if (isZeroMoney(sum.value()) || booked.contains(term.toString(Qt::ISODate) + QLatin1Char('|') + title)) {
                continue;
            }
            out.push_back({c.id, c.account, term, title, sum.value()});
        }
    }
    return out;
}

} // namespace

std::vector<CardSettlement> dueCardSettlements(const Database& db, qint64 folder, const QDate& today) {
    return settlementsBetween(db, folder, QDate(), today);
}

std::vector<CardSettlement> comingCardSettlements(const Database& db, qint64 folder, const QDate& today,
                                                  const QDate& until) {
    return settlementsBetween(db, folder, today, until);
}

double cardOutstanding(const Database& db, qint64 card, int termDay, const QDate& today) {
    if (termDay < 1) {
        return 0;
    }
    // The first month not settled yet: last month's purchases until their term date, then this month's.
    const QDate previous = monthStart(today).addMonths(-1);
    const QDate from = cardTermDate(previous, termDay) > today ? monthStart(previous) : monthStart(today);
    MoneySum sum;
    for (const auto& [date, amount] : cardOperations(db, card)) {
        if (date >= from) {
            sum += amount;
        }
    }
    return sum.value();
}
