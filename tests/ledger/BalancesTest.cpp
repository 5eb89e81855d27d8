// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BalanceFixture.h"
#include "data/Format.h"
#include "data/Money.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ledger/Transfer.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

// Checks that an account's real balance, which counts checked operations only, and its estimated
// balance, which counts all of them, agree wherever they are kept: the stored row, the session,
// the ledger's account list and a recomputation from the operations. Each test builds its own
// BalanceFixture, so no state passes from one to the next. Some tests call the balance update
// directly with signed amounts, while others go through the booking, entry and transfer commands.
// The last two use signal spies and look at a command as a whole: a refused one must leave no
// trace, and a committed one must announce itself once.
class BalancesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The update works from the stored balances of every account, the current one included; only checked
    // amounts reach the real balance, and memory follows the row.
    void incrementalUpdate() {
        BalanceFixture f;
        const qint64 current = f.account(QStringLiteral("Courant"), 200, 300);
        const qint64 other = f.account(QStringLiteral("Livret"), 1000, 1000);
        f.makeCurrent(current);

        // The amount is a signed change, not a new balance: the estimate goes from 300 to 250 and
        // the real balance stays at 200.
        f.ledger->CalculBankBalance(current, false, -50); // an unchecked debit of 50
        QCOMPARE(f.stored(current), std::make_pair(200.0, 250.0));
        QCOMPARE(f.session().realBalance(), 200.0);
        QCOMPARE(f.session().estimatedBalance(), 250.0);
        // 250 less 200 is what remains unchecked, shown without a sign.
        QCOMPARE(Format::money(f.session().estimatedBalance() - f.session().realBalance(), f.ledger->currencySymbol()), QStringLiteral("50,00 €"));

        // Checking it: removed unchecked, added checked; the estimate does not move.
        f.ledger->CalculBankBalance(current, false, 50);
        // The pair of calls takes the estimate from 250 to 300 and back to 250, while only the
        // second reaches the real balance: 200 - 50 = 150.
        f.ledger->CalculBankBalance(current, true, -50);
        QCOMPARE(f.stored(current), std::make_pair(150.0, 250.0));
        QCOMPARE(Format::money(f.session().realBalance(), f.ledger->currencySymbol()), QStringLiteral("150,00 €"));
        QCOMPARE(Format::money(f.session().estimatedBalance(), f.ledger->currencySymbol()), QStringLiteral("250,00 €"));
        QCOMPARE(f.ledger->accounts().front().RealBalance, 150.0); // the list follows

        // Another account: from its row, and the current balances stay.
        f.ledger->CalculBankBalance(other, true, -40);
        // A checked amount moves both figures: 1000 - 40 = 960.
        QCOMPARE(f.stored(other), std::make_pair(960.0, 960.0));
        QCOMPARE(f.session().realBalance(), 150.0);
        QCOMPARE(f.ledger->accounts()[1].RealBalance, 960.0);
        // Updating the other account must not move the selection to it.
        QCOMPARE(f.ledger->selectedAccountRow(), 0);
    }

    // The stored balances, not a sum over the table, are the base: nothing reads the operations.
    void updateIsIncremental() {
        BalanceFixture f;
        const qint64 id = f.account(QStringLiteral("Courant"), 10, 10);
        f.operation(id, 500, true); // not reflected in the stored balances
        f.makeCurrent(id);
        f.ledger->CalculBankBalance(id, true, 5);
        // 10 + 5 = 15 for both figures; a result drawn from the table would include the 500.
        QCOMPARE(f.stored(id), std::make_pair(15.0, 15.0));
    }

    // An update for an account that does not exist writes nothing and redraws nothing.
    void missingAccount() {
        BalanceFixture f;
        const qint64 id = f.account(QStringLiteral("Courant"), 10, 20);
        f.makeCurrent(id);
        // The spies are attached after makeCurrent, so signals from that setup are not counted.
        QSignalSpy shown(f.ledger.get(), &Ledger::balancesShown);
        QSignalSpy list(f.ledger.get(), &Ledger::accountListChanged);
        // The table holds a single account, so this id cannot exist.
        f.ledger->CalculBankBalance(id + 100, true, 99);
        QCOMPARE(shown.count(), 0);
        QCOMPARE(list.count(), 0);
        QCOMPARE(f.stored(id), std::make_pair(10.0, 20.0));
        QCOMPARE(f.count("BANKACCOUNT"), qint64(1));
        QCOMPARE(Format::money(f.session().realBalance(), f.ledger->currencySymbol()), QStringLiteral("10,00 €"));
    }

    // A million amounts recomputed stay on the cent of SQL's own sum of the same rows, and of the exact
    // sum of their cents: a sum of doubles drifts with the rows' count, a sum of cents does not.
    void millionAmountsSumToTheCent() {
        BalanceFixture f;
        const qint64 id = f.account(QStringLiteral("Courant"));
        const qint64 other = f.account(QStringLiteral("Livret"));
        // Amounts of every size and both signs, from a few cents to 9 999 999,99, a third checked.
        f.db().execute(
            QStringLiteral(
                "WITH RECURSIVE n(x) AS (SELECT CAST(1 AS BIGINT) UNION ALL SELECT x+1 FROM n WHERE x<1000000) "
                "INSERT INTO BANKOPERATION(Id_File, Id_Bank, Title, OperationDate, Amount, Checked) "
                "SELECT ?, ?, 'Op', '2024-03-15', "
                "CASE x%4 WHEN 0 THEN -(x*7919%100000)/100.0 WHEN 1 THEN (x*104729%1000000000)/100.0 "
                "WHEN 2 THEN -(x*1299709%1000000000)/100.0 ELSE (x%997)/100.0 END, x%3=0 FROM n"),
            {f.folder, id});
        f.operation(other, 1.01, true); // another account's row counts in neither sum
        // Confirms the generator produced every row before the sums are trusted to mean anything.
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION"), QStringLiteral("Id_Bank=?"), {id}),
                 qint64(1000000));
        const auto [real, estimated] = f.ledger->recomputeBalances(id);
        // Runs the same comparison twice: the real balance against the checked rows, then the
        // estimate against all of them.
        for (const auto& [sum, condition] :
             {std::pair{real, QStringLiteral(" AND Checked")}, std::pair{estimated, QString()}}) {
            const QString where = QStringLiteral(" FROM BANKOPERATION WHERE Id_Bank=?") + condition;
            // Each row is rounded to whole cents before it is added, so this sum is done in
            // integers and does not depend on the order of the rows.
            const qint64 exact =
                f.db().scalar(QStringLiteral("SELECT SUM(CAST(ROUND(Amount*100) AS INTEGER))") + where, {id});
            const double sqlSum = f.db().value(QStringLiteral("SELECT SUM(Amount)") + where, {id}).toDouble();
            QCOMPARE(toCents(sum), exact);
            // Compared as cents because SQL adds doubles here, and their last digits may differ.
            QCOMPARE(toCents(sum), toCents(sqlSum));
            QCOMPARE(sum, fromCents(exact)); // the figure itself is the cent's, not a neighbour of it
        }
    }

    // After any sequence of the booking commands the stored balances are the recomputed ones.
    void storedEqualsRecomputed() {
        BalanceFixture f;
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        // No makeCurrent follows, so createBankAccount itself has to leave this account current;
        // the session comparison in check depends on it. The second account is inserted as a bare
        // row and stays in the background.
        const qint64 id = f.ledger->createBankAccount(r, false);
        const qint64 other = f.account(QStringLiteral("Livret"));
        // Takes a signed amount and returns the new operation's id, which the later toggles and
        // deletions need. The checked date is set only for a checked operation.
        auto book = [&](qint64 account, double amount, bool checked) {
            const QDate d(2024, 3, 15);
            BankOperationRow o;
            o.Id_File = f.folder;
            o.Id_Bank = account;
            o.Checked = checked;
            o.Amount = amount;
            o.OperationType = QStringLiteral("CB");
            o.Title = QStringLiteral("Achat");
            o.CheckedDate = checked ? d : QDate();
            o.OperationDate = d;
            return f.ledger->InsertBankOperation(o);
        };
        // Compares both accounts after every step, so a command that books on the wrong account is
        // caught too. The step name goes into the message because this code serves every call.
        auto check = [&](const char* step) {
            for (const qint64 a : {id, other}) {
                const auto stored = f.stored(a);
                const auto recomputed = f.ledger->recomputeBalances(a);
                // Half a cent of tolerance ignores rounding noise in the doubles but not a wrong
                // cent.
                if (qAbs(stored.first - recomputed.first) > 0.005 ||
                    qAbs(stored.second - recomputed.second) > 0.005) {
                    QFAIL(qPrintable(QStringLiteral("%1: stored %2/%3, recomputed %4/%5")
                                         .arg(QLatin1String(step))
                                         .arg(stored.first)
                                         .arg(stored.second)
                                         .arg(recomputed.first)
                                         .arg(recomputed.second)));
                }
            }
            QCOMPARE(f.session().realBalance(), f.stored(id).first);
            QCOMPARE(f.session().estimatedBalance(), f.stored(id).second);
        };
        const qint64 a = book(id, -50, false);
        check("unchecked debit");
        QCOMPARE(f.stored(id), std::make_pair(0.0, -50.0));
        // With the debit of 50 still unchecked, the real balance becomes 1200.40 and the estimate
        // 1150.40.
        const qint64 b = book(id, 1200.4, true);
        check("checked credit");
        book(other, -75, true);
        check("other account");
        // Checking the debit brings the real balance down to 1150.40, level with the estimate.
        f.ledger->ToggleCheck(a);
        check("checked");
        // Unchecking the credit takes 1200.40 off the real balance, leaving -50, and the estimate
        // stays at 1150.40.
        f.ledger->ToggleCheck(b);
        check("unchecked");
        // Removing a checked debit gives 50 back to both figures: real 0, estimated 1200.40.
        f.ledger->DeleteOperation(a); // a checked debit
        check("deleted");
        QCOMPARE(f.count("BANKOPERATION", "Id=?", {a}), qint64(0));
        // An unchecked operation leaves only the estimate to correct, which returns to 0.
        f.ledger->DeleteOperation(b);
        check("deleted unchecked");
        QCOMPARE(f.stored(id), std::make_pair(0.0, 0.0));
    }

    // A command refused by the database at its last write (a temporary trigger, as a full disk or a lock
    // would) leaves the rows, the figures in memory and the screen exactly as they were: nothing is
    // signalled, so nothing has to be put back.
    void failedCommandTellsNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("trigger"); // what the database refuses
        QTest::newRow("new operation") << "insert" << "AFTER INSERT ON main.BANKOPERATION";
        QTest::newRow("entry saved over an existing one") << "edit" << "BEFORE UPDATE ON main.BANKOPERATION";
        // Only an update that names the CheckNumber column is refused, so the insertion of the
        // cheque's own row is not what fails.
        QTest::newRow("new cheque advancing the counter")
            << "cheque" << "BEFORE UPDATE OF CheckNumber ON main.BANKACCOUNT";
        QTest::newRow("check ticked") << "toggle" << "BEFORE UPDATE ON main.BANKOPERATION";
        QTest::newRow("operation deleted") << "delete" << "BEFORE DELETE ON main.BANKOPERATION";
        // The debit row is let through and only the positive side is refused, so a debit already
        // written has to be undone.
        QTest::newRow("transfer, its credit refused")
            << "transfer" << "BEFORE INSERT ON main.BANKOPERATION WHEN NEW.Amount > 0";
        // The refusal is on the operations table, so the exception expected below requires that
        // creating an account also writes an operation.
        QTest::newRow("new account") << "account" << "AFTER INSERT ON main.BANKOPERATION";
    }
    void failedCommandTellsNothing() {
        QFETCH(QString, command);
        QFETCH(QString, trigger);
        // The refusal relies on RAISE in a temporary trigger, which is SQLite's own syntax.
        SQLITE_ONLY("la commande refusée vient d'un déclencheur temporaire RAISE");
        BalanceFixture f;
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Livret");
        const qint64 other = f.ledger->createBankAccount(r, false);
        r.Title = QStringLiteral("Courant");
        // The cheque case enters this same number as its reference, which is what makes the
        // counter advance.
        r.CheckNumber = QStringLiteral("0000012");
        const qint64 current = f.ledger->createBankAccount(r, false);
        OperationEntry entry(*f.ledger);
        entry.openNew();
        entry.setTitle(QStringLiteral("Courses"));
        entry.setDebit(40);
        const qint64 op = entry.save();
        // Checked, so that the toggle and the deletion would each have to move the real balance.
        f.ledger->ToggleCheck(op);
        QCOMPARE(f.stored(current), std::make_pair(-40.0, -40.0));

        // Flattens the session, the ledger's current account and its account list into strings, so
        // one comparison covers every copy of the figures held in memory.
        auto memory = [&] {
            QStringList m;
            m << QString::number(f.session().accountId()) << QString::number(f.session().realBalance())
              << QString::number(f.session().estimatedBalance()) << Format::money(f.session().realBalance(), f.ledger->currencySymbol())
              << Format::money(f.session().estimatedBalance(), f.ledger->currencySymbol()) << f.ledger->currentAccount()->CheckNumber
              << QString::number(f.ledger->currentAccount()->RealBalance)
              << QString::number(f.ledger->currentAccount()->EstimatedBalance);
            for (const AccountLine& l : f.ledger->accounts()) {
                m << QStringLiteral("%1:%2/%3").arg(l.Id).arg(l.RealBalance).arg(l.EstimatedBalance);
            }
            return m;
        };
        // Does the same for the database: one line of text with the balances and cheque number of
        // each account and the amount and state of each operation.
        auto storedText = [&] {
            QSqlQuery q = f.db().exec(QStringLiteral(
                "SELECT (SELECT group_concat(Id || ':' || RealBalance || '/' || EstimatedBalance || '/' || "
                "CheckNumber, ' ') FROM BANKACCOUNT), (SELECT group_concat(Id || ':' || Amount || '/' || "
                "Checked, ' ') FROM BANKOPERATION)"));
            q.next();
            return q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        };
        // Snapshots and spies come after the setup and before the trigger, so whatever differs
        // later was caused by the refused command.
        const QStringList memoryBefore = memory();
        const QString storedBefore = storedText();
        QSignalSpy balances(&f.session(), &Session::balancesChanged);
        QSignalSpy shown(f.ledger.get(), &Ledger::balancesShown);
        QSignalSpy list(f.ledger.get(), &Ledger::accountListChanged);
        QSignalSpy header(f.ledger.get(), &Ledger::accountHeaderChanged);
        // ABORT undoes only the failing statement and leaves the transaction open, so earlier
        // writes of the same command disappear only if the command rolls back.
        f.db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse ") + trigger +
                       QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'écriture refusée'); END"));

        if (command == QLatin1String("insert")) {
            BankOperationRow o = f.bank().newBankOperation();
            o.Amount = 15;
            QVERIFY_THROWS_EXCEPTION(DbError, f.ledger->InsertBankOperation(o));
        } else if (command == QLatin1String("edit")) {
            // Opening the entry happens after the snapshots, so it too must leave the figures
            // unchanged and signal nothing.
            QVERIFY(entry.openExisting(op));
            entry.setDebit(75);
            QVERIFY_THROWS_EXCEPTION(DbError, entry.save());
        } else if (command == QLatin1String("cheque")) {
            entry.openNew();
            entry.setType(QStringLiteral("Chèque"));
            entry.setReference(QStringLiteral("0000012"));
            entry.setTitle(QStringLiteral("Garage"));
            entry.setDebit(120);
            QVERIFY_THROWS_EXCEPTION(DbError, entry.save());
        } else if (command == QLatin1String("toggle")) {
            QVERIFY_THROWS_EXCEPTION(DbError, f.ledger->ToggleCheck(op));
        } else if (command == QLatin1String("delete")) {
            QVERIFY_THROWS_EXCEPTION(DbError, f.ledger->DeleteOperation(op));
        } else if (command == QLatin1String("transfer")) {
            // Both sides carry a positive 300; the sign comes from the side's role, and the
            // trigger then refuses the row above zero.
            TransferSide debit{current, QDate(2024, 5, 2), QStringLiteral("Épargne"), {}, {}, 300};
            TransferSide credit{other, QDate(2024, 5, 2), QStringLiteral("Épargne"), {}, {}, 300};
            QVERIFY_THROWS_EXCEPTION(DbError, TransferA2A(*f.ledger, debit, credit));
        } else {
            r.Title = QStringLiteral("Refusé");
            QVERIFY_THROWS_EXCEPTION(DbError, f.ledger->createBankAccount(r, false));
        }

        // Rows first, then memory, then signals: a failure shows which layer kept something of the
        // refused command.
        QCOMPARE(storedText(), storedBefore);
        QCOMPARE(memory(), memoryBefore);
        QCOMPARE(balances.count(), 0);
        QCOMPARE(shown.count(), 0);
        QCOMPARE(list.count(), 0);
        QCOMPARE(header.count(), 0);
    }

    // A command that moves several figures tells them once, after its commit, with the committed values.
    void committedCommandTellsOnce() {
        BalanceFixture f;
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Livret");
        const qint64 other = f.ledger->createBankAccount(r, false);
        r.Title = QStringLiteral("Courant");
        const qint64 current = f.ledger->createBankAccount(r, false);
        // Attached once both accounts exist, so only the transfer's signals are counted.
        QSignalSpy balances(&f.session(), &Session::balancesChanged);
        QSignalSpy list(f.ledger.get(), &Ledger::accountListChanged);
        // Starts at a value other than the expected 0, so the last check also proves that the slot
        // ran.
        double seenInside = 1;
        // What a slot reads while the signal is emitted is already committed.
        connect(&f.session(), &Session::balancesChanged, this,
                [&] { seenInside = f.db().transactionDepth(); });
        TransferSide debit{current, QDate(2024, 5, 2), QStringLiteral("Épargne"), {}, {}, 300};
        TransferSide credit{other, QDate(2024, 5, 2), QStringLiteral("Épargne"), {}, {}, 300};
        const TransferIds ids = TransferA2A(*f.ledger, debit, credit);
        // The sign condition is part of the query, so this verifies both the account and the
        // direction of the debit.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT Id_Bank FROM BANKOPERATION WHERE Id=? AND Amount<0"), {ids.debit}),
                 current);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT Id_Bank FROM BANKOPERATION WHERE Id=? AND Amount>0"), {ids.credit}),
                 other);
        // The transfer changes two accounts, but the session follows only the current one and must
        // hear of it once.
        QCOMPARE(balances.count(), 1);
        // The signal's first argument is already the final figure, 0 - 300.
        QCOMPARE(balances.front().at(0).toDouble(), -300.0);
        QCOMPARE(list.count(), 1);
        // A depth of 0 means no transaction was open when the slot ran.
        QCOMPARE(seenInside, 0.0);
        for (const AccountLine& l : f.ledger->accounts()) {
            // The list must show both sides of the transfer: -300 on the current account and 300
            // on the other.
            QCOMPARE(l.RealBalance, l.Id == current ? -300.0 : 300.0);
        }
        QCOMPARE(f.ledger->currentAccount()->RealBalance, -300.0);
    }
};

CARTOVANEL_TEST(BalancesTest)
#include "BalancesTest.moc"
