// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/Budget.h"
#include "categories/Categories.h"
#include "categories/CategoryTree.h"
#include "categories/Dashboard.h"
#include "exchange/Exchange.h"
#include "ledger/Ledger.h"
#include "legacyimport/LegacyImport.h"
#include "support/TestMain.h"

#include "CategoryFixture.h"

#include <QTest>

namespace {

struct PlannedFixture : CategoryFixture {
    int year = QDate::currentDate().year();

    void plan(qint64 cat, qint64 sub, int inYear, int month, double v) const {
        BudgetMonths m{};
        m[month - 1] = v;
        BudgetBuffer b;
        b.set(inYear, m);
        Budget(*core->bank).save(cat, sub, b);
    }
    // The sum of every month of a pair's rows, all years together.
    double planned(qint64 cat, qint64 sub) const {
        QString months;
        for (int m = 1; m <= 12; ++m) {
            months += (m > 1 ? QStringLiteral("+") : QString()) +
                      QLatin1String(BankBudgetRow::monthColumn(m));
        }
        return db().value(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM BANKBUDGET WHERE Id_Category=? AND "
                                         "Id_SubCategory=?")
                              .arg(months),
                          {cat, sub})
            .toDouble();
    }
    qint64 subId(qint64 cat, const QString& title) const {
        CategoryTree t(*core->bank, CategoryType::Expense);
        t.load();
        const NodeRef ref = t.findPath(t.path(t.find(cat)) + QLatin1Char('/') + title);
        return t.subCategoryId(ref);
    }

    // Adds the sub-category title under the category the way one of the program's paths does.
    void addSub(const QString& how, qint64 cat, const QString& title) {
        const QString catTitle = categories().CategoryText(cat, -1);
        if (how == QLatin1String("tree")) {
            CategoryTree t(*core->bank, CategoryType::Expense);
            t.load();
            t.addSubCategory(t.find(cat), title);
        } else if (how == QLatin1String("find-or-create")) {
            categories().FindOrCreateCategory(catTitle + QLatin1Char('/') + title, CategoryType::Expense);
        } else if (how == QLatin1String("qif")) {
            Ledger ledger(*core->bank, core->dm1.get());
            BankAccountRow a = bank().newBankAccount();
            a.Title = QStringLiteral("Courant");
            const qint64 account = ledger.createBankAccount(a, false);
            const QStringList lines{QStringLiteral("!Type:Bank"), QStringLiteral("D01/03/2025"),
                                    QStringLiteral("T-12,34"), QStringLiteral("PCinéma"),
                                    QStringLiteral("L") + catTitle + QLatin1Char(':') + title,
                                    QStringLiteral("^")};
            const Exchange::ImportPlan plan = Exchange::planQif(lines, Values::DateOrder::DayMonth);
            QCOMPARE(plan.rows.size(), size_t(1));
            QCOMPARE(plan.rows[0].category, catTitle + QLatin1Char('/') + title);
            Exchange::applyImport(*core->dm1, *core->bank, account, plan, Exchange::Duplicates::Keep);
        } else if (how == QLatin1String("legacy")) {
            legacy::LegacyFile file;
            file.programName = QStringLiteral("HomeBank");
            file.categories = {{catTitle, -1, false}, {title, 0, false}};
            file.accounts.resize(1);
            file.accounts[0].name = QStringLiteral("Courant");
            legacy::ImportOptions options;
            options.folder = folder;
            const legacy::ImportResult r = legacy::importFile(*core->dm1, *core->bank, file, options);
            QCOMPARE(r.folder, folder);
        } else {
            QFAIL("unknown path");
        }
    }
};

} // namespace

class SubCategoryBudgetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aCategoryThatGetsItsFirstSubCategoryIsSummedAgain_data() {
        QTest::addColumn<QString>("how");
        // The editor, the picker, the default tree and the demonstration folder all add through the
        // tree; the text and QIF imports and the import of other programs' files through
        // FindOrCreateCategory.
        QTest::newRow("tree") << "tree";
        QTest::newRow("find-or-create") << "find-or-create";
        QTest::newRow("QIF import") << "qif";
        QTest::newRow("other program's file") << "legacy";
    }
    void aCategoryThatGetsItsFirstSubCategoryIsSummedAgain() {
        QFETCH(QString, how);
        PlannedFixture f;
        f.plan(f.loisirs, -1, f.year, 7, 250);
        f.plan(f.loisirs, -1, f.year - 8, 1, 40); // a year outside the new sub-category's rows
        f.plan(f.maison, f.eau, f.year, 3, 60);
        QCOMPARE(f.planned(f.loisirs, -1), 290.0);

        f.addSub(how, f.loisirs, QStringLiteral("Cinéma"));
        const qint64 cinema = f.subId(f.loisirs, QStringLiteral("Cinéma"));
        QVERIFY(cinema >= 0);
        // The editor's way gives the new node its eleven zero years; an import's writes none.
        QCOMPARE(f.budgetRows(f.loisirs, cinema), qint64(how == QLatin1String("tree") ? 11 : 0));
        // Loisirs now carries what its one sub-category carries: nothing, in every year it had.
        QCOMPARE(f.planned(f.loisirs, -1), 0.0);
        QCOMPARE(f.planned(f.loisirs, cinema), 0.0);

        // A category that already had sub-categories keeps their sum.
        f.addSub(how, f.maison, QStringLiteral("Chauffage"));
        QVERIFY(f.subId(f.maison, QStringLiteral("Chauffage")) >= 0);
        QCOMPARE(f.planned(f.maison, -1), 60.0);

        // The general dashboard plans nothing for Loisirs any more.
        const auto rows =
            Dashboard(*f.core->bank, f.core->paths).query({CategoryType::Expense, 0, f.year, 0, -1});
        const auto loisirs = std::find_if(rows.begin(), rows.end(),
                                          [&](const DashboardRow& r) { return r.Id == f.loisirs; });
        QVERIFY(loisirs != rows.end());
        QCOMPARE(loisirs->EstimatedValue, 0.0);
    }
};

CARTOVANEL_TEST(SubCategoryBudgetTest)
#include "SubCategoryBudgetTest.moc"
