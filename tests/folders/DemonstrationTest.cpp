// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders/Demonstration.h"
#include "automatic/Automatic.h"
#include "automatic/Schedule.h"
#include "categories/Budget.h"
#include "categories/CategoryTree.h"
#include "categories/DefaultCategories.h"
#include "folders/Folders.h"
#include "ledger/Ledger.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QSqlQuery>
#include <QTest>

namespace {

qint64 cents(double v) {
    return qRound64(v * 100);
}

void setToday(Fixture& f, const QDate& d) {
    f.clock->set(QDateTime(d, QTime(10, 30)));
}

std::vector<BankOperationRow> operations(Fixture& f, const QString& where, const QVariantList& binds) {
    std::vector<BankOperationRow> rows;
    QSqlQuery q = f.db().exec(QStringLiteral("SELECT * FROM BANKOPERATION WHERE ") + where +
                                  QStringLiteral(" ORDER BY OperationDate, Id"),
                              binds);
    while (q.next()) {
        rows.push_back(BankOperationRow::fromRecord(q.record()));
    }
    return rows;
}

// The folder's tree of one type as "Cat" and "Cat/Sub" paths in display order.
QStringList storedTree(Fixture& f, qint64 folder, CategoryType type) {
    SessionFolderScope scope(f.session(), folder, QString());
    CategoryTree tree(*f.core->bank, type);
    tree.load();
    QStringList paths;
    for (const NodeRef& r : tree.displayOrder()) {
        paths << tree.path(r);
    }
    return paths;
}

QStringList defaultTree(CategoryType type) {
    QStringList paths;
    for (const DefaultCategories::Group& g : DefaultCategories::tree(type)) {
        paths << g.title;
        for (const QString& s : g.subCategories) {
            paths << g.title + "/" + s;
        }
    }
    return paths;
}

qint64 accountId(Fixture& f, qint64 folder, const QString& title) {
    for (const BankAccountRow& a : f.bank().bankAccounts(folder)) {
        if (a.Title == title) {
            return a.Id;
        }
    }
    return -1;
}

} // namespace

class DemonstrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void balancesEqualSums_data() {
        QTest::addColumn<QDate>("today");
        QTest::newRow("mid-year") << QDate(2026, 6, 15);
        QTest::newRow("1 January") << QDate(2027, 1, 1);
        QTest::newRow("31 December") << QDate(2026, 12, 31);
        QTest::newRow("29 February") << QDate(2028, 2, 29);
        QTest::newRow("after the salary") << QDate(2026, 3, 30);
    }
    // Every stored balance is the sum of its account's operations, checked ones for the real balance;
    // every operation lies in the twelve months up to today, after its account's opening balance.
    void balancesEqualSums() {
        QFETCH(QDate, today);
        Fixture f;
        setToday(f, today);
        const qint64 id = Demonstration::openOrCreate(f.dm1(), f.bank());
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-11);

        const std::vector<BankAccountRow> accounts = f.bank().bankAccounts(id);
        QCOMPARE(accounts.size(), size_t(2));
        for (const BankAccountRow& a : accounts) {
            QSqlQuery q = f.db().exec(
                QStringLiteral(
                    "SELECT SUM(CASE WHEN Checked THEN Amount ELSE 0 END), SUM(Amount), "
                    "MIN(OperationDate), MAX(OperationDate), count(*) FROM BANKOPERATION WHERE Id_Bank=?"),
                {a.Id});
            QVERIFY(q.next());
            QCOMPARE(cents(a.RealBalance), cents(q.value(0).toDouble()));
            QCOMPARE(cents(a.EstimatedBalance), cents(q.value(1).toDouble()));
            QCOMPARE(q.value(2).toString(), first.toString(Qt::ISODate));
            QVERIFY(q.value(3).toString() <= today.toString(Qt::ISODate));
            QVERIFY(q.value(4).toInt() > 12);
            const std::vector<BankOperationRow> opening =
                operations(f, "Id_Bank=? AND Id_Automatic=?", {a.Id, OpeningBalanceMarker});
            QCOMPARE(opening.size(), size_t(1));
            QCOMPARE(opening.front().OperationDate, first);
        }
        // Some of the current account's operations wait for the statement.
        const BankAccountRow& current = accounts.front();
        QCOMPARE(current.Title, QStringLiteral("Compte courant"));
        QVERIFY(cents(current.RealBalance) != cents(current.EstimatedBalance));
        QVERIFY(f.count("BANKOPERATION", "Id_Bank=? AND NOT Checked", {current.Id}) > 0);
        // The operations belong to the folder, and the session is as it was: no folder open.
        QCOMPARE(f.count("BANKOPERATION", "Id_File<>?", {id}), 0);
        QCOMPARE(f.session().folderId(), -1);
        QCOMPARE(f.session().accountId(), -1);
    }

    // Salary, rent, groceries, cheques, the monthly savings transfer, standing orders, a schedule entry
    // whose alarm is up, budgets and the default tree.
    void holdsWhatIsListed() {
        Fixture f;
        const QDate today(2026, 6, 15);
        setToday(f, today);
        const qint64 id = Demonstration::openOrCreate(f.dm1(), f.bank());
        const ProfileRow folder = f.dm1().profile(id).value();
        QCOMPARE(folder.LoginName, QStringLiteral("Démonstration"));
        QVERIFY(!Folders::hasPassword(folder));
        const qint64 current = accountId(f, id, "Compte courant");
        const qint64 savings = accountId(f, id, "Livret A");
        QVERIFY(current >= 0 && savings >= 0);

        // Standing orders: the salary brings money, eight debits take it, all on the current account.
        QCOMPARE(f.count("BANKAUTOMATIC", "Id_File=? AND OperationType=2 AND Id_Bank=?", {id, current}), 1);
        QCOMPARE(f.count("BANKAUTOMATIC", "Id_File=? AND OperationType=1 AND Id_Bank=?", {id, current}), 8);
        const qint64 salaryOrder =
            f.db().scalar("SELECT Id FROM BANKAUTOMATIC WHERE Id_File=? AND Title='Salaire'", {id});
        // Booked by the standing order on the 28th of July 2025 ... May 2026 (28 June is to come).
        const auto salaries = operations(f, "Id_Bank=? AND Id_Automatic=?", {current, salaryOrder});
        QCOMPARE(salaries.size(), size_t(11));
        for (const BankOperationRow& o : salaries) {
            QCOMPARE(o.Amount, 2150.0);
            QCOMPARE(o.Category, QStringLiteral("Revenus/Salaire"));
            QCOMPARE(o.OperationDate.day(), 28);
            QVERIFY(o.Checked);
        }
        const auto rents = operations(f, "Id_Bank=? AND Title='Loyer'", {current});
        QCOMPARE(rents.size(), size_t(12));
        QCOMPARE(rents.front().Amount, -720.0);
        QCOMPARE(rents.front().OperationType, QStringLiteral("Prélèvement"));
        QCOMPARE(rents.front().Category, QStringLiteral("Logement/Loyer"));
        // A new opening on the same day books nothing more.
        {
            SessionFolderScope scope(f.session(), id, folder.LoginName);
            Ledger ledger(f.bank(), &f.dm1());
            QCOMPARE(BankAutomaticTasks(ledger, id, today).booked(), 0);
        }

        // Groceries every Saturday, 5 July 2025 to 13 June 2026.
        QCOMPARE(
            f.count("BANKOPERATION", "Id_Bank=? AND Category='Alimentation/Courses' AND Amount<0", {current}),
            50);

        // Cheques numbered from the account's cheque book, which moved on past them; the last is not cashed.
        const auto cheques =
            operations(f, "Id_Bank=? AND OperationType=?", {current, QStringLiteral("Chèque")});
        QCOMPARE(cheques.size(), size_t(6));
        for (size_t i = 0; i < cheques.size(); ++i) {
            QCOMPARE(cheques[i].Reference, QString::number(4523101 + static_cast<int>(i)));
            QVERIFY(cheques[i].Amount < 0);
        }
        QVERIFY(!cheques.back().Checked);
        QCOMPARE(f.bank().bankAccount(current)->CheckNumber, QStringLiteral("4523107"));

        // Each month's savings transfer: a debit here, the same credit on the savings account.
        const auto credits = operations(f, "Id_Bank=? AND Title='Virement depuis Compte courant'", {savings});
        QCOMPARE(credits.size(), size_t(11));
        for (const BankOperationRow& c : credits) {
            QCOMPARE(c.Amount, 150.0);
            QCOMPARE(f.count("BANKOPERATION", "Id_Bank=? AND OperationDate=? AND Amount=-150 AND Title=?",
                             {current, c.OperationDate.toString(Qt::ISODate),
                              QStringLiteral("Virement vers Livret A")}),
                     1);
        }

        // One schedule entry, to come, with its alarm raised.
        const qint64 entries =
            f.count("BANKSCHEDULE", "Id_File=? AND Id_Bank=? AND Executed=0", {id, current});
        QCOMPARE(entries, 1);
        QVERIFY(f.db().value("SELECT OperationDate FROM BANKSCHEDULE WHERE Id_File=?", {id}).toDate() >
                today);
        QVERIFY(ScheduleAlarmDue(f.core->db, id, today));

        // Budgets: a sub-category's months, and its category holding the sum of its sub-categories.
        {
            SessionFolderScope scope(f.session(), id, folder.LoginName);
            CategoryTree expenses(*f.core->bank, CategoryType::Expense);
            expenses.load();
            const NodeRef courses = expenses.findPath("Alimentation/Courses");
            const NodeRef food = expenses.findPath("Alimentation");
            Budget budget(*f.core->bank);
            for (const int year : {2025, 2026}) {
                QCOMPARE(budget.load(expenses.categoryId(courses), expenses.subCategoryId(courses))
                             .months(year)[6],
                         380.0);
                QCOMPARE(budget.load(expenses.categoryId(food), -1).months(year)[0], 380.0 + 40 + 25);
            }
        }

        // The default tree, both types.
        QCOMPARE(storedTree(f, id, CategoryType::Expense), defaultTree(CategoryType::Expense));
        QCOMPARE(storedTree(f, id, CategoryType::Income), defaultTree(CategoryType::Income));
        // Every category of an operation is one of the tree's, with its ids.
        QCOMPARE(f.count("BANKOPERATION",
                         "Id_File=? AND Category<>'' AND Id_Category NOT IN (SELECT Id FROM BANKCATEGORY "
                         "WHERE Id_File=? AND Level=0)",
                         {id, id}),
                 0);
    }

    // A second request opens the first demonstration folder; it never makes another one.
    void madeOnce() {
        Fixture f;
        const qint64 other = f.addFolder(QStringLiteral("Famille"), false);
        const qint64 id = Demonstration::openOrCreate(f.dm1(), f.bank());
        QVERIFY(id != other);
        const qint64 operationsBefore = f.count("BANKOPERATION");
        QCOMPARE(Demonstration::openOrCreate(f.dm1(), f.bank()), id);
        QCOMPARE(Demonstration::find(*f.core->dm1)->ID, id);
        QCOMPARE(f.count("PROFILES"), 2);
        QCOMPARE(f.count("BANKOPERATION"), operationsBefore);
        QCOMPARE(f.count("BANKACCOUNT", "Id_File=?", {other}), 0);
        QCOMPARE(f.count("BANKCATEGORY", "Id_File=?", {other}), 0);
    }

    // A failure half-way leaves no folder, no account and no category, and the session as it was.
    void failureWritesNothing() {
        Fixture f;
        const qint64 open = f.addFolder(QStringLiteral("Famille"));
        f.db().execute("CREATE TEMP TRIGGER planted BEFORE INSERT ON BANKSCHEDULE "
                       "BEGIN SELECT RAISE(ABORT, 'planted failure'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, Demonstration::openOrCreate(f.dm1(), f.bank()));
        QCOMPARE(f.count("PROFILES"), 1);
        for (const char* table :
             {"BANKACCOUNT", "BANKOPERATION", "BANKCATEGORY", "BANKAUTOMATIC", "BANKBUDGET"}) {
            QCOMPARE(f.count(QLatin1String(table)), 0);
        }
        QCOMPARE(f.session().folderId(), open);
        QCOMPARE(f.session().folderName(), QStringLiteral("Famille"));
    }

    void defaultTreeOnRequest_data() {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }
    // A new folder starts with the default tree only when asked, and the tree is right: categories
    // before their sub-categories, expenses and income apart, nothing written to another folder.
    void defaultTreeOnRequest() {
        QFETCH(bool, ticked);
        Fixture f;
        const qint64 open = f.addFolder(QStringLiteral("Famille"));
        FolderEdit edit;
        edit.LoginName = QStringLiteral("Maison");
        edit.defaultCategories = ticked;
        const qint64 id = Folders::create(*f.core->dm1, *f.core->bank, edit);
        QCOMPARE(f.session().folderId(), open);
        QCOMPARE(f.count("BANKCATEGORY", "Id_File<>?", {id}), 0);
        if (!ticked) {
            QCOMPARE(f.count("BANKCATEGORY"), 0);
            return;
        }
        const QStringList expenses = storedTree(f, id, CategoryType::Expense);
        const QStringList income = storedTree(f, id, CategoryType::Income);
        QCOMPARE(expenses, defaultTree(CategoryType::Expense));
        QCOMPARE(income, defaultTree(CategoryType::Income));
        for (const char* c :
             {"Alimentation", "Logement", "Transport", "Santé", "Loisirs", "Impôts", "Banque"}) {
            QVERIFY2(expenses.contains(QString::fromUtf8(c)), c);
        }
        QVERIFY(income.contains("Revenus/Salaire"));
        QVERIFY(!expenses.contains("Revenus"));
        QCOMPARE(f.count("BANKCATEGORY", "Id_File=?", {id}), expenses.size() + income.size());
        // Every category has its budget rows, as one made in the editor has.
        QVERIFY(f.count("BANKBUDGET", "Id_File=?", {id}) >= 11 * (expenses.size() + income.size()));
    }
};

CARTOVANEL_TEST(DemonstrationTest)
#include "DemonstrationTest.moc"
