// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "automatic/Automatic.h"
#include "automatic/Schedule.h"
#include "categories/Budget.h"
#include "categories/CategoryTree.h"
#include "data/Database.h"
#include "data/Journal.h"
#include "data/Session.h"
#include "exchange/Exchange.h"
#include "folders/Folders.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ledger/Transfer.h"
#include "support/Fixture.h"
#include "support/RandomCommands.h"
#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <cmath>
#include <map>

namespace {

// Every row of every table but the journal's, as text, table by table in id order.
std::map<QString, QStringList> snapshot(Database& db) {
    // A std::map keeps the tables in name order whatever order sqlite_master lists them in. The
    // journal is left out because each undo or redo changes it, which would make two snapshots
    // differ when the data agrees.
    std::map<QString, QStringList> out;
    QStringList tables;
    {
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' AND name<>'JOURNAL'"));
        while (q.next()) {
            tables << q.value(0).toString();
        }
    }
    for (const QString& t : tables) {
        // Created even when the table has no rows, so an emptied table shows as an empty list and
        // not as a missing one.
        QStringList& rows = out[t];
        // A table name cannot be a bound parameter, so it is put into the text. Without ORDER BY
        // SQLite promises no order, and equal tables could then look different.
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // NULL gets a word of its own so that it differs from an empty text. 17
                // significant digits are enough to tell any two doubles apart: 0.1 is written
                // 0.10000000000000001. Bytes are written in hex.
                fields << (v.isNull()                                ? QStringLiteral("NULL")
                           : v.typeId() == QMetaType::Double         ? QString::number(v.toDouble(), 'g', 17)
                           : v.typeId() == QMetaType::QByteArray     ? QString::fromLatin1(v.toByteArray().toHex())
                                                                     : v.toString());
            }
            rows << fields.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Names the first table whose rows differ, with the first differing row.
QString difference(const std::map<QString, QStringList>& a, const std::map<QString, QStringList>& b) {
    // Goes through the tables of a: one missing from b is reported, one found only in b is not.
    for (const auto& [table, rows] : a) {
        const auto it = b.find(table);
        if (it == b.end()) {
            return table + QStringLiteral(" missing");
        }
        if (rows != it->second) {
            // Runs to the end of the longer list and puts "-" for the absent row, so a deleted
            // operation reads "BANKOPERATION: 7|... / -".
            for (qsizetype i = 0; i < std::max(rows.size(), it->second.size()); ++i) {
                const QString x = i < rows.size() ? rows[i] : QStringLiteral("-");
                const QString y = i < it->second.size() ? it->second[i] : QStringLiteral("-");
                if (x != y) {
                    return QStringLiteral("%1: %2 / %3").arg(table, x, y);
                }
            }
        }
    }
    // Empty when nothing differs, which lets the tests compare the result with QString() and see
    // the first differing row when they fail.
    return {};
}

BankOperationRow operation(qint64 folder, qint64 account, const QString& title, double amount) {
    BankOperationRow o;
    o.Id_File = folder;
    o.Id_Bank = account;
    o.Title = title;
    o.Amount = amount;
    o.OperationDate = QDate(2024, 3, 1);
    return o;
}

} // namespace

// The verb test and the random test compare snapshots taken before and after the commands: undo
// has to give the first and redo the second. Since a snapshot holds every column, ids and stored
// balances included, rows that merely look alike are not enough.
class JournalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each ledger verb is one step named after what it did; undo puts the rows and the stored balances
    // back, tells them to the ledger, and redo does the command again.
    void verbsUndoneAndRedone_data() {
        // The numbers are those of the switch in the test, where 4 is taken by default; a new verb
        // needs a row here and a case there.
        QTest::addColumn<int>("verb");
        QTest::addColumn<QString>("caption");
        QTest::newRow("booking") << 0 << QStringLiteral("saisie de « Loyer avril »");
        QTest::newRow("edit") << 1 << QStringLiteral("modification de « Loyer mars »");
        QTest::newRow("deletion") << 2 << QStringLiteral("suppression de « Loyer mars »");
        QTest::newRow("check") << 3 << QStringLiteral("pointage de « Loyer mars »");
        QTest::newRow("transfer") << 4 << QStringLiteral("virement de compte à compte");
    }
    void verbsUndoneAndRedone() {
        QFETCH(int, verb);
        QFETCH(QString, caption);
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Dossier"));
        Ledger ledger(*f.core->bank, f.core->dm1.get());
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        const qint64 account = ledger.createBankAccount(r, false, 100);
        r.Title = QStringLiteral("Livret");
        const qint64 savings = ledger.createBankAccount(r, false, 0);
        f.session().setAccount(account);
        ledger.RefreshOperationList(f.session().accountId(), -1, true);
        // Booked before the first snapshot so that the edit, the deletion and the tick have a row
        // to work on, and so that one undo must leave it in place.
        const qint64 rent = ledger.InsertBankOperation(operation(folder, account, QStringLiteral("Loyer mars"), -700));
        const auto before = snapshot(f.db());

        switch (verb) {
        case 0: ledger.InsertBankOperation(operation(folder, account, QStringLiteral("Loyer avril"), -700)); break;
        case 1: {
            // Amount and tick change in one amend, so a single undo has to put both back.
            BankOperationRow o = *f.bank().bankOperation(rent);
            o.Amount = -750;
            o.Checked = true;
            ledger.amendOperation(o);
            break;
        }
        case 2: ledger.DeleteOperation(rent); break;
        case 3: ledger.ToggleCheck(rent); break;
        default:
            // A transfer writes to two accounts, yet it must form one step: the single undo below
            // has to clear both sides.
            TransferA2A(ledger, {account, QDate(2024, 3, 2), QStringLiteral("Épargne"), {}, {}, 50},
                        {savings, QDate(2024, 3, 2), QStringLiteral("Épargne"), {}, {}, 50});
        }
        const auto after = snapshot(f.db());
        QVERIFY(before != after);
        QCOMPARE(Journal::nextUndo(f.db(), folder)->caption, caption);
        // The menu text is the caption after a prefix whose & marks the shortcut letter in Qt:
        // "&Annuler : virement de compte à compte".
        QCOMPARE(Journal::undoCaption(Journal::nextUndo(f.db(), folder)), QStringLiteral("&Annuler : ") + caption);

        std::vector<ChangeSet> told;
        // Added after the verb has run, so told holds only what undo and redo announce. Its
        // address is the key for removal, which has to happen before told goes out of scope
        // because the lambda writes to it.
        f.db().addChangeListener(&told, [&](const ChangeSet& c) { told.push_back(c); });
        const JournalStep undone = Journal::undo(f.db(), folder);
        QCOMPARE(undone.caption, caption);
        QCOMPARE(difference(before, snapshot(f.db())), QString());
        QCOMPARE(told.size(), size_t(1));
        QVERIFY(told[0].operationsTouched());
        QCOMPARE(Journal::redoCaption(Journal::nextRedo(f.db(), folder)), QStringLiteral("&Rétablir : ") + caption);
        // The ledger's figures follow what undo wrote back.
        QVERIFY(sameMoney(f.session().realBalance() + f.session().estimatedBalance(),
                          f.bank().bankAccount(account)->RealBalance + f.bank().bankAccount(account)->EstimatedBalance));

        Journal::redo(f.db(), folder);
        QCOMPARE(difference(after, snapshot(f.db())), QString());
        QVERIFY(!Journal::nextRedo(f.db(), folder));
        QCOMPARE(Journal::nextUndo(f.db(), folder)->caption, caption);
        f.db().removeChangeListener(&told);
    }

    // The journal is in the file: a step done before a restart is undone after it; a new command after
    // an undo drops what could have been redone; each folder keeps its last steps only.
    void journalKeptInTheFile() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Dossier"));
        qint64 account = -1;
        {
            // Confined to this block because the ledger is built on modules that go away when the
            // core is replaced below.
            Ledger ledger(*f.core->bank, f.core->dm1.get());
            BankAccountRow r = f.bank().newBankAccount();
            r.Title = QStringLiteral("Courant");
            account = ledger.createBankAccount(r, false, 0);
            ledger.InsertBankOperation(operation(folder, account, QStringLiteral("A"), -1));
            ledger.InsertBankOperation(operation(folder, account, QStringLiteral("B"), -2));
        }
        // The path is copied before the core goes. Closing one core and opening another on the
        // same folder stands for the restart, and db is taken only from the new core.
        const QString root = f.root();
        f.core.reset();
        f.core = std::make_unique<Core>(AppPaths::at(root));
        f.core->openAll();
        Database& db = f.core->db;
        QCOMPARE(Journal::undo(db, folder).caption, QStringLiteral("saisie de « B »"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Title='B'")), qint64(0));
        QVERIFY(sameMoney(f.core->bank->bankAccount(account)->EstimatedBalance, -1));
        QCOMPARE(Journal::nextRedo(db, folder)->caption, QStringLiteral("saisie de « B »"));

        Ledger ledger(*f.core->bank, f.core->dm1.get());
        ledger.InsertBankOperation(operation(folder, account, QStringLiteral("C"), -3));
        // Booking C dropped the redo of B; asking for it anyway throws and does not pass silently.
        QVERIFY(!Journal::nextRedo(db, folder));
        QVERIFY_THROWS_EXCEPTION(DbError, Journal::redo(db, folder));

        // After the booking of D only two steps remain, D and C, and history gives the newest
        // first.
        db.setJournalKept(2);
        ledger.InsertBankOperation(operation(folder, account, QStringLiteral("D"), -4));
        const std::vector<JournalStep> h = Journal::history(db, folder);
        QCOMPARE(h.size(), size_t(2));
        QCOMPARE(h[0].caption, QStringLiteral("saisie de « D »"));
        QCOMPARE(h[1].caption, QStringLiteral("saisie de « C »"));
        Journal::undo(db, folder);
        Journal::undo(db, folder);
        // Operation A is still in the table, but its step was dropped by the limit, so there is
        // nothing left to undo and A stays.
        QVERIFY_THROWS_EXCEPTION(DbError, Journal::undo(db, folder));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Title IN ('C','D')")), qint64(0));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Title='A'")), qint64(1));
    }

    // A command whose inner part was rolled back to its savepoint records only what stayed; a command
    // rolled back whole records nothing; undo refuses rows changed outside the journal since.
    void onlyCommittedRowsRecorded() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Dossier"));
        Ledger ledger(*f.core->bank, f.core->dm1.get());
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        const qint64 account = ledger.createBankAccount(r, false, 0);
        const qint64 steps = f.db().scalar(QStringLiteral("SELECT count(*) FROM JOURNAL"));
        {
            Transaction outer(f.db());
            ledger.InsertBankOperation(operation(folder, account, QStringLiteral("Gardée"), -1));
            {
                // Destroyed without a commit, which takes back only the booking made inside it;
                // "Gardée" stays in the outer transaction.
                Transaction inner(f.db());
                ledger.InsertBankOperation(operation(folder, account, QStringLiteral("Annulée"), -2));
            } // rolled back to its savepoint
            outer.commit();
        }
        {
            Transaction whole(f.db());
            ledger.InsertBankOperation(operation(folder, account, QStringLiteral("Perdue"), -3));
        }
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT count(*) FROM JOURNAL")), steps + 1);
        Journal::undo(f.db(), folder);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic<>-99"),
                               {account}),
                 qint64(0));
        QVERIFY(sameMoney(f.bank().bankAccount(account)->EstimatedBalance, 0));

        // Puts "Gardée" back, so that there is a step to undo once its row has been altered.
        Journal::redo(f.db(), folder);
        // A change the journal did not see (another program's) makes the step's images stale.
        f.db().connection().exec(QStringLiteral("UPDATE BANKOPERATION SET Amount=-9 WHERE Title='Gardée'"));
        QVERIFY_THROWS_EXCEPTION(DbError, Journal::undo(f.db(), folder));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Title='Gardée'")), qint64(1));
        QCOMPARE(f.db().transactionDepth(), 0);
    }

    // Commands of every kind, then every step undone: every table is back row by row where it began;
    // then every step redone: every table is where the commands left it.
    void randomCommandsUndoneAndRedone() {
        const int count = randomcommands::count(2000);
        QRandomGenerator rnd(randomcommands::seed());

        Fixture f;
        f.clock->set(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
        const qint64 folder = f.addFolder(QStringLiteral("Dossier"));
        // The limit lies above the number of commands: a step dropped from the journal could not
        // be undone, and the tables would not get back to the first snapshot.
        f.db().setJournalKept(count + 10);
        // Taken before the accounts below exist, so undo has to go back past their creation too.
        const auto before = snapshot(f.db());

        Ledger ledger(*f.core->bank, f.core->dm1.get());
        std::vector<qint64> accounts;
        const auto newAccount = [&](const QString& title) {
            BankAccountRow r = f.bank().newBankAccount();
            r.Title = title;
            // Gives whole cents from 0 to 500: a draw of 0.123456 becomes 6172.8, is rounded to
            // 6173 and opens the account at 61.73.
            accounts.push_back(ledger.createBankAccount(r, false, std::round(rnd.generateDouble() * 50000) / 100));
        };
        // These two stay in the list for the whole run, because an account is deleted only when
        // there are at least three and then from the end. Transfers count on both of them,
        // schedule entries on the first.
        newAccount(QStringLiteral("Compte courant"));
        newAccount(QStringLiteral("Livret A"));
        ledger.RefreshOperationList(f.session().accountId(), -1, true);
        CategoryTree expenses(f.bank(), CategoryType::Expense);
        Budget budget(f.bank());

        const randomcommands::Draw draw{rnd, ledger};
        const auto someOperation = [&] { return draw.someOperation(); };
        const auto amount = [&] { return draw.amount(); };
        const auto day = [&] { return draw.day(); };
        int kinds[14] = {};
        for (int step = 0; step < count; ++step) {
            // bounded(14) gives 0 to 13. Cases 0 and 1 share a body, so new operations are drawn
            // twice as often, and 13 falls to default.
            const int command = static_cast<int>(rnd.bounded(14));
            ++kinds[command];
            switch (command) {
            case 0:
            case 1: {
                OperationEntry e(ledger);
                e.openNew();
                randomcommands::saveNew(e, draw, step);
                break;
            }
            case 2: {
                const qint64 id = someOperation();
                OperationEntry e(ledger);
                // A negative id means that no operation was found, and openExisting can refuse one
                // too; in both cases the command writes nothing.
                if (id >= 0 && e.openExisting(id)) {
                    e.setSignedAmount(amount());
                    e.save();
                }
                break;
            }
            case 3:
                randomcommands::toggleSome(ledger, draw);
                break;
            case 4:
                randomcommands::deleteSome(ledger, draw);
                break;
            case 5:
                randomcommands::transfer(ledger, draw, accounts[0], accounts[1]);
                break;
            case 6: { // an account created, edited, moved or deleted
                const int what = static_cast<int>(rnd.bounded(4));
                if (what == 0 || accounts.size() < 3) {
                    newAccount(QStringLiteral("Compte %1").arg(step));
                } else if (what == 1) {
                    BankAccountRow a = *f.bank().bankAccount(accounts.back());
                    a.BankName = QStringLiteral("Banque %1").arg(step);
                    ledger.saveBankAccount(a, false);
                } else if (what == 2) {
                    ledger.MoveBankAccountToTop(accounts[rnd.bounded(static_cast<quint32>(accounts.size()))], true);
                } else {
                    ledger.DeleteBankAccount(accounts.back());
                    // Kept in line with the table, otherwise later commands could draw the id of a
                    // deleted account.
                    accounts.pop_back();
                }
                break;
            }
            case 7: { // categories added, renamed, moved, removed
                // Loaded again at each use, so that the node picked comes from the tree as it is
                // now stored.
                expenses.load();
                const std::vector<NodeRef> order = expenses.displayOrder();
                const int what = static_cast<int>(rnd.bounded(4));
                if (what == 0 || order.size() < 3) {
                    expenses.addCategory(QStringLiteral("Cat %1").arg(step));
                } else {
                    const NodeRef ref = order[rnd.bounded(static_cast<quint32>(order.size()))];
                    if (what == 1) {
                        expenses.rename(ref, QStringLiteral("Renommée %1").arg(step));
                    } else if (what == 2) {
                        expenses.addSubCategory(ref, QStringLiteral("Sous %1").arg(step));
                    } else if (expenses.canTransfer(ref)) {
                        expenses.transfer(ref);
                    }
                }
                break;
            }
            case 8: { // a budget
                expenses.load();
                const std::vector<NodeRef> order = expenses.displayOrder();
                // bounded needs at least one node to choose from, and only a node without children
                // is given a budget.
                if (!order.empty()) {
                    const NodeRef ref = order[rnd.bounded(static_cast<quint32>(order.size()))];
                    if (!expenses.hasChildren(ref)) {
                        BudgetBuffer b = budget.load(expenses.categoryId(ref), expenses.subCategoryId(ref));
                        BudgetMonths m{};
                        m[rnd.bounded(12)] = std::abs(amount());
                        b.keep(2024, m);
                        budget.save(expenses.categoryId(ref), expenses.subCategoryId(ref), b);
                    }
                }
                break;
            }
            case 9: { // the folder edited
                FolderEdit e;
                e.LoginName = QStringLiteral("Dossier");
                e.FullName = QStringLiteral("Nom %1").arg(step);
                Folders::modify(f.dm1(), folder, e);
                break;
            }
            case 10: { // an import of a few lines
                Exchange::ImportPlan plan;
                for (int i = 0; i < 3; ++i) {
                    Exchange::ImportRow row;
                    row.date = day();
                    row.title = QStringLiteral("Import %1-%2").arg(step).arg(i);
                    row.amount = amount();
                    row.category = QStringLiteral("Importée");
                    plan.rows.push_back(row);
                }
                Exchange::applyImport(f.dm1(), f.bank(), f.session().accountId(), plan, Exchange::Duplicates::Keep);
                break;
            }
            case 11: { // a schedule entry, then the pass that books what is due
                ScheduleList schedule(f.bank(), folder, false);
                BankScheduleRow s = f.bank().newBankSchedule();
                s.Id_File = folder;
                s.Id_Bank = accounts[0];
                s.Title = QStringLiteral("Échéance %1").arg(step);
                s.Amount = amount();
                s.OperationDate = day();
                s.Automatic = true;
                schedule.add(s);
                BankAutomaticTasks(ledger, folder, f.clock->today());
                break;
            }
            case 12: // "Calcul des soldes"
                for (const qint64 id : accounts) {
                    const auto [real, estimated] = ledger.recomputeBalances(id);
                    // The order turns round here: recomputeBalances returns the real balance
                    // first, SetBankBalance takes the estimated one first.
                    ledger.SetBankBalance(id, estimated, real);
                }
                break;
            default: { // another account shown (no write)
                const qint64 id = accounts[rnd.bounded(static_cast<quint32>(accounts.size()))];
                // Nothing is written, but later imports go to the account chosen here.
                f.session().setAccount(id);
                ledger.RefreshBankAccount(id);
                ledger.RefreshOperationList(f.session().accountId(), -1, true);
            }
            }
            // A transaction left open would swallow the commands after it, so each command is
            // checked at once.
            QCOMPARE(f.db().transactionDepth(), 0);
        }
        const auto after = snapshot(f.db());
        QVERIFY(before != after);
        int undone = 0;
        while (Journal::nextUndo(f.db(), folder)) {
            Journal::undo(f.db(), folder);
            ++undone;
        }
        // More than half of the draws must have left a step, over 1000 when count is 2000;
        // otherwise the run would show little.
        QVERIFY(undone > count / 2);
        QCOMPARE(difference(before, snapshot(f.db())), QString());
        // difference ran first for its readable message; the plain comparison also catches a table
        // present only in the second snapshot.
        QVERIFY(before == snapshot(f.db()));
        // No command may come between the undos and this loop, since a new step would drop what
        // can be redone.
        while (Journal::nextRedo(f.db(), folder)) {
            Journal::redo(f.db(), folder);
        }
        QCOMPARE(difference(after, snapshot(f.db())), QString());
        QVERIFY(after == snapshot(f.db()));
    }
};

CARTOVANEL_TEST(JournalTest)
#include "JournalTest.moc"
