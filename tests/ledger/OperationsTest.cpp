// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// A folder with two accounts made through the ledger (each with its opening operation), the first one
// current and its ledger loaded.
struct OperationsFixture : Fixture {
    OperationsFixture() {
        folder = addFolder(QStringLiteral("Dossier"));
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
        other = create(QStringLiteral("Livret"));
        account = create(QStringLiteral("Courant"));
        initialBalance = db().scalar(
            QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=-99"), {account});
    }

    qint64 create(const QString& title) {
        BankAccountRow r = bank().newBankAccount();
        r.Title = title;
        return ledger->createBankAccount(r, false);
    }

    // Books through the insert routine and returns the new id.
    qint64 book(const QString& title, const QDate& date, double amount, bool checked = false,
                qint64 onAccount = -1) {
        const qint64 acc = onAccount < 0 ? account : onAccount;
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Bank = acc;
        o.Checked = checked;
        o.Amount = amount;
        o.Title = title;
        o.CheckedDate = checked ? date : QDate();
        o.OperationDate = date;
        return ledger->InsertBankOperation(o);
    }

    double stored(const char* column, qint64 acc = -1) const {
        return db()
            .value(QStringLiteral("SELECT %1 FROM BANKACCOUNT WHERE Id=?").arg(QLatin1String(column)),
                   {acc < 0 ? account : acc})
            .toDouble();
    }
    double real(qint64 acc = -1) const { return stored("RealBalance", acc); }
    double estimated(qint64 acc = -1) const { return stored("EstimatedBalance", acc); }

    BankOperationRow row(qint64 id) const { return *bank().bankOperation(id); }

    // The current account's lines read again, as the window asks for them.
    void reload(qint64 selectId = -1) { ledger->RefreshOperationList(session().accountId(), selectId, true); }

    // The stored balances of every account against a recomputation from its operations.
    void verifyBalancesMatchOperations() const {
        for (const qint64 acc : {account, other}) {
            const auto [r, e] = ledger->recomputeBalances(acc);
            QVERIFY2(std::abs(real(acc) - r) < 0.005, qPrintable(QStringLiteral("real of %1").arg(acc)));
            QVERIFY2(std::abs(estimated(acc) - e) < 0.005,
                     qPrintable(QStringLiteral("estimated of %1").arg(acc)));
        }
        QVERIFY(std::abs(session().realBalance() - real()) < 0.005);
        QVERIFY(std::abs(session().estimatedBalance() - estimated()) < 0.005);
    }

    // Makes every later write to the account rows fail, as a full disk or a lock would.
    void failAccountWrites() const {
        db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_account BEFORE UPDATE ON main.BANKACCOUNT "
                                    "BEGIN SELECT RAISE(ABORT, 'écriture refusée'); END"));
    }

    qint64 folder = -1, account = -1, other = -1, initialBalance = -1;
    std::unique_ptr<Ledger> ledger;
};

QDate day(int y, int m, int d) {
    return QDate(y, m, d);
}

} // namespace

class OperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The row holds exactly what was given, and the account that is not current has its stored balances
    // moved while the current account's figures stay.
    void insertWritesTheGivenValues() {
        OperationsFixture f;
        QVERIFY(f.initialBalance > 0);
        const double currentReal = f.session().realBalance();
        BankOperationRow given;
        given.Id = 12345; // ignored: the database gives the id
        given.Id_File = f.folder;
        given.Id_Bank = f.other;
        given.Id_Category = 7;
        given.Checked = true;
        given.Amount = -12.34;
        given.Category = QStringLiteral("Maison/Eau");
        given.OperationType = QStringLiteral("Prélèvement");
        given.Reference = QStringLiteral("R-1");
        given.Title = QStringLiteral("Facture d'eau");
        given.CheckedDate = day(2024, 3, 5);
        given.OperationDate = day(2024, 3, 1);
        given.Id_Automatic = 42;
        given.Id_SubCategory = 8;
        const qint64 id = f.ledger->InsertBankOperation(given);
        QCOMPARE(id, f.db().scalar(QStringLiteral("SELECT max(Id) FROM BANKOPERATION")));
        QVERIFY(id != given.Id);
        const BankOperationRow o = f.row(id);
        QCOMPARE(o.Id_File, f.folder);
        QCOMPARE(o.Id_Bank, f.other);
        QCOMPARE(o.Id_Category, qint64(7));
        QCOMPARE(o.Id_SubCategory, qint64(8));
        QCOMPARE(o.Id_Automatic, qint64(42));
        QVERIFY(o.Checked);
        QCOMPARE(o.Amount, -12.34);
        QCOMPARE(o.Category, QStringLiteral("Maison/Eau"));
        QCOMPARE(o.OperationType, QStringLiteral("Prélèvement"));
        QCOMPARE(o.Reference, QStringLiteral("R-1"));
        QCOMPARE(o.Title, QStringLiteral("Facture d'eau"));
        QCOMPARE(o.CheckedDate, day(2024, 3, 5));
        QCOMPARE(o.OperationDate, day(2024, 3, 1));

        QCOMPARE(f.real(f.other), -12.34);
        QCOMPARE(f.estimated(f.other), -12.34);
        QCOMPARE(f.session().realBalance(), currentReal);

        // Unchecked on the current account: only the estimated figure moves, in memory as well.
        f.book(QStringLiteral("Courses"), day(2024, 3, 2), -50);
        QCOMPARE(f.real(), 0.0);
        QCOMPARE(f.estimated(), -50.0);
        QCOMPARE(f.session().estimatedBalance(), -50.0);
    }

    // The insert and its balance update land together or not at all.
    void failedInsertLeavesNothing() {
        OperationsFixture f;
        f.book(QStringLiteral("Avant"), day(2024, 1, 2), 10);
        const qint64 before = f.count(QStringLiteral("BANKOPERATION"));
        f.failAccountWrites();
        QVERIFY_THROWS_EXCEPTION(DbError, f.book(QStringLiteral("Refusée"), day(2024, 1, 3), 99, true));
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION")), before);
        QCOMPARE(f.estimated(), 10.0);
        QCOMPARE(f.session().estimatedBalance(), 10.0);
        QCOMPARE(f.session().realBalance(), 0.0);
    }

    void toggleCheck_data() {
        QTest::addColumn<double>("amount");
        QTest::newRow("credit of 100") << 100.0;
        QTest::newRow("debit of 40") << -40.0;
    }
    // Checking moves the amount into the real balance, the estimated one stays; unchecking reverts and
    // clears the checked date. Only the row is reloaded.
    void toggleCheck() {
        QFETCH(double, amount);
        OperationsFixture f;
        const qint64 id = f.book(QStringLiteral("Op"), day(2024, 2, 1), amount);
        f.reload(id);
        const double estimated = f.estimated();
        QCOMPARE(estimated, amount);
        QSignalSpy reset(f.ledger.get(), &Ledger::ledgerReset);
        QSignalSpy rowChanged(f.ledger.get(), &Ledger::lineChanged);

        f.ledger->ToggleCheck(id);
        QVERIFY(f.row(id).Checked);
        QCOMPARE(f.row(id).CheckedDate, QDate::currentDate());
        QCOMPARE(f.real(), amount);
        QCOMPARE(f.estimated(), estimated);
        QCOMPARE(f.session().realBalance(), amount);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(rowChanged.count(), 1);
        QCOMPARE(rowChanged.at(0).at(0).toLongLong(), id);
        QCOMPARE(rowChanged.at(0).at(1).toDouble(), amount);
        const int row = f.ledger->indexOfLine(id);
        QVERIFY(f.ledger->lines()[static_cast<size_t>(row)].Checked);

        f.ledger->ToggleCheck(id);
        QVERIFY(!f.row(id).Checked);
        QVERIFY(!f.row(id).CheckedDate.isValid());
        QCOMPARE(f.real(), 0.0);
        QCOMPARE(f.estimated(), estimated);
        QVERIFY(!f.ledger->lines()[static_cast<size_t>(row)].Checked);
    }

    // The opening balance and an id that does not exist are left alone by check and delete.
    void initialBalanceAndMissingIdUntouched() {
        OperationsFixture f;
        f.db().execute(QStringLiteral("UPDATE BANKOPERATION SET Amount=250 WHERE Id=?"), {f.initialBalance});
        f.ledger->assignBalances(f.account, 250, 250);
        for (const qint64 id : {f.initialBalance, qint64(987654)}) {
            f.ledger->ToggleCheck(id);
            f.ledger->DeleteOperation(id);
        }
        QVERIFY(f.row(f.initialBalance).Checked);
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION"), QStringLiteral("Id_Bank=?"), {f.account}),
                 qint64(1));
        QCOMPARE(f.real(), 250.0);
        QCOMPARE(f.estimated(), 250.0);
    }

    void deleteTellsTheNextLine_data() {
        QTest::addColumn<int>("which"); // index among the three booked operations
        QTest::addColumn<int>("next");  // index of the operation that takes its place, -1 for none
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("middle") << 1 << 2;
        QTest::newRow("last") << 2 << -1;
    }
    // Deleting a checked debit of 40 raises both balances by 40; the line goes, told with its amount
    // and the operation that now stands in its place.
    void deleteTellsTheNextLine() {
        QFETCH(int, which);
        QFETCH(int, next);
        OperationsFixture f;
        // Dated after the opening balance (1 January of this year), so that they close the ledger.
        const int year = QDate::currentDate().year() + 1;
        const qint64 ids[] = {f.book(QStringLiteral("Un"), day(year, 1, 10), -40, true),
                              f.book(QStringLiteral("Deux"), day(year, 1, 11), -40, true),
                              f.book(QStringLiteral("Trois"), day(year, 1, 12), -40, true)};
        f.reload(ids[which]);
        const double real = f.real(), estimated = f.estimated();
        QSignalSpy reset(f.ledger.get(), &Ledger::ledgerReset);
        QSignalSpy removed(f.ledger.get(), &Ledger::lineRemoved);

        f.ledger->DeleteOperation(ids[which]);
        QVERIFY(!f.bank().bankOperation(ids[which]));
        QCOMPARE(f.real(), real + 40);
        QCOMPARE(f.estimated(), estimated + 40);
        QCOMPARE(f.session().realBalance(), real + 40);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toLongLong(), ids[which]);
        QCOMPARE(removed.at(0).at(1).toDouble(), -40.0);
        QCOMPARE(removed.at(0).at(2).toLongLong(), next < 0 ? qint64(-1) : ids[next]);
        QCOMPARE(f.ledger->indexOfLine(ids[which]), -1);

        // The ledger shows what reading the account again would show.
        QStringList titles;
        for (const LedgerLine& l : f.ledger->lines()) {
            titles << l.Title;
        }
        f.reload();
        QStringList reloaded;
        for (const LedgerLine& l : f.ledger->lines()) {
            reloaded << l.Title;
        }
        QCOMPARE(titles, reloaded);
    }

    // A failed delete keeps the row and the balances.
    void failedDeleteLeavesEverything() {
        OperationsFixture f;
        const qint64 id = f.book(QStringLiteral("Garde"), day(2024, 1, 10), -40, true);
        f.reload(id);
        f.failAccountWrites();
        QVERIFY_THROWS_EXCEPTION(DbError, f.ledger->DeleteOperation(id));
        QVERIFY(f.bank().bankOperation(id));
        QCOMPARE(f.real(), -40.0);
        QCOMPARE(f.session().realBalance(), -40.0);
        QCOMPARE(f.session().estimatedBalance(), -40.0);
    }

    // Items are appended once, compared exactly, in the folder's own list; an empty value adds nothing.
    void addComboItem() {
        OperationsFixture f;
        const QString column = QStringLiteral("BankAccount_Misc01");
        f.dm1().setComboList(f.folder, column, {QStringLiteral("Loyer"), QStringLiteral("EDF")});
        const qint64 otherFolder = f.addFolder(QStringLiteral("Autre"), false);
        f.dm1().setComboList(otherFolder, column, {QStringLiteral("Essence")});

        f.ledger->AddComboItem(column, QStringLiteral("EDF"));
        f.ledger->AddComboItem(column, QStringLiteral("loyer"));
        f.ledger->AddComboItem(column, QStringLiteral("Essence"));
        f.ledger->AddComboItem(column, QStringLiteral("loyer"));
        f.ledger->AddComboItem(column, QString());
        QCOMPARE(f.dm1().comboList(f.folder, column), (QStringList{"Loyer", "EDF", "loyer", "Essence"}));
        QCOMPARE(f.dm1().comboList(otherFolder, column), QStringList{"Essence"});

        // A folder without a list row gets one.
        f.ledger->AddComboItem(QStringLiteral("BankOperationType"), QStringLiteral("Carte"));
        QCOMPARE(f.dm1().comboList(f.folder, QStringLiteral("BankOperationType")), QStringList{"Carte"});
    }

    // After a scripted mix of commands over two accounts, every stored balance equals the one
    // recomputed from the operations.
    void storedBalancesFollowEveryCommand() {
        OperationsFixture f;
        const qint64 a = f.book(QStringLiteral("Salaire"), day(2024, 1, 28), 1800.55, true);
        const qint64 b = f.book(QStringLiteral("Loyer"), day(2024, 2, 1), -650.10);
        const qint64 c = f.book(QStringLiteral("Courses"), day(2024, 2, 3), -82.47);
        f.book(QStringLiteral("Epargne"), day(2024, 2, 5), 300, false, f.other);
        f.reload();
        f.verifyBalancesMatchOperations();

        f.ledger->ToggleCheck(b);
        f.ledger->ToggleCheck(c);
        f.ledger->ToggleCheck(c);
        f.verifyBalancesMatchOperations();

        OperationEntry e(*f.ledger);
        QVERIFY(e.openExisting(a));
        e.setCredit(1900);
        e.setChecked(false);
        e.save();
        f.verifyBalancesMatchOperations();

        QVERIFY(e.openExisting(b));
        e.setDateText(QStringLiteral("15/01/2024"));
        e.setCredit(20);
        e.save();
        f.verifyBalancesMatchOperations();

        QVERIFY(e.openExisting(f.initialBalance));
        e.setCredit(1000);
        e.save();
        e.openNew();
        e.setTitle(QStringLiteral("Pharmacie"));
        e.setDebit(12.3);
        e.setChecked(true);
        const qint64 n = e.save();
        f.verifyBalancesMatchOperations();

        f.ledger->DeleteOperation(a);
        f.ledger->DeleteOperation(n);
        f.verifyBalancesMatchOperations();
        QCOMPARE(f.estimated(), 1000 + 20 - 82.47);
        QCOMPARE(f.real(), 1000.0 + 20);
    }

    // The day rules read the core's clock: the opening balance of a new account is dated 1 January of
    // the clock's year, a check dates the operation on the clock's day and a new operation row starts
    // on it.
    void dateRulesFollowTheCoreClock() {
        Fixture f;
        f.clock->set(QDateTime(QDate(2031, 5, 6), QTime(23, 59)));
        f.addFolder(QStringLiteral("Dossier"));
        Ledger ledger(f.bank(), &f.dm1());
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        const qint64 account = ledger.createBankAccount(r, false);
        const BankOperationRow opening = *f.bank().bankOperation(
            f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=?"), {account}));
        QCOMPARE(opening.OperationDate, QDate(2031, 1, 1));
        QCOMPARE(f.bank().newBankOperation().OperationDate, QDate(2031, 5, 6));

        BankOperationRow o = f.bank().newBankOperation();
        o.Amount = -5;
        const qint64 id = ledger.InsertBankOperation(o);
        ledger.ToggleCheck(id);
        QCOMPARE(f.bank().bankOperation(id)->CheckedDate, QDate(2031, 5, 6));
    }
};

CARTOVANEL_TEST(OperationsTest)
#include "OperationsTest.moc"
