// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/AccountEvolution.h"
#include "data/Rows.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QTest>

#include <random>

namespace {

void comparePoints(const std::vector<AccountEvolution::Point>& a, const std::vector<AccountEvolution::Point>& b) {
    QCOMPARE(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].date, b[i].date);
        QVERIFY2(std::abs(a[i].value - b[i].value) < 0.005,
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(a[i].date.toString()).arg(a[i].value).arg(b[i].value)));
    }
}

// Every point of the chart, to the cent.
void compareEvolution(const AccountEvolution& a, const AccountEvolution& b) {
    QVERIFY(std::abs(a.openingBalance - b.openingBalance) < 0.005);
    comparePoints(a.debit, b.debit);
    comparePoints(a.credit, b.credit);
    comparePoints(a.balance, b.balance);
    comparePoints(a.dailyBalance, b.dailyBalance);
}

void addOperation(Fixture& f, qint64 folder, qint64 account, const QDate& date, double amount) {
    BankOperationRow o;
    o.Id_File = folder;
    o.Id_Bank = account;
    o.OperationDate = date;
    o.Title = QStringLiteral("op");
    o.Amount = amount;
    insertRow(f.db(), QStringLiteral("BANKOPERATION"), o.values());
}

} // namespace

class AccountEvolutionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Month totals of debits and credits as positive amounts, month-end balances carrying the years
    // before, one balance point per day with operations; other accounts and folders stay out.
    void yearFigures() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Famille"));
        const qint64 other = f.addFolder(QStringLiteral("Autre"), false);
        const qint64 account = 7;
        addOperation(f, folder, account, QDate(2023, 12, 31), 1000); // carried in
        addOperation(f, folder, account, QDate(2024, 1, 5), -100);
        addOperation(f, folder, account, QDate(2024, 1, 5), -20.5);
        addOperation(f, folder, account, QDate(2024, 1, 20), 300);
        addOperation(f, folder, account, QDate(2024, 3, 31), -50);
        addOperation(f, folder, account, QDate(2025, 1, 1), -999); // after the year
        addOperation(f, folder, 8, QDate(2024, 1, 10), -77);       // another account
        addOperation(f, other, account, QDate(2024, 1, 10), -88);  // another folder
        // A date stored with a time of day, as some imported files have it, is still the day's.
        addOperation(f, folder, account, QDate(2024, 1, 1), -9.5);
        f.db().execute(QStringLiteral("UPDATE BANKOPERATION SET OperationDate='2024-01-05 18:30:00' WHERE Id=(SELECT MAX(Id) FROM BANKOPERATION)"));

        const AccountEvolution ev = accountEvolution(f.db(), folder, account, 2024, QDate(2026, 6, 1));
        QCOMPARE(ev.openingBalance, 1000.0);
        QCOMPARE(ev.debit.size(), size_t(12));
        QCOMPARE(ev.debit[0].value, 130.0);
        QCOMPARE(ev.credit[0].value, 300.0);
        QCOMPARE(ev.debit[1].value, 0.0);
        QCOMPARE(ev.debit[2].value, 50.0);
        QCOMPARE(ev.balance[0].date, QDate(2024, 1, 31));
        QCOMPARE(ev.balance[0].value, 1170.0);
        QCOMPARE(ev.balance[1].value, 1170.0);
        QCOMPARE(ev.balance[2].value, 1120.0);
        QCOMPARE(ev.balance[11].value, 1120.0);
        QCOMPARE(ev.dailyBalance.size(), size_t(3));
        QCOMPARE(ev.dailyBalance[0].date, QDate(2024, 1, 5));
        QCOMPARE(ev.dailyBalance[0].value, 870.0);
        QCOMPARE(ev.dailyBalance[1].value, 1170.0);
        QCOMPARE(ev.dailyBalance[2].date, QDate(2024, 3, 31));
    }

    // The current year stops at the later of this month and the last operation's month; an account
    // with nothing gives flat zero months and no daily point.
    void monthsShown_data() {
        QTest::addColumn<int>("lastOperationMonth");
        QTest::addColumn<int>("expectedMonths");
        QTest::newRow("no operation") << 0 << 4;
        QTest::newRow("earlier month") << 2 << 4;
        QTest::newRow("later month") << 9 << 9;
    }
    void monthsShown() {
        QFETCH(int, lastOperationMonth);
        QFETCH(int, expectedMonths);
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Famille"));
        if (lastOperationMonth > 0) {
            addOperation(f, folder, 3, QDate(2026, lastOperationMonth, 2), 10);
        }
        const AccountEvolution ev = accountEvolution(f.db(), folder, 3, 2026, QDate(2026, 4, 15));
        QCOMPARE(static_cast<int>(ev.balance.size()), expectedMonths);
        QCOMPARE(ev.dailyBalance.size(), size_t(lastOperationMonth > 0 ? 1 : 0));
        QCOMPARE(ev.balance.back().value, lastOperationMonth > 0 ? 10.0 : 0.0);
    }

    // Booking, deleting and moving operations one by one moves the kept figures to what reading the
    // account again gives, before the year, inside it (new days, emptied days) and after it; the
    // opening balance read from the stored balance is the one summed from the earlier rows.
    void followsOneOperationAtATime() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Famille"));
        const qint64 account = 4;
        const QDate today(2024, 5, 20);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> dayOf(-500, 600), cents(-30000, 30000);
        struct Op {
            qint64 id;
            QDate date;
            double amount;
        };
        std::vector<Op> ops;
        double total = 0;
        const auto book = [&](const QDate& d, double amount) {
            BankOperationRow o;
            o.Id_File = folder;
            o.Id_Bank = account;
            o.OperationDate = d;
            o.Title = QStringLiteral("op");
            o.Amount = amount;
            ops.push_back({insertRow(f.db(), QStringLiteral("BANKOPERATION"), o.values()), d, amount});
            total += amount;
        };
        for (int i = 0; i < 30; ++i) {
            book(QDate(2024, 1, 1).addDays(dayOf(rng)), cents(rng) / 100.0);
        }
        AccountEvolution kept = accountEvolution(f.db(), folder, account, 2024, today, total);
        compareEvolution(kept, accountEvolution(f.db(), folder, account, 2024, today));

        for (int step = 0; step < 60; ++step) {
            if (step % 3 == 2 && !ops.empty()) {
                const size_t k = static_cast<size_t>(rng() % ops.size());
                f.db().execute(QStringLiteral("DELETE FROM BANKOPERATION WHERE Id=?"), {ops[k].id});
                applyOperation(kept, ops[k].date, ops[k].amount, -1, today);
                total -= ops[k].amount;
                ops.erase(ops.begin() + static_cast<long>(k));
            } else {
                // Often on a day that already has one, so days fill and empty again.
                const QDate d = step % 2 && !ops.empty() ? ops[static_cast<size_t>(rng() % ops.size())].date
                                                         : QDate(2024, 1, 1).addDays(dayOf(rng));
                book(d, cents(rng) / 100.0);
                applyOperation(kept, d, ops.back().amount, +1, today);
            }
            const AccountEvolution fresh = accountEvolution(f.db(), folder, account, 2024, today, total);
            compareEvolution(kept, fresh);
            compareEvolution(fresh, accountEvolution(f.db(), folder, account, 2024, today));
        }
    }
};

CARTOVANEL_TEST(AccountEvolutionTest)
#include "AccountEvolutionTest.moc"
