// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/Categories.h"
#include "data/BankRows.h"
#include "categories/CategoryTree.h"
#include "support/TestMain.h"

#include "CategoryFixture.h"

#include <QSqlRecord>
#include <QTest>

#include <memory>
#include <tuple>

using Pair = std::pair<qint64, qint64>;

class CategoriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void categoryText_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no category") << "none"
                                     << "eau"
                                     << "";
        QTest::newRow("category alone") << "maison"
                                        << "none"
                                        << "Maison";
        QTest::newRow("category and sub") << "maison"
                                          << "eau"
                                          << "Maison/Eau";
        QTest::newRow("missing sub") << "maison"
                                     << "missing"
                                     << "Maison";
        QTest::newRow("a sub's id is no category") << "eau"
                                                   << "none"
                                                   << "";
        QTest::newRow("a category's id is no sub") << "maison"
                                                   << "alim"
                                                   << "Maison";
    }
    void categoryText() {
        QFETCH(QString, category);
        QFETCH(QString, sub);
        QFETCH(QString, expected);
        CategoryFixture f;
        const QHash<QString, qint64> ids{
            {"none", -1}, {"missing", 99999}, {"maison", f.maison}, {"eau", f.eau}, {"alim", f.alim}};
        QCOMPARE(f.categories().CategoryText(ids.value(category), ids.value(sub)), expected);
    }

    void categoryTextIsCutAt255() {
        CategoryFixture f;
        // Two titles of 128 characters (the column's size) make 257 with the slash.
        const qint64 c = f.row(1, QByteArray(128, 'a').constData(), 0, 20);
        const qint64 s = f.row(1, QByteArray(128, 'b').constData(), 1, 21);
        const QString text = f.categories().CategoryText(c, s);
        QCOMPARE(text.size(), 255);
        QCOMPARE(text.at(128), QChar('/'));
    }

    // On an empty tree the category goes to Pos 0 and its sub-category just under it; a second call
    // finds both and writes nothing.
    void findOrCreateTwiceOnEmptyTree() {
        Fixture f;
        f.addFolder("Vide");
        Categories c(*f.core->bank);
        const Pair first = c.FindOrCreateCategory(QStringLiteral("Loisirs/Cinéma"), CategoryType::Expense);
        QVERIFY(first.first >= 0 && first.second >= 0 && first.first != first.second);
        QCOMPARE(f.db().scalar("SELECT Pos FROM BANKCATEGORY WHERE Id=?", {first.first}), qint64(0));
        QCOMPARE(f.db().scalar("SELECT Pos FROM BANKCATEGORY WHERE Id=?", {first.second}), qint64(1));
        QCOMPARE(f.db().scalar("SELECT Level FROM BANKCATEGORY WHERE Id=?", {first.second}), qint64(1));
        // No budget row until a value is saved: a year without one plans 0.
        QCOMPARE(f.count("BANKBUDGET"), qint64(0));

        QCOMPARE(c.FindOrCreateCategory(QStringLiteral("Loisirs/Cinéma"), CategoryType::Expense), first);
        QCOMPARE(f.count("BANKCATEGORY"), qint64(2));
        QCOMPARE(f.count("BANKBUDGET"), qint64(0));
        // The same text in the income tree is another category.
        QVERIFY(c.FindOrCreateCategory(QStringLiteral("Loisirs"), CategoryType::Income).first != first.first);
    }

    void findOrCreate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expectedShape");
        QTest::addColumn<int>("created");
        const QString base = "Alimentation[Pain,Lait] Maison[Eau,Gaz,Electricité] Loisirs";
        QTest::newRow("slash first") << "/x" << base << 0;
        QTest::newRow("empty") << "" << base << 0;
        QTest::newRow("existing category") << "Maison" << base << 0;
        QTest::newRow("existing pair") << "Maison/Gaz" << base << 0;
        QTest::newRow("trailing slash") << "Maison/" << base << 0;
        QTest::newRow("new category") << "Santé" << base + " Santé" << 1;
        QTest::newRow("new sub goes first")
            << "Maison/Loyer"
            << "Alimentation[Pain,Lait] Maison[Loyer,Eau,Gaz,Electricité] Loisirs" << 1;
        // Eau belongs to Maison: the scan stops at the next category.
        QTest::newRow("sub of another category")
            << "Alimentation/Eau"
            << "Alimentation[Eau,Pain,Lait] Maison[Eau,Gaz,Electricité] Loisirs" << 1;
        QTest::newRow("case matters") << "maison" << base + " maison" << 1;
        QTest::newRow("new pair") << "Voiture/Essence" << base + " Voiture[Essence]" << 2;
        QTest::newRow("only the first slash splits")
            << "Loisirs/Ciné/Club"
            << "Alimentation[Pain,Lait] Maison[Eau,Gaz,Electricité] Loisirs[Ciné/Club]" << 1;
    }
    void findOrCreate() {
        QFETCH(QString, text);
        QFETCH(QString, expectedShape);
        QFETCH(int, created);
        CategoryFixture f;
        const qint64 other = f.addFolder("Autre", false);
        f.row(1, "Ailleurs", 0, 10, other);
        f.row(1, "Sous", 1, 11, other);
        const qint64 before = f.count("BANKCATEGORY");
        const Pair ids = f.categories().FindOrCreateCategory(text, CategoryType::Expense);
        QCOMPARE(f.storedShape(1), expectedShape);
        QCOMPARE(f.count("BANKCATEGORY"), before + created);
        QCOMPARE(f.storedShape(2), QStringLiteral("Salaire"));
        QCOMPARE(f.db().scalar("SELECT MAX(Pos) FROM BANKCATEGORY WHERE Id_File=?", {other}), qint64(11));
        QCOMPARE(f.db().scalar("SELECT MIN(Pos) FROM BANKCATEGORY WHERE Id_File=?", {other}), qint64(10));
        QCOMPARE(f.pos(f.salaire), qint64(9));
        if (text.startsWith('/') || text.isEmpty()) {
            QCOMPARE(ids, Pair(-1, -1));
            return;
        }
        QCOMPARE(f.categories().CategoryText(ids.first, ids.second),
                 text.endsWith('/') ? text.chopped(1) : text);
        // The stored order stays a plain count from 0.
        QCOMPARE(
            f.db().scalar("SELECT count(DISTINCT Pos) FROM BANKCATEGORY WHERE Id_File=? AND CategoryType=1",
                          {f.folder}),
            f.count("BANKCATEGORY", "Id_File=? AND CategoryType=1", {f.folder}));
    }

    void ensureBudgetYearsKeepsExistingRows() {
        CategoryFixture f;
        BankBudgetRow b = f.bank().newBankBudget();
        b.Id_Category = f.maison;
        b.Id_SubCategory = f.eau;
        b.Year = QDate::currentDate().year();
        b.Months[0] = 42;
        f.bank().insertBankBudget(b);
        f.categories().EnsureBudgetYears(f.maison, f.eau);
        QCOMPARE(f.budgetRows(f.maison, f.eau), qint64(11));
        QCOMPARE(f.db().scalar("SELECT January FROM BANKBUDGET WHERE Year=? AND Id_SubCategory=?",
                               {b.Year, f.eau}),
                 qint64(42));
        f.categories().EnsureBudgetYears(f.maison, f.eau);
        QCOMPARE(f.budgetRows(f.maison, f.eau), qint64(11));
        QCOMPARE(f.budgetRows(f.maison, -1), qint64(0));
    }

    void reassignMovesEveryReference() {
        CategoryFixture f;
        const qint64 op = f.operation(f.maison, f.eau, "Maison/Eau");
        const qint64 untouched = f.operation(f.maison, f.gaz, "Maison/Gaz");
        const qint64 other = f.addFolder("Autre", false);
        const qint64 foreign = f.operation(f.maison, f.eau, "Maison/Eau", other);
        BankAutomaticRow a = f.bank().newBankAutomatic();
        a.Id_Category = f.maison;
        a.Id_SubCategory = f.eau;
        f.bank().insertBankAutomatic(a);
        BankScheduleRow s = f.bank().newBankSchedule();
        s.Id_Category = f.maison;
        s.Id_SubCategory = f.eau;
        f.bank().insertBankSchedule(s);
        f.categories().EnsureBudgetYears(f.maison, f.eau);

        f.categories().ReassignCategory(f.maison, f.eau, f.alim, f.lait);
        QCOMPARE(f.operationCategory(op),
                 std::make_tuple(f.alim, f.lait, QStringLiteral("Alimentation/Lait")));
        QCOMPARE(f.operationCategory(untouched),
                 std::make_tuple(f.maison, f.gaz, QStringLiteral("Maison/Gaz")));
        QCOMPARE(f.operationCategory(foreign),
                 std::make_tuple(f.maison, f.eau, QStringLiteral("Maison/Eau")));
        for (const char* t : {"BANKAUTOMATIC", "BANKSCHEDULE"}) {
            QCOMPARE(f.count(t, "Id_Category=? AND Id_SubCategory=?", {f.alim, f.lait}), qint64(1));
        }
        QCOMPARE(f.budgetRows(f.alim, f.lait), qint64(11));
        QCOMPARE(f.budgetRows(f.maison, f.eau), qint64(0));
    }

    // An import's batch leaves the same rows, Pos and budgets as the same calls one by one, and hands
    // out the same pairs, whatever mix of new and known categories and sub-categories it meets.
    void batchMatchesOneByOne() {
        const QStringList texts = {"Maison/Loyer", "Santé",          "Santé/Médecin", "Maison/Loyer",
                                   "Alimentation/Eau", "Maison/Assurance", "Loisirs/Cinéma", "Santé/Pharmacie",
                                   "Loisirs",          "Voiture/Essence",  "Maison/Gaz",     "Santé/Médecin",
                                   "Maison/Ciné/Club", "/x",               ""};
        auto run = [&](bool batched) {
            auto f = std::make_unique<CategoryFixture>();
            // A plan on an existing sub-category: the category's own row must stay its sub-categories' sum.
            BankBudgetRow b = f->bank().newBankBudget();
            b.Id_Category = f->maison;
            b.Id_SubCategory = f->eau;
            b.Year = f->clock->today().year();
            b.Months[0] = 30;
            f->bank().insertBankBudget(b);
            f->categories().EnsureBudgetYears(f->maison, -1);
            QStringList answers;
            Transaction tr(f->db());
            CategoryBatch batch(f->bank());
            Categories one = f->categories();
            for (const QString& t : texts) {
                const CategoryType type = t.startsWith("Santé") ? CategoryType::Income : CategoryType::Expense;
                const Pair p = batched ? batch.FindOrCreateCategory(t, type) : one.FindOrCreateCategory(t, type);
                answers << QStringLiteral("%1,%2:%3").arg(p.first).arg(p.second).arg(
                               batched ? batch.CategoryText(p.first, p.second) : one.CategoryText(p.first, p.second));
            }
            batch.finish();
            tr.commit();
            auto rows = [&](const char* sql) {
                QStringList out;
                QSqlQuery q = f->db().exec(QString::fromLatin1(sql));
                while (q.next()) {
                    QStringList cols;
                    for (int i = 0; i < q.record().count(); ++i) {
                        cols << q.value(i).toString();
                    }
                    out << cols.join('|');
                }
                return out;
            };
            return std::make_tuple(answers,
                                   rows("SELECT Id, Id_File, CategoryType, Title, Level, Pos FROM BANKCATEGORY "
                                        "ORDER BY Id"),
                                   rows("SELECT Id_File, Id_Category, Id_SubCategory, Year, January, February, "
                                        "December, Tag FROM BANKBUDGET ORDER BY Id_Category, Id_SubCategory, Year"),
                                   f->storedShape(1), f->storedShape(2));
        };
        const auto one = run(false);
        const auto batched = run(true);
        QCOMPARE(std::get<0>(batched), std::get<0>(one));
        QCOMPARE(std::get<1>(batched), std::get<1>(one));
        QCOMPARE(std::get<2>(batched), std::get<2>(one));
        QCOMPARE(std::get<3>(batched), std::get<3>(one));
        QCOMPARE(std::get<4>(batched), std::get<4>(one));
        QCOMPARE(std::get<3>(batched), QStringLiteral("Alimentation[Eau,Pain,Lait] Maison[Ciné/Club,Assurance,Loyer,"
                                                      "Eau,Gaz,Electricité] Loisirs[Cinéma] Voiture[Essence]"));
    }

    // A quote in a title travels as a value.
    void titlesWithQuotes() {
        Fixture f;
        f.addFolder("F");
        Categories c(*f.core->bank);
        const Pair ids = c.FindOrCreateCategory(QStringLiteral("L'été/Vacances d'août"), CategoryType::Expense);
        QCOMPARE(c.CategoryText(ids.first, ids.second), QStringLiteral("L'été/Vacances d'août"));
        QCOMPARE(c.FindOrCreateCategory(QStringLiteral("L'été/Vacances d'août"), CategoryType::Expense), ids);
        BankOperationRow o = f.bank().newBankOperation();
        o.Id_Category = ids.first;
        BankRows(f.bank()).insertBankOperation(o);
        c.ReassignCategory(ids.first, -1, ids.first, ids.second);
        QCOMPARE(f.db().value("SELECT Category FROM BANKOPERATION").toString(),
                 QStringLiteral("L'été/Vacances d'août"));
    }
};

CARTOVANEL_TEST(CategoriesTest)
#include "CategoriesTest.moc"
