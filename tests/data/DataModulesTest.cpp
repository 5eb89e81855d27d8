// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Schema.h"
#include "data/BankRows.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
}

qint64 addAccount(Fixture& f, qint64 folder, const QString& title) {
    BankAccountRow a = f.bank().newBankAccount();
    a.Id_File = folder;
    a.Title = title;
    return BankRows(f.bank()).insertBankAccount(a);
}

qint64 addOperation(Fixture& f, qint64 folder, qint64 account, qint64 cat = -1, qint64 sub = -1,
                    const QString& text = {}) {
    BankOperationRow o = f.bank().newBankOperation();
    o.Id_File = folder;
    o.Id_Bank = account;
    o.Id_Category = cat;
    o.Id_SubCategory = sub;
    o.Category = text;
    o.Amount = -10;
    return BankRows(f.bank()).insertBankOperation(o);
}

qint64 addCategory(Fixture& f, qint64 folder, const QString& title, int level) {
    BankCategoryRow c = f.bank().newBankCategory();
    c.Id_File = folder;
    c.Title = title;
    c.Level = level;
    return f.bank().insertBankCategory(c);
}

qint64 addAutomatic(Fixture& f, qint64 folder, qint64 account, qint64 cat, qint64 sub) {
    BankAutomaticRow a = f.bank().newBankAutomatic();
    a.Id_File = folder;
    a.Id_Bank = account;
    a.Id_Category = cat;
    a.Id_SubCategory = sub;
    return f.bank().insertBankAutomatic(a);
}

qint64 addSchedule(Fixture& f, qint64 folder, qint64 account, qint64 cat, qint64 sub) {
    BankScheduleRow s = f.bank().newBankSchedule();
    s.Id_File = folder;
    s.Id_Bank = account;
    s.Id_Category = cat;
    s.Id_SubCategory = sub;
    return f.bank().insertBankSchedule(s);
}

qint64 addBudget(Fixture& f, qint64 folder, qint64 cat, qint64 sub) {
    BankBudgetRow b = f.bank().newBankBudget();
    b.Id_File = folder;
    b.Id_Category = cat;
    b.Id_SubCategory = sub;
    b.Year = 2024;
    return f.bank().insertBankBudget(b);
}

qint64 column(Fixture& f, const QString& table, const QString& col, qint64 id) {
    return f.db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Id=?").arg(col, table), {id});
}

} // namespace

class DataModulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newAccountPositionAcrossFolders() {
        Fixture f;
        const qint64 a = f.addFolder(QStringLiteral("A"));
        BankAccountRow first = f.bank().newBankAccount();
        QCOMPARE(first.Pos, 1);
        QCOMPARE(first.Id_File, a);
        QCOMPARE(first.RealBalance, 0.0);
        QCOMPARE(first.EstimatedBalance, 0.0);
        first.Pos = 7;
        BankRows(f.bank()).insertBankAccount(first);
        // The highest position of every folder counts, not only the current one's.
        const qint64 b = f.addFolder(QStringLiteral("B"));
        const BankAccountRow second = f.bank().newBankAccount();
        QCOMPARE(second.Id_File, b);
        QCOMPARE(second.Pos, 8);
    }

    void newRecordDefaults() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("A"));
        const QDate today = QDate::currentDate();

        // No account selected: the operation points at none.
        BankOperationRow o = f.bank().newBankOperation();
        QCOMPARE(o.Id_File, folder);
        QCOMPARE(o.Id_Bank, qint64(-1));
        const qint64 account = addAccount(f, folder, QStringLiteral("Courant"));
        f.session().setAccount(account);
        o = f.bank().newBankOperation();
        QCOMPARE(o.Id_Bank, account);
        const auto stored = f.bank().bankOperation(BankRows(f.bank()).insertBankOperation(o));
        QVERIFY(stored.has_value());
        QCOMPARE(stored->Id_Category, qint64(-1));
        QCOMPARE(stored->Id_SubCategory, qint64(-1));
        QCOMPARE(stored->Id_Automatic, qint64(-1));
        QCOMPARE(stored->Amount, 0.0);
        QCOMPARE(stored->OperationDate, today);
        QCOMPARE(stored->Checked, false);

        const BankAutomaticRow au = f.bank().newBankAutomatic();
        QCOMPARE(au.Id_File, folder);
        QCOMPARE(au.Id_Bank, qint64(-1));
        QCOMPARE(au.Id_Category, qint64(-1));
        QCOMPARE(au.Id_SubCategory, qint64(-1));
        QCOMPARE(au.BeginDate, today);
        QCOMPARE(au.EndDate, today.addYears(1));
        QCOMPARE(au.Amount, 0.0);
        QCOMPARE(au.Frequency, 1);
        QCOMPARE(au.Day, 1);

        const BankScheduleRow s = f.bank().newBankSchedule();
        QCOMPARE(s.Id_File, folder);
        QCOMPARE(s.Id_Category, qint64(-1));
        QCOMPARE(s.Id_SubCategory, qint64(-1));
        QCOMPARE(s.OperationDate, today);
        QCOMPARE(s.Automatic, true);
        QCOMPARE(s.Executed, false);
        QCOMPARE(s.AlarmDays, 0);
        QCOMPARE(s.Amount, 0.0);

        const BankBudgetRow b = f.bank().newBankBudget();
        QCOMPARE(b.Id_File, folder);
        for (double m : b.Months) {
            QCOMPARE(m, 0.0);
        }
        QCOMPARE(f.bank().newBankCategory().Id_File, folder);
    }

    void accountCascade() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("A"));
        const qint64 gone = addAccount(f, folder, QStringLiteral("Gone"));
        const qint64 kept = addAccount(f, folder, QStringLiteral("Kept"));
        addOperation(f, folder, gone);
        addOperation(f, folder, gone);
        const qint64 keptOp = addOperation(f, folder, kept);
        const qint64 au = addAutomatic(f, folder, gone, -1, -1);
        const qint64 sc = addSchedule(f, folder, gone, -1, -1);
        touch(f.bank().accountPicturePath(gone));
        touch(f.bank().accountPicturePath(kept));

        f.bank().deleteBankAccount(gone);

        QCOMPARE(f.count("BANKACCOUNT", "Id=?", {gone}), qint64(0));
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=?", {gone}), qint64(0));
        QVERIFY(f.bank().bankOperation(keptOp).has_value());
        // Automatic operations and schedule entries stay, on no account.
        QCOMPARE(column(f, "BANKAUTOMATIC", "Id_Bank", au), qint64(-1));
        QCOMPARE(column(f, "BANKSCHEDULE", "Id_Bank", sc), qint64(-1));
        QVERIFY(!QFile::exists(f.bank().accountPicturePath(gone)));
        QVERIFY(QFile::exists(f.bank().accountPicturePath(kept)));
    }

    void subCategoryCascade_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("withOperations");
        QTest::newRow("plain") << QStringLiteral("Auto") << true;
        QTest::newRow("quote in the name") << QStringLiteral("L'auto") << true;
        QTest::newRow("no operation") << QStringLiteral("Auto") << false;
    }
    void subCategoryCascade() {
        QFETCH(QString, parent);
        QFETCH(bool, withOperations);
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("A"));
        const qint64 account = addAccount(f, folder, QStringLiteral("Courant"));
        const qint64 cat = addCategory(f, folder, parent, 0);
        const qint64 sub = addCategory(f, folder, QStringLiteral("Essence"), 1);
        const qint64 other = addCategory(f, folder, QStringLiteral("Péage"), 1);
        qint64 op = -1;
        if (withOperations) {
            op = addOperation(f, folder, account, cat, sub, parent + QStringLiteral("/Essence"));
            addOperation(f, folder, account, cat, sub, parent + QStringLiteral("/Essence"));
        }
        const qint64 otherOp =
            addOperation(f, folder, account, cat, other, parent + QStringLiteral("/Péage"));
        const qint64 au = addAutomatic(f, folder, account, cat, sub);
        const qint64 sc = addSchedule(f, folder, account, cat, sub);
        addBudget(f, folder, cat, sub);
        const qint64 catBudget = addBudget(f, folder, cat, -1);

        f.bank().deleteBankCategory(sub);

        QVERIFY(!f.bank().bankCategory(sub).has_value());
        if (withOperations) {
            // The operations keep their parent's name and category, with no sub-category.
            QCOMPARE(
                f.count("BANKOPERATION", "Id_SubCategory=-1 AND Id_Category=? AND Category=?", {cat, parent}),
                qint64(2));
            QCOMPARE(f.bank().bankOperation(op)->Category, parent);
        }
        QCOMPARE(f.bank().bankOperation(otherOp)->Category, parent + QStringLiteral("/Péage"));
        QCOMPARE(f.bank().bankOperation(otherOp)->Id_SubCategory, other);
        QCOMPARE(column(f, "BANKAUTOMATIC", "Id_SubCategory", au), qint64(-1));
        QCOMPARE(column(f, "BANKAUTOMATIC", "Id_Category", au), cat);
        QCOMPARE(column(f, "BANKSCHEDULE", "Id_SubCategory", sc), qint64(-1));
        QCOMPARE(f.count("BANKBUDGET", "Id_SubCategory=?", {sub}), qint64(0));
        QCOMPARE(f.count("BANKBUDGET", "Id=?", {catBudget}), qint64(1));
    }

    void categoryCascade() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("A"));
        const qint64 account = addAccount(f, folder, QStringLiteral("Courant"));
        const qint64 cat = addCategory(f, folder, QStringLiteral("Maison"), 0);
        const qint64 keep = addCategory(f, folder, QStringLiteral("Loisirs"), 0);
        const qint64 op = addOperation(f, folder, account, cat, -1, QStringLiteral("Maison"));
        const qint64 keptOp = addOperation(f, folder, account, keep, -1, QStringLiteral("Loisirs"));
        const qint64 au = addAutomatic(f, folder, account, cat, -1);
        const qint64 sc = addSchedule(f, folder, account, cat, -1);
        addBudget(f, folder, cat, -1);
        addBudget(f, folder, keep, -1);

        f.bank().deleteBankCategory(cat);

        QCOMPARE(f.bank().bankOperation(op)->Category, QString());
        QCOMPARE(f.bank().bankOperation(op)->Id_Category, qint64(-1));
        QCOMPARE(f.bank().bankOperation(keptOp)->Category, QStringLiteral("Loisirs"));
        QCOMPARE(column(f, "BANKAUTOMATIC", "Id_Category", au), qint64(-1));
        QCOMPARE(column(f, "BANKSCHEDULE", "Id_Category", sc), qint64(-1));
        QCOMPARE(f.count("BANKBUDGET", "Id_Category=?", {cat}), qint64(0));
        QCOMPARE(f.count("BANKBUDGET", "Id_Category=?", {keep}), qint64(1));
    }

    // Deleting a folder leaves none of its rows in any table, attribute values included, and touches
    // no other folder.
    void folderCascade() {
        Fixture f;
        const qint64 gone = f.addFolder(QStringLiteral("Gone"));
        const qint64 kept = f.addFolder(QStringLiteral("Kept"));
        QList<qint64> goneAccounts;
        for (const qint64 folder : {gone, kept}) {
            f.session().setFolder(folder, QString());
            const qint64 account = addAccount(f, folder, QStringLiteral("Courant"));
            addAccount(f, folder, QStringLiteral("Livret"));
            if (folder == gone) {
                goneAccounts << account;
            }
            touch(f.bank().accountPicturePath(account));
            const qint64 cat = addCategory(f, folder, QStringLiteral("Maison"), 0);
            addOperation(f, folder, account, cat);
            addOperation(f, folder, -1); // booked on no account
            addAutomatic(f, folder, account, cat, -1);
            addSchedule(f, folder, account, cat, -1);
            addBudget(f, folder, cat, -1);
            f.db().execute(QStringLiteral("INSERT INTO BANKIMPORT (Id_File, FileName) VALUES (?, 'releve.ofx')"), {folder});
            f.db().execute(QStringLiteral("INSERT INTO BANKSTATEMENT (Id_File, Id_Bank, Number) VALUES (?, ?, 1)"),
                           {folder, account});
            f.db().execute(QStringLiteral("INSERT INTO BANKRULE (Id_File, Pattern) VALUES (?, 'edf')"), {folder});
            f.dm1().setComboList(folder, QStringLiteral("BankOperationType"), {QStringLiteral("Chèque")});
            f.dm1().setCustomLabel(folder, 1, QStringLiteral("Agence"));
            f.obj().setInteger(folder, QStringLiteral("BankAccountTitle"), QStringLiteral("Color"), 1);
            f.obj().setBoolean(folder, QStringLiteral("HintBubble"), QStringLiteral("Logical"), false);
            f.obj().setText(folder, QStringLiteral("Properties"), QStringLiteral("StringList"),
                            QStringLiteral("x"));
            for (const char* t : {"OBJECT_VAL_STR", "OBJECT_VAL_REAL", "OBJECT_VAL_MEMO"}) {
                f.db().execute(
                    QStringLiteral(
                        "INSERT INTO %1 (ID_CLASS, ID_ATTRIBUTE, USERID, Value) VALUES (1, 1, ?, '1')")
                        .arg(QLatin1String(t)),
                    {folder});
            }
        }
        auto countsOf = [&f](qint64 folder) {
            QList<qint64> counts;
            for (const Schema::Table& t : Schema::tables()) {
                const QString name = QLatin1String(t.name);
                for (const Schema::Column& c : t.columns) {
                    const QString col = QLatin1String(c.name);
                    if (col == QLatin1String("Id_File") || col == QLatin1String("USERID") ||
                        (name == QLatin1String("PROFILES") && col == QLatin1String("ID"))) {
                        counts << f.count(name, col + QStringLiteral("=?"), {folder});
                    }
                }
            }
            return counts;
        };
        const QList<qint64> keptBefore = countsOf(kept);
        QVERIFY(!countsOf(gone).contains(0)); // every table holds rows of the folder to delete

        QList<QPair<int, int>> progress;
        f.dm1().deleteFolder(f.bank(), gone,
                             [&progress](int done, int total) { progress << qMakePair(done, total); });

        QCOMPARE(countsOf(gone), QList<qint64>(keptBefore.size(), 0));
        QCOMPARE(countsOf(kept), keptBefore);
        for (const qint64 a : goneAccounts) {
            QVERIFY(!QFile::exists(f.bank().accountPicturePath(a)));
        }
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), qMakePair(9, 9));
    }

    // A failing step rolls the whole folder deletion back, pictures included.
    void folderCascadeFailureKeepsEverything() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("A"));
        const qint64 account = addAccount(f, folder, QStringLiteral("Courant"));
        addOperation(f, folder, account);
        touch(f.bank().accountPicturePath(account));
        f.db().execute(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON COMBOITEMS "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        f.dm1().setComboList(folder, QStringLiteral("BankOperationType"), {QStringLiteral("Chèque")});
        QVERIFY_THROWS_EXCEPTION(DbError, f.dm1().deleteFolder(f.bank(), folder));
        QCOMPARE(f.db().transactionDepth(), 0);
        QCOMPARE(f.count("PROFILES"), qint64(1));
        QCOMPARE(f.count("BANKACCOUNT"), qint64(1));
        QCOMPARE(f.count("BANKOPERATION"), qint64(1));
        QVERIFY(QFile::exists(f.bank().accountPicturePath(account)));
    }
};

CARTOVANEL_TEST(DataModulesTest)
#include "DataModulesTest.moc"
