// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/Automatic.h"
#include "categories/Categories.h"
#include "data/Database.h"
#include "data/Session.h"
#include "exchange/Exchange.h"
#include "folders/Demonstration.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ledger/Transfer.h"
#include "legacyimport/LegacyFile.h"
#include "legacyimport/LegacyImport.h"
#include "support/Fixture.h"
#include "support/TestMain.h"
#include "support/ToldChanges.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace {

// A folder with two accounts made through the ledger, a few operations on each, a standing order and
// a schedule entry that are due, and a category pair; today is fixed.
struct WriteFixture : Fixture {
    // Member initialisers run before this body, so today is already set when the clock takes it.
    // The opening operations are checked and count in both balances. The figures therefore start
    // at 79.5 real and 109.5 estimated on account (100 - 20.5, then + 30), and at 50.25 and 62.65
    // on savings.
    WriteFixture() {
        clock->set(QDateTime(today, QTime(12, 0)));
        folder = addFolder(QStringLiteral("Dossier"));
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
        BankAccountRow r = bank().newBankAccount();
        r.Title = QStringLiteral("Compte courant");
        account = ledger->createBankAccount(r, false, 100);
        r = bank().newBankAccount();
        r.Title = QStringLiteral("Livret A");
        savings = ledger->createBankAccount(r, false, 50.25);
        first = book(account, -20.5, true);
        second = book(account, 30, false);
        book(savings, 12.4, false);

        BankCategoryRow c = bank().newBankCategory();
        c.Title = QStringLiteral("Logement");
        c.CategoryType = CategoryType::Expense;
        category = bank().insertBankCategory(c);

        // The span runs from 15 April 2024 to 15 June 2025, so today falls inside it and the pass
        // finds something to book. This order is on account and the schedule entry below is on
        // savings, so one pass can touch both.
        BankAutomaticRow a = bank().newBankAutomatic();
        a.Id_File = folder;
        a.Id_Bank = account;
        a.OperationType = AutomaticKind::Debit;
        a.Title = QStringLiteral("Loyer");
        a.Amount = 700;
        a.BeginDate = today.addMonths(-2);
        a.EndDate = today.addYears(1);
        a.Day = 1;
        a.Frequency = 1;
        bank().insertBankAutomatic(a);

        BankScheduleRow s = bank().newBankSchedule();
        s.Id_File = folder;
        s.Id_Bank = savings;
        s.Title = QStringLiteral("Impôts");
        s.OperationType = QStringLiteral("Chèque");
        s.Amount = -300;
        // 12 June 2024, three days before the fixed day, so the entry is already due.
        s.OperationDate = today.addDays(-3);
        s.Automatic = true;
        bank().insertBankSchedule(s);
    }

    // Books through the ledger, so the stored balances move with the operation, and returns its
    // id. The check date goes with the tick: an unchecked operation gets an invalid QDate. A
    // negative amount is a debit.
    qint64 book(qint64 on, double amount, bool checked) {
        BankOperationRow o = bank().newBankOperation();
        o.Id_Bank = on;
        o.Title = QStringLiteral("Op");
        o.Amount = amount;
        o.Checked = checked;
        o.CheckedDate = checked ? today : QDate();
        return ledger->InsertBankOperation(o);
    }

    // Every account of the database whose stored balances are not the sums of its operations.
    QStringList wrongBalances() const {
        QStringList wrong;
        // Each account is read with its two stored figures and the two sums they must equal:
        // checked operations for the real balance, all operations for the estimated one. SUM over
        // no rows is NULL, so COALESCE turns an account without operations into 0.
        QSqlQuery q = db().exec(QStringLiteral(
            "SELECT a.Title, a.RealBalance, a.EstimatedBalance, "
            "(SELECT COALESCE(SUM(CASE WHEN o.Checked THEN o.Amount ELSE 0 END), 0) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id), "
            "(SELECT COALESCE(SUM(o.Amount), 0) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id) FROM BANKACCOUNT a"));
        while (q.next()) {
            // Amounts are doubles, so sums built in another order can differ in their last bits.
            // Half a cent is wide enough to absorb that and still catches a difference of one
            // cent.
            if (std::abs(q.value(1).toDouble() - q.value(3).toDouble()) >= 0.005 ||
                std::abs(q.value(2).toDouble() - q.value(4).toDouble()) >= 0.005) {
                // The strings go in with a single arg() call, which substitutes them all at once,
                // so a "%1" inside an account title is not replaced in turn.
                wrong << QStringLiteral("%1: %2/%3 stored, %4/%5 summed")
                             .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                  q.value(3).toString(), q.value(4).toString());
            }
        }
        return wrong;
    }

    // What the operations and accounts hold, to tell that a command wrote something.
    QString fingerprint() const {
        // Each figure answers for one kind of write: the Id_Bank sum changes when an operation
        // moves to another account, the category length when only its category changes, and the
        // balance sums when only the stored figures are put right.
        QSqlQuery q = db().exec(QStringLiteral(
            "SELECT COUNT(*), COALESCE(SUM(Amount), 0), SUM(CASE WHEN Checked THEN 1 ELSE 0 END), "
            "COALESCE(SUM(Id_Bank), 0), COALESCE(SUM(LENGTH(Category)), 0), "
            "(SELECT COUNT(*) FROM BANKACCOUNT), (SELECT COALESCE(SUM(RealBalance), 0) FROM BANKACCOUNT), "
            "(SELECT COALESCE(SUM(EstimatedBalance), 0) FROM BANKACCOUNT) FROM BANKOPERATION"));
        q.next();
        QStringList parts;
        // The bound must equal the number of columns selected above; a figure added to the query
        // is ignored until this is raised with it.
        for (int i = 0; i < 8; ++i) {
            parts << q.value(i).toString();
        }
        return parts.join(QLatin1Char(':'));
    }

    // Every operation row as text, by id.
    std::map<qint64, QString> operationRows() const {
        // Column 0 is taken as the id, so the table's first column has to stay its key. Joining
        // the whole row makes a change in any column visible, though NULL and an empty string read
        // the same.
        std::map<qint64, QString> rows;
        QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM BANKOPERATION"));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                values << q.value(i).toString();
            }
            rows[q.value(0).toLongLong()] = values.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Real then estimated balance, by account id. The map's ascending order is what lets lists
    // built from it be compared directly with sorted ids.
    std::map<qint64, std::pair<double, double>> accountBalances() const {
        std::map<qint64, std::pair<double, double>> out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT Id, RealBalance, EstimatedBalance FROM BANKACCOUNT"));
        while (q.next()) {
            out[q.value(0).toLongLong()] = {q.value(1).toDouble(), q.value(2).toDouble()};
        }
        return out;
    }
    QByteArray fileBytes() const {
        // In WAL mode a committed change may still sit in the side file. The checkpoint moves it
        // into the main file, so that the bytes read here show it. Call this outside a
        // transaction, since an open write would keep the checkpoint from completing.
        db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QFile file(db().path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const QDate today{2024, 6, 15};
    qint64 folder = -1, account = -1, savings = -1, first = -1, second = -1, category = -1;
    // Held by pointer because it can be built only once the fixture's core exists. As a member of
    // the derived struct it is destroyed before the base's core, which it refers to.
    std::unique_ptr<Ledger> ledger;
};

using Command = std::function<void(WriteFixture&)>;

// What a command did outside its own writes, before it runs: left out of what it is checked for.
const std::map<QString, Command>& setups() {
    // Keys must match those of commands(), since setUp() looks them up by the same name. Without
    // this change the recomputation would store the figures already there and the fingerprint
    // would stay equal: with -99 in place of -20.5, account holds 79.5 and 109.5 while its
    // operations sum to 1 and 31.
    static const std::map<QString, Command> all = {
        {"balances recomputed",
         [](WriteFixture& f) {
             // An amount changed behind the ledger's back: "Calcul des soldes" puts the figures right.
             f.db().execute(QStringLiteral("UPDATE BANKOPERATION SET Amount=-99 WHERE Id=?"), {f.first});
         }},
    };
    return all;
}

// Tests call this before their first snapshot, so what a setup writes is not counted as the
// command's work. A command without a setup runs on the plain fixture.
void setUp(const QString& command, WriteFixture& f) {
    if (const auto it = setups().find(command); it != setups().end()) {
        it->second(f);
    }
}

using testsupport::sorted;
using testsupport::Told;

// Every command that writes operations or stored balances, as the windows and the command line run it.
const std::map<QString, Command>& commands() {
    // A QVERIFY that fails in one of these lambdas returns from the lambda alone, not from the
    // test, which is why each caller asks currentTestFailed() afterwards. The names become the
    // test row names, listed in the map's order.
    static const std::map<QString, Command> all = {
        {"book", [](WriteFixture& f) { f.book(f.savings, -5.55, true); }},
        {"amend amount and check",
         [](WriteFixture& f) {
             // Amount and tick change in one write. The 30 counted only in the estimated balance,
             // while -80.1 counts in both, so 79.5 and 109.5 must both become -0.6.
             BankOperationRow o = *f.bank().bankOperation(f.second);
             o.Amount = -80.1;
             o.Checked = true;
             QVERIFY(f.ledger->amendOperation(o));
         }},
        {"amend onto another account",
         [](WriteFixture& f) {
             // Two accounts have to move: account gives up -20.5 and goes to 100 and 130, and
             // savings takes it and goes to 29.75 and 42.15.
             BankOperationRow o = *f.bank().bankOperation(f.first);
             o.Id_Bank = f.savings;
             QVERIFY(f.ledger->amendOperation(o));
         }},
        {"remove", [](WriteFixture& f) { QVERIFY(f.ledger->removeOperation(f.first)); }},
        {"delete from the ledger",
         [](WriteFixture& f) {
             f.session().setAccount(f.account);
             f.ledger->RefreshOperationList(f.session().accountId(), -1, true);
             f.ledger->DeleteOperation(f.second);
         }},
        {"toggle check", [](WriteFixture& f) { f.ledger->ToggleCheck(f.second); }},
        {"entry: new operation",
         [](WriteFixture& f) {
             f.session().setAccount(f.account);
             OperationEntry e(*f.ledger);
             e.openNew();
             e.setTitle(QStringLiteral("Courses"));
             e.setDebit(42.3);
             e.save();
         }},
        {"entry: edited operation",
         [](WriteFixture& f) {
             f.session().setAccount(f.account);
             OperationEntry e(*f.ledger);
             QVERIFY(e.openExisting(f.first));
             e.setCredit(7);
             e.setChecked(false);
             e.save();
         }},
        {"entry: opening balance",
         [](WriteFixture& f) {
             f.session().setAccount(f.savings);
             // The opening operation is found by its marker in Id_Automatic, not by its title.
             // Raising it from 50.25 to 75 has to raise both savings balances by 24.75.
             const qint64 opening = f.db().scalar(
                 QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=?"),
                 {f.savings, OpeningBalanceMarker});
             OperationEntry e(*f.ledger);
             QVERIFY(e.openExisting(opening));
             e.setCredit(75);
             e.save();
         }},
        {"transfer",
         [](WriteFixture& f) {
             TransferA2A(*f.ledger, {f.account, f.today, QStringLiteral("Épargne"), {}, {}, 250},
                         {f.savings, f.today, QStringLiteral("Épargne"), {}, {}, 250});
         }},
        {"account with its opening balance",
         [](WriteFixture& f) {
             BankAccountRow r = f.bank().newBankAccount();
             r.Title = QStringLiteral("Compte joint");
             r.RealBalance = r.EstimatedBalance = 999; // not taken: the opening operation brings them
             f.ledger->createBankAccount(r, true, 321.5);
         }},
        {"delete an account",
         [](WriteFixture& f) {
             f.session().setAccount(f.savings);
             f.ledger->DeleteBankAccount(f.ledger->session().accountId());
         }},
        {"balances recomputed",
         [](WriteFixture& f) {
             // Only account was put out of step by the setup. Savings gets back the figures it
             // already had, so changeSetNamesTheIds expects it not to be told as moved.
             for (const qint64 id : {f.account, f.savings}) {
                 const auto [real, estimated] = f.ledger->recomputeBalances(id);
                 f.ledger->assignBalances(id, real, estimated);
             }
         }},
        {"standing orders and schedule pass",
         [](WriteFixture& f) { QVERIFY(BankAutomaticTasks(*f.ledger, f.folder, f.today).inserted()); }},
        {"text import",
         [](WriteFixture& f) {
             // The import is given the data module and the bank but not the ledger, so the
             // balances have to follow by another way. The three rows add 665.70 to the estimated
             // balance: -84.30 + 2000 - 1250.
             const Exchange::ImportResult r = Exchange::ImportOperationsText(
                 f.dm1(), f.bank(), f.account,
                 {"Date;Titre;Montant;Pointée", "01/06/2024;EDF;-84,30;1", "02/06/2024;Paie;2000;0",
                  "03/06/2024;Vélo;-1250;1"},
                 {"Date = Date", "Titre = Titre", "Montant = Montant", "Pointée = Pointée"}, QStringLiteral(";"));
             QCOMPARE(r.imported, 3);
         }},
        {"import of another program's file",
         [](WriteFixture& f) {
             legacy::LegacyFile file;
             file.programName = QStringLiteral("HomeBank");
             legacy::Account a;
             a.name = QStringLiteral("Banque");
             a.initial = 1000.1;
             file.accounts = {a, a};
             file.accounts[1].name = QStringLiteral("Épargne");
             file.accounts[1].initial = -3;
             // An operation's account is an index into file.accounts, so the two alternate with
             // ten operations each. The checked ones are 0, 4, 8, 12 and 16, all even, so they
             // fall on the first account and the second gets unchecked operations only.
             for (int k = 0; k < 20; ++k) {
                 legacy::Operation o;
                 o.account = k % 2;
                 o.date = QDate(2024, 1, 1).addDays(k);
                 o.amount = (k % 3 == 0 ? -1 : 1) * (10.01 * k + 0.37);
                 o.checked = k % 4 == 0;
                 o.payee = QStringLiteral("Tiers %1").arg(k);
                 file.operations.push_back(o);
             }
             legacy::ImportOptions options;
             options.folder = f.folder;
             QCOMPARE(legacy::importFile(f.dm1(), f.bank(), file, options).operations, 20);
         }},
        {"demonstration folder", [](WriteFixture& f) { Demonstration::openOrCreate(f.dm1(), f.bank()); }},
        {"category reassigned",
         [](WriteFixture& f) {
             // The category is cleared first, so that the operation matches the -1, -1 pair being
             // reassigned. No amount changes here, so the write shows in the fingerprint through
             // the length of the category text.
             BankOperationRow o = *f.bank().bankOperation(f.first);
             o.Id_Category = o.Id_SubCategory = -1;
             o.Category.clear();
             QVERIFY(f.ledger->amendOperation(o));
             Categories(f.bank()).ReassignCategory(-1, -1, f.category, -1);
         }},
    };
    return all;
}

} // namespace

// The three data-driven tests run each command on a fresh WriteFixture, so commands cannot affect
// one another and one added to commands() is covered by all three. The remaining tests follow
// single scenarios.
class WriteCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // After each command the accounts' stored balances are the sums of their operations, and the
    // command did write something (a command that writes nothing would pass the first check alone).
    void storedBalancesAreTheSums_data() {
        QTest::addColumn<QString>("command");
        for (const auto& [name, run] : commands()) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void storedBalancesAreTheSums() {
        QFETCH(QString, command);
        WriteFixture f;
        setUp(command, f);
        const QString before = f.fingerprint();
        commands().at(command)(f);
        // A check that failed inside the command has already been recorded; going on would only
        // pile further failures on top of it.
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(f.fingerprint() != before, "the command wrote nothing");
        QCOMPARE(f.wrongBalances(), QStringList());
    }

    // What the committed transactions told names exactly the operations added, changed and removed and
    // the accounts whose stored balances moved.
    void changeSetNamesTheIds_data() { storedBalancesAreTheSums_data(); }
    void changeSetNamesTheIds() {
        QFETCH(QString, command);
        WriteFixture f;
        setUp(command, f);
        const auto rowsBefore = f.operationRows();
        const auto balancesBefore = f.accountBalances();
        // Listening starts after the setup and both snapshots, so what is told and what is
        // compared cover the same writes.
        Told told(f.db());
        commands().at(command)(f);
        if (QTest::currentTestFailed()) {
            return;
        }
        const auto rowsAfter = f.operationRows();
        // Filled by walking maps in ascending id, so these lists are already in the order sorted()
        // gives the told ones.
        QList<qint64> added, changed, removed;
        for (const auto& [id, row] : rowsAfter) {
            const auto was = rowsBefore.find(id);
            if (was == rowsBefore.end()) {
                added << id;
            } else if (was->second != row) {
                changed << id;
            }
        }
        for (const auto& [id, row] : rowsBefore) {
            if (!rowsAfter.count(id)) {
                removed << id;
            }
        }
        QList<qint64> moved;
        for (const auto& [id, figures] : f.accountBalances()) {
            const auto was = balancesBefore.find(id);
            // A new account is compared with 0 and 0, so one created with nothing on it does not
            // count as moved.
            const auto old = was == balancesBefore.end() ? std::pair<double, double>{0, 0} : was->second;
            if (std::abs(old.first - figures.first) > 1e-6 || std::abs(old.second - figures.second) > 1e-6) {
                moved << id;
            }
        }
        QVERIFY(told.times > 0);
        QCOMPARE(sorted(told.all.operationsAdded()), added);
        QCOMPARE(sorted(told.all.operationsChanged()), changed);
        QCOMPARE(sorted(told.all.operationsRemoved()), removed);
        // An account deleted has no balances to tell.
        QList<qint64> toldMoved;
        // The told ids are filtered but not sorted, so the comparison below also relies on
        // balancesChanged() giving them in ascending order.
        for (const qint64 id : told.all.balancesChanged()) {
            if (f.accountBalances().count(id)) {
                toldMoved << id;
            }
        }
        QCOMPARE(toldMoved, moved);
    }

    // A command that fails at its end, inside the caller's transaction, tells nothing and leaves the
    // database file as it was, byte for byte.
    void rolledBackTellsNothing_data() { storedBalancesAreTheSums_data(); }
    void rolledBackTellsNothing() {
        QFETCH(QString, command);
        WriteFixture f;
        setUp(command, f);
        const QByteArray before = f.fileBytes();
        // fileBytes() returns nothing when the file cannot be opened, and two empty results would
        // compare equal and prove nothing.
        QVERIFY(!before.isEmpty());
        Told told(f.db());
        try {
            // Declared inside the try, so it is unwound without a commit before the handler is
            // reached. The command's own transactions nest inside it, and what they committed must
            // go with it.
            Transaction tr(f.db());
            commands().at(command)(f);
            throw DbError(QStringLiteral("Échec provoqué."));
        } catch (const DbError&) {
        }
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(told.times, 0);
        QCOMPARE(f.db().transactionDepth(), 0);
        QVERIFY(f.fileBytes() == before);
    }

    // Nested transactions tell once, after the outermost commit, with what their released savepoints
    // recorded; a savepoint rolled back takes its changes out of the set.
    void nestedTransactionsTellOnce() {
        WriteFixture f;
        Told told(f.db());
        qint64 kept = -1, dropped = -1;
        {
            Transaction outer(f.db());
            // Inside the outer transaction account gets -10 and loses the 30, so its estimated
            // balance goes from 109.5 to 69.5. The inner block's 99 on savings and its removal of
            // the first operation must leave no trace in the rows, the balances or the change set.
            kept = f.book(f.account, -10, false);
            try {
                Transaction inner(f.db());
                dropped = f.book(f.savings, 99, true);
                f.ledger->removeOperation(f.first);
                throw DbError(QStringLiteral("Échec provoqué."));
            } catch (const DbError&) {
            }
            QVERIFY(f.ledger->amendOperation(*f.bank().bankOperation(kept)));
            f.ledger->removeOperation(f.second);
            QCOMPARE(told.times, 0);
            outer.commit();
        }
        QCOMPARE(told.times, 1);
        QCOMPARE(sorted(told.all.operationsAdded()), QList<qint64>{kept});
        QVERIFY(told.all.operationsChanged().isEmpty()); // changed after it was added: added
        QCOMPARE(sorted(told.all.operationsRemoved()), QList<qint64>{f.second});
        QVERIFY(!f.bank().bankOperation(dropped));
        QVERIFY(f.bank().bankOperation(f.first));
        // -10 booked, +30 removed: only the current account moved.
        QCOMPARE(told.all.balancesChanged(), QList<qint64>{f.account});
        QCOMPARE(f.wrongBalances(), QStringList());
    }

    // An operation deleted while the entry line held it is not written back: saving says so and
    // leaves the balances as they were, where moving them by its amount would leave them wrong.
    void savingAVanishedOperationFails() {
        WriteFixture f;
        f.session().setAccount(f.account);
        OperationEntry e(*f.ledger);
        QVERIFY(e.openExisting(f.second));
        // Removing the operation takes its 30 off the estimated balance, from 109.5 to 79.5. A
        // save that still applied the difference between 30 and 500 would add 470 for a row that
        // no longer exists.
        e.setCredit(500);
        QVERIFY(f.ledger->removeOperation(f.second));
        QVERIFY_THROWS_EXCEPTION(DbError, e.save());
        QVERIFY(!f.bank().bankOperation(f.second));
        QCOMPARE(f.wrongBalances(), QStringList());
    }

    // The ledger's id signals follow a commit once, and the current account's figures are read again
    // before they are sent.
    void ledgerSignalsInIds() {
        WriteFixture f;
        f.session().setAccount(f.account);
        f.ledger->RefreshBankAccount(f.account);
        QSignalSpy balances(f.ledger.get(), &Ledger::balancesChanged);
        QSignalSpy operations(f.ledger.get(), &Ledger::operationsChanged);
        double estimatedWhenTold = 0;
        // Reads the session while the signal is being sent, not after the booking returns. Figures
        // refreshed after the signal would leave the old 109.5 here instead of 105.
        connect(f.ledger.get(), &Ledger::balancesChanged, this,
                [&] { estimatedWhenTold = f.session().estimatedBalance(); });
        const qint64 id = f.book(f.account, -4.5, false);
        QCOMPARE(balances.count(), 1);
        QCOMPARE(balances.at(0).at(0).value<QList<qint64>>(), QList<qint64>{f.account});
        QCOMPARE(operations.count(), 1);
        QCOMPARE(estimatedWhenTold, 100 - 20.5 + 30 - 4.5);
        QVERIFY(operations.at(0).at(0).value<ChangeSet>().operationsAdded().contains(id));
    }
};

CARTOVANEL_TEST(WriteCommandsTest)
#include "WriteCommandsTest.moc"
