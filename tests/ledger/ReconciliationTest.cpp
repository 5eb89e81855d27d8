// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "data/Database.h"
#include "data/Journal.h"
#include "data/Session.h"
#include "ledger/Ledger.h"
#include "ledger/Reconciliation.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// Exercises the reconciliation of bank statements, from opening one to locking its operations, on
// a small account with known figures. The fixture gives each test an account opened at 1000 and
// four operations booked through the ledger, whose ids stay in ops in booking order so that a test
// can name them by index. A Reconciliation then works over that ledger and account, and the tests
// read back rows, stored balances and statement states. Progress lives in the database, so a new
// Reconciliation, or even a new core, finds a started statement where it was left.
struct Account {
    // Declared before the ledger, hence destroyed after it: the ledger is built on the bank and
    // dm1 of this fixture's core.
    Fixture f;
    qint64 folder = -1, account = -1;
    std::unique_ptr<Ledger> ledger;
    std::vector<qint64> ops;

    Account() {
        // Fixed after the last seeded operation (4 April) and one day before the statement date
        // that start() has to refuse.
        f.clock->set(QDateTime(QDate(2026, 4, 10), QTime(9, 0)));
        folder = f.addFolder(QStringLiteral("Dossier"));
        ledger = std::make_unique<Ledger>(*f.core->bank, f.core->dm1.get());
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        r.BeginDate = QDate(2026, 1, 1);
        account = ledger->createBankAccount(r, false, 1000);
        const struct {
            int day;
            const char* title;
            double amount;
        } seeds[] = {{2, "Loyer mars", -700}, {5, "Salaire", 2100.5}, {20, "Courses", -89.9}, {35, "Loyer avril", -700}};
        for (const auto& s : seeds) {
            BankOperationRow o;
            o.Id_File = folder;
            o.Id_Bank = account;
            o.Title = QString::fromUtf8(s.title);
            o.Amount = s.amount;
            // The day counts from 1 March and may run past the month: 2 gives 2 March, 35 gives 1
            // March plus 34 days, 4 April.
            o.OperationDate = QDate(2026, 3, 1).addDays(s.day - 1);
            ops.push_back(ledger->InsertBankOperation(o));
        }
    }
    double stored(const char* column) const {
        // A column name cannot be a bound value, so it is put into the text of the query; callers
        // pass literals. The account id is bound.
        return f.db().value(QStringLiteral("SELECT %1 FROM BANKACCOUNT WHERE Id=?").arg(QLatin1String(column)), {account})
            .toDouble();
    }
};

} // namespace

class ReconciliationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A first statement opens on the opening balance; ticking points each operation and moves the
    // difference; it ends at 0,00 only, and the operations then belong to it.
    void statementReconciled() {
        Account a;
        Reconciliation r(*a.ledger, a.account);
        QVERIFY(!r.current());
        BankStatement s = r.proposal();
        QCOMPARE(s.Number, 1);
        QVERIFY(sameMoney(s.OpeningBalance, 1000));
        s.StatementDate = QDate(2026, 3, 31);
        // 1000 - 700 + 2100.5 - 89.9: the first three operations together account for the whole
        // statement.
        s.ClosingBalance = 2310.6;
        BankStatement future = s;
        future.StatementDate = QDate(2026, 4, 11);
        // The refusal must leave no statement open, since start() is called again just after with
        // a valid date.
        QVERIFY_THROWS_EXCEPTION(DbError, r.start(future));
        r.start(s);
        // The fourth operation is after the statement's date.
        std::vector<qint64> offered;
        for (const BankOperationRow& o : r.candidates()) {
            offered.push_back(o.Id);
        }
        QCOMPARE(offered, (std::vector<qint64>{a.ops[0], a.ops[1], a.ops[2]}));
        // The difference is the closing balance less what is reached so far; with nothing ticked
        // that is 2310.6 - 1000.
        QVERIFY(sameMoney(r.difference(), 1310.6));
        r.tick(a.ops[0], true);
        r.tick(a.ops[1], true);
        // The opening balance and two ticks reach 2400.5, and 2310.6 - 2400.5 = -89.9, exactly the
        // operation still to tick.
        QVERIFY(sameMoney(r.difference(), -89.9));
        QVERIFY(a.f.bank().bankOperation(a.ops[0])->Checked);
        QVERIFY(sameMoney(a.stored("RealBalance"), 1000 - 700 + 2100.5));
        // False means that no adjustment may be booked, so a remaining difference makes finish()
        // throw and the statement stays open for the ticks below.
        QVERIFY_THROWS_EXCEPTION(DbError, r.finish(false));
        r.tick(a.ops[1], false);
        QVERIFY(!a.f.bank().bankOperation(a.ops[1])->Checked);
        r.tick(a.ops[1], true);
        r.tick(a.ops[2], true);
        QVERIFY(r.balanced());
        r.finish(false);
        QVERIFY(!r.current());

        const std::vector<BankStatement> all = statementsOf(*a.ledger, a.account);
        QCOMPARE(all.size(), size_t(1));
        QCOMPARE(all[0].State, int(BankStatement::Reconciled));
        QCOMPARE(all[0].count, 4); // the three ticked and the opening balance
        // The next statement starts from this one's closing balance and number.
        const BankStatement next = Reconciliation(*a.ledger, a.account).proposal();
        QCOMPARE(next.Number, 2);
        QVERIFY(sameMoney(next.OpeningBalance, 2310.6));
    }

    // A statement stopped half-way is taken up again by another program run; one ended with a
    // difference books the adjustment, ticked.
    void resumedThenAdjusted() {
        Account a;
        {
            // Scoped so that this object is gone before the ledger it refers to is reset below.
            Reconciliation r(*a.ledger, a.account);
            BankStatement s = r.proposal();
            s.StatementDate = QDate(2026, 3, 31);
            s.ClosingBalance = 400;
            r.start(s);
            r.tick(a.ops[0], true);
        }
        const QString root = a.f.root();
        // The ledger goes before the core it was built on, and the old core before a new one opens
        // the same root. The new core then needs its folder set again.
        a.ledger.reset();
        a.f.core.reset();
        a.f.core = std::make_unique<Core>(AppPaths::at(root));
        a.f.core->openAll();
        a.f.core->session.setFolder(a.folder, QStringLiteral("Dossier"));
        a.ledger = std::make_unique<Ledger>(*a.f.core->bank, a.f.core->dm1.get());
        Reconciliation r(*a.ledger, a.account);
        // True without any start(): the constructor finds the open statement in the database.
        QVERIFY(r.current());
        QVERIFY(r.isTicked(a.ops[0]));
        // The opening 1000 less the ticked rent of 700 gives 300, which leaves 100 to reach the
        // stated 400.
        QVERIFY(sameMoney(r.computedClosing(), 300));
        QVERIFY(sameMoney(r.difference(), 100));
        r.finish(true);
        const std::vector<BankOperationRow> in = operationsOfStatement(*a.ledger, statementsOf(*a.ledger, a.account)[0].Id);
        QCOMPARE(in.back().Title, QStringLiteral("Ajustement de rapprochement"));
        QVERIFY(sameMoney(in.back().Amount, 100));
        QVERIFY(in.back().Checked);
        QVERIFY(sameMoney(a.stored("RealBalance"), 400));
    }

    // A reconciled operation is locked: its amount, date, check or existence change only when the
    // question is answered Yes, and the statement is then to be checked again; its title changes
    // freely; without anyone to ask, the change is refused.
    void reconciledOperationLocked_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("doing");
        QTest::newRow("amount") << 0 << QStringLiteral("la modifier");
        QTest::newRow("date") << 1 << QStringLiteral("la modifier");
        QTest::newRow("unchecked") << 2 << QStringLiteral("la dépointer");
        QTest::newRow("deleted") << 3 << QStringLiteral("la supprimer");
    }
    void reconciledOperationLocked() {
        QFETCH(int, change);
        QFETCH(QString, doing);
        Account a;
        {
            Reconciliation r(*a.ledger, a.account);
            BankStatement s = r.proposal();
            s.Number = 12;
            s.StatementDate = QDate(2026, 3, 31);
            // 1000 - 700: the rent alone balances the statement, so it can be finished without an
            // adjustment.
            s.ClosingBalance = 300;
            r.start(s);
            r.tick(a.ops[0], true);
            r.finish(false);
        }
        // Reads the row again at each call, so the refused, cancelled and accepted runs start from
        // what is stored at that moment.
        const auto command = [&] {
            BankOperationRow o = *a.f.bank().bankOperation(a.ops[0]);
            switch (change) {
            case 0: o.Amount = -650; a.ledger->amendOperation(o); break;
            case 1: o.OperationDate = QDate(2026, 2, 28); a.ledger->amendOperation(o); break;
            case 2: a.ledger->ToggleCheck(o.Id); break;
            default: a.ledger->removeOperation(o.Id);
            }
        };
        const auto state = [&] { return statementsOf(*a.ledger, a.account)[0].State; };
        const qint64 steps = a.f.db().scalar(QStringLiteral("SELECT count(*) FROM JOURNAL"));

        // No hook is set yet, so there is nobody to ask.
        QVERIFY_THROWS_EXCEPTION(DbError, command());
        QStringList asked;
        bool answer = false;
        // The answer is captured by reference: setting it to true further down changes what this
        // same hook replies.
        a.ledger->setReconciledEditHook([&](const QString& q) {
            asked << q;
            return answer;
        });
        QVERIFY_THROWS_EXCEPTION(Cancellation, command());
        QCOMPARE(asked, QStringList{QStringLiteral("Cette opération fait partie du relevé n° 12 du 31/03/2026 : %1 "
                                                   "fausse ce relevé. Continuer ?")
                                        .arg(doing)});
        // Neither the refused nor the cancelled attempt may leave a journal entry, or a later undo
        // would meet a step that changed nothing.
        QCOMPARE(a.f.db().scalar(QStringLiteral("SELECT count(*) FROM JOURNAL")), steps);
        QCOMPARE(state(), int(BankStatement::Reconciled));
        QVERIFY(sameMoney(a.stored("RealBalance"), 300));

        answer = true;
        command();
        QCOMPARE(state(), int(BankStatement::ToCheck));
        // Undone, the change takes the statement's state back with it.
        Journal::undo(a.f.db(), a.folder);
        QCOMPARE(state(), int(BankStatement::Reconciled));
        QVERIFY(sameMoney(a.stored("RealBalance"), 300));

        // The list still holds the accepted question. The hook goes on answering Yes, so a
        // needless question about the title would show here and not as an exception.
        asked.clear();
        BankOperationRow o = *a.f.bank().bankOperation(a.ops[0]);
        o.Title = QStringLiteral("Loyer de mars");
        a.ledger->amendOperation(o);
        QVERIFY(asked.isEmpty());
        QCOMPARE(state(), int(BankStatement::Reconciled));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
CARTOVANEL_TEST(ReconciliationTest)
#include "ReconciliationTest.moc"
