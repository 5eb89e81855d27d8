#include "ledger/AccountEvolution.h"

#include "data/Database.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <array>

AccountEvolution accountEvolution(const Database& db, qint64 folderId, qint64 accountId, int year,
                                  const QDate& today) {
    AccountEvolution ev;
    ev.year = year;
    if (accountId < 0 || year < 1 || !db.isOpen()) {
        return ev;
    }
    // Plain comparisons of the stored ISO texts keep to the (Id_Bank, OperationDate) index.
    const QString first = QDate(year, 1, 1).toString(Qt::ISODate);
    const QString next = QDate(year + 1, 1, 1).toString(Qt::ISODate);

    QSqlQuery before = db.exec(QStringLiteral("SELECT TOTAL(Amount) FROM BANKOPERATION WHERE Id_File=? AND "
                                              "Id_Bank=? AND OperationDate<?"),
                               {folderId, accountId, first});
    if (before.next()) {
        ev.openingBalance = before.value(0).toDouble();
    }

    std::array<double, 12> debits{}, credits{}, net{};
    int lastMonth = 0;
    double running = ev.openingBalance;
    QSqlQuery days = db.exec(
        QStringLiteral(
            "SELECT substr(OperationDate,1,10) AS D, TOTAL(CASE WHEN Amount<0 THEN -Amount ELSE 0 END), "
            "TOTAL(CASE WHEN Amount>0 THEN Amount ELSE 0 END) FROM BANKOPERATION WHERE Id_File=? AND "
            "Id_Bank=? AND OperationDate>=? AND OperationDate<? "
            "GROUP BY D ORDER BY D"),
        {folderId, accountId, first, next});
    while (days.next()) {
        const QDate d = QDate::fromString(days.value(0).toString(), Qt::ISODate);
        if (!d.isValid()) {
            continue;
        }
        const double out = days.value(1).toDouble();
        const double in = days.value(2).toDouble();
        const int m = d.month() - 1;
        debits[m] += out;
        credits[m] += in;
        net[m] += in - out;
        running += in - out;
        ev.dailyBalance.push_back({d, running});
        lastMonth = std::max(lastMonth, d.month());
    }

    int months = 12;
    if (year >= today.year()) {
        months = std::max(lastMonth, year == today.year() ? today.month() : 0);
    }
    double balance = ev.openingBalance;
    for (int m = 0; m < months; ++m) {
        const QDate monthEnd = QDate(year, m + 1, 1).addMonths(1).addDays(-1);
        balance += net[m];
        ev.debit.push_back({monthEnd, debits[m]});
        ev.credit.push_back({monthEnd, credits[m]});
        ev.balance.push_back({monthEnd, balance});
    }
    return ev;
}
