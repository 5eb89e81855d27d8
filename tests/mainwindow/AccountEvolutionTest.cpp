#include "ledger/AccountEvolution.h"
#include "data/Rows.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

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

        const AccountEvolution ev = accountEvolution(f.db(), folder, account, 2024, QDate(2026, 6, 1));
        QCOMPARE(ev.openingBalance, 1000.0);
        QCOMPARE(ev.debit.size(), size_t(12));
        QCOMPARE(ev.debit[0].value, 120.5);
        QCOMPARE(ev.credit[0].value, 300.0);
        QCOMPARE(ev.debit[1].value, 0.0);
        QCOMPARE(ev.debit[2].value, 50.0);
        QCOMPARE(ev.balance[0].date, QDate(2024, 1, 31));
        QCOMPARE(ev.balance[0].value, 1179.5);
        QCOMPARE(ev.balance[1].value, 1179.5);
        QCOMPARE(ev.balance[2].value, 1129.5);
        QCOMPARE(ev.balance[11].value, 1129.5);
        QCOMPARE(ev.dailyBalance.size(), size_t(3));
        QCOMPARE(ev.dailyBalance[0].date, QDate(2024, 1, 5));
        QCOMPARE(ev.dailyBalance[0].value, 879.5);
        QCOMPARE(ev.dailyBalance[1].value, 1179.5);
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
};

CARTOVANEL_TEST(AccountEvolutionTest)
#include "AccountEvolutionTest.moc"
