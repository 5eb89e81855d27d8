// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/Dashboard.h"
#include "data/BankRows.h"
#include "categories/Budget.h"
#include "data/Format.h"
#include "reporting/Statistics.h"
#include "support/TestMain.h"

#include "CategoryFixture.h"

#include <QFile>
#include <QDir>
#include <QTest>

namespace {

// Checks the figures, the HTML page and the CSV file that the budget dashboard produces from
// stored operations and budgets. Each test builds a fresh fixture, books operations and plans
// amounts into its folder, then queries rows and compares them with sums that can be redone by
// hand. Real values are stated from the category's point of view, so money spent counts as
// positive on an expense line and money received counts as positive on an income line. Rows from a
// query then go to the static page and totals functions together with the same parameters, because
// those functions receive the rows and the period separately.
struct DashboardFixture : CategoryFixture {
    // Writes the row straight through BankRows, with no ledger in between, and leaves the category
    // text unset; the dashboard has to work from the two ids alone. The amount is signed as on a
    // bank statement, negative for money going out. A sub of -1 files the operation on the
    // category itself.
    void book(qint64 cat, qint64 sub, const QDate& date, double amount, qint64 account = 1) const {
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Bank = account;
        o.Title = QStringLiteral("op");
        o.OperationDate = date;
        o.Amount = amount;
        o.Id_Category = cat;
        o.Id_SubCategory = sub;
        BankRows(bank()).insertBankOperation(o);
    }
    // Months are given as 1 to 12 and stored at index 0 to 11, so {3, 50} lands in m[2]. Months
    // not listed stay at zero because the array is value-initialised.
    void plan(qint64 cat, qint64 sub, int year, std::initializer_list<std::pair<int, double>> months) const {
        BudgetMonths m{};
        for (auto [month, v] : months) {
            m[month - 1] = v;
        }
        BudgetBuffer b;
        b.set(year, m);
        Budget(*core->bank).save(cat, sub, b);
    }
    // The year is fixed at 2025, so anything booked or planned in another year must stay out of
    // the result. Type 1 is expenses and 2 is income; level 0 gives one line per category and
    // level 1 the detailed view. Month 0 means the whole year and account -1 means all accounts.
    std::vector<DashboardRow> query(int type, int level, int month = 0, qint64 account = -1) const {
        return Dashboard(*core->bank, core->paths).query({categoryTypeFromCode(type), level, 2025, month, account});
    }
    // The returned reference points into the vector passed in, so that vector must outlive it. A
    // query result used directly as the argument lasts only until the end of the full expression,
    // which is enough for reading one field but not for keeping the reference.
    static const DashboardRow& line(const std::vector<DashboardRow>& rows, const QString& title) {
        for (const DashboardRow& r : rows) {
            if (r.Title == title) {
                return r;
            }
        }
        // qFatal does not return, which is why no value follows it. A missing title stops the
        // whole test program instead of failing one comparison.
        qFatal("no row %s", qPrintable(title));
    }
    static QStringList titles(const std::vector<DashboardRow>& rows) {
        QStringList t;
        for (const DashboardRow& r : rows) {
            t << r.Title;
        }
        return t;
    }
};

} // namespace

class DashboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One set of operations is read through each filter in turn: year, month, level, account and
    // type. The entries of 31 December 2024 and 1 January 2026 sit just outside the year on both
    // sides, and their size of 1000 would make a wrong boundary obvious.
    void periodsLevelsAndAccounts() {
        DashboardFixture f;
        f.plan(f.maison, f.eau, 2025, {{1, 100}, {3, 50}});
        f.plan(f.maison, f.gaz, 2025, {{3, 10}});
        f.plan(f.maison, f.eau, 2024, {{3, 999}}); // another year
        f.book(f.maison, f.eau, QDate(2025, 3, 2), -30);
        f.book(f.maison, f.eau, QDate(2025, 6, 30), -20, 2);
        f.book(f.maison, f.gaz, QDate(2025, 3, 31), 5); // a refund takes back what it refunds
        f.book(f.maison, f.eau, QDate(2024, 12, 31), -1000);
        f.book(f.maison, f.eau, QDate(2026, 1, 1), -1000);
        f.book(f.loisirs, -1, QDate(2025, 3, 15), -12);

        const auto year = f.query(1, 0);
        QCOMPARE(DashboardFixture::titles(year), QStringList({"Alimentation", "Maison", "Loisirs"}));
        // 30 + 20 spent on Eau, less the 5 refunded on Gaz, gives 45.
        QCOMPARE(DashboardFixture::line(year, "Maison").RealValue, 45.0);
        // 100 + 50 for Eau and 10 for Gaz give 160; the 999 planned for 2024 is left out.
        QCOMPARE(DashboardFixture::line(year, "Maison").EstimatedValue, 160.0);
        QCOMPARE(DashboardFixture::line(year, "Alimentation").RealValue, 0.0); // no operation, still there

        const auto march = f.query(1, 0, 3);
        // Only 30 - 5 remains, since Eau's second operation is dated 30 June. The refund of 31
        // March shows that the last day of the month is included.
        QCOMPARE(DashboardFixture::line(march, "Maison").RealValue, 25.0);
        QCOMPARE(DashboardFixture::line(march, "Maison").EstimatedValue, 60.0);

        // Detailed: the sub-categories, and the category without any in their place.
        const auto detail = f.query(1, 1);
        QCOMPARE(DashboardFixture::titles(detail),
                 QStringList({"Pain", "Lait", "Eau", "Gaz", "Electricité", "Loisirs"}));
        QCOMPARE(DashboardFixture::line(detail, "Eau").RealValue, 50.0);
        // A line whose refunds exceed its spending goes below zero; it is not clamped, otherwise
        // the detailed lines would no longer add up to Maison's 45.
        QCOMPARE(DashboardFixture::line(detail, "Gaz").RealValue, -5.0);
        QCOMPARE(DashboardFixture::line(detail, "Eau").EstimatedValue, 150.0);
        QCOMPARE(DashboardFixture::line(detail, "Loisirs").RealValue, 12.0);
        QCOMPARE(DashboardFixture::line(detail, "Eau").Level, 1);

        // The only December operation belongs to 2024, so this fails if the month is matched
        // without the year.
        const auto december = f.query(1, 1, 12);
        QCOMPARE(DashboardFixture::line(december, "Eau").RealValue, 0.0);

        // Only the operation of 30 June is on account 2. Loisirs was booked on account 1, yet its
        // line stays with a real value of 0: the account filter narrows the amounts, not the list
        // of lines.
        const auto onAccount2 = f.query(1, 1, 0, 2);
        QCOMPARE(DashboardFixture::line(onAccount2, "Eau").RealValue, 20.0);
        QCOMPARE(DashboardFixture::line(onAccount2, "Loisirs").RealValue, 0.0);

        QCOMPARE(DashboardFixture::titles(f.query(2, 0)), QStringList({"Salaire"}));
    }

    // Categories an import makes have no budget row until a value is saved; files of earlier versions
    // carry eleven zero rows for each. Every reader of the budget must read the two forms alike.
    void categoriesWithoutBudgetRowsReadAsZero() {
        // The same readings are taken twice, first with budget rows missing and then after they
        // have been created, and the two lists must be identical. Any reader that treats an absent
        // row differently from a zero row shows up as a differing line.
        DashboardFixture f;
        Categories c = f.categories();
        const auto train = c.FindOrCreateCategory(QStringLiteral("Voyage/Train"), CategoryType::Expense);
        const auto avion = c.FindOrCreateCategory(QStringLiteral("Voyage/Avion"), CategoryType::Expense);
        const auto cadeaux = c.FindOrCreateCategory(QStringLiteral("Cadeaux"), CategoryType::Expense);
        // The comparison depends on this starting point: if creating a category already wrote
        // budget rows, the first set of readings would not cover the absent form at all.
        QCOMPARE(f.count(QStringLiteral("BANKBUDGET")), qint64(0));
        f.book(train.first, train.second, QDate(2025, 3, 2), -40);
        f.book(avion.first, avion.second, QDate(2025, 7, 1), -300);
        f.book(cadeaux.first, -1, QDate(2025, 12, 20), -75);
        f.plan(avion.first, avion.second, 2025, {{7, 250}});
        f.plan(f.maison, f.eau, 2025, {{3, 60}});

        // Collects everything as text, so that a single list comparison covers the dashboard, the
        // statistics and the budget loader, including the order of the lines. It captures by
        // reference and queries afresh at each call, which is what makes the second call see the
        // rows added in between.
        const auto readings = [&] {
            QStringList out;
            for (int level : {0, 1}) {
                // The whole year, a month where only Eau is planned, and a month where only Avion
                // is planned.
                for (int month : {0, 3, 7}) {
                    for (const DashboardRow& r : f.query(1, level, month)) {
                        out << QStringLiteral("%1/%2 %3: %4 %5")
                                   .arg(level)
                                   .arg(month)
                                   .arg(r.Title, Format::amount(r.RealValue), Format::amount(r.EstimatedValue));
                    }
                }
            }
            Stats::Criteria k;
            k.folder = f.folder;
            // The range goes one year beyond 2025 on each side, so years in which nothing was
            // planned are read too.
            k.from = QDate(2024, 1, 1);
            k.to = QDate(2026, 12, 31);
            const Stats::Figures bars = Stats::figures(f.db(), Stats::Chart::BudgetReal, k);
            for (qsizetype i = 0; i < bars.labels.size(); ++i) {
                out << QStringLiteral("stat %1: %2 %3")
                           .arg(bars.labels[i], Format::amount(bars.series[0].values[size_t(i)]),
                                Format::amount(bars.series[1].values[size_t(i)]));
            }
            // The last two pairs, with -1, are categories read for themselves: Cadeaux, which has
            // no sub-category, and Voyage, the parent that Train and Avion share.
            for (const auto& [cat, sub] : {train, avion, std::pair{cadeaux.first, qint64(-1)},
                                            std::pair{train.first, qint64(-1)}}) {
                const BudgetBuffer b = Budget(*f.core->bank).load(cat, sub);
                for (int year : {2024, 2025, 2026}) {
                    const BudgetMonths m = b.months(year);
                    // Indexes 2, 6 and 11 are March, July and December. Avion's 250 must appear in
                    // July 2025 only, and the other values of these four pairs show what the
                    // loader returns for months never planned.
                    out << QStringLiteral("load %1/%2 %3: %4 %5 %6")
                               .arg(cat)
                               .arg(sub)
                               .arg(year)
                               .arg(m[2])
                               .arg(m[6])
                               .arg(m[11]);
                }
            }
            return out;
        };
        const QStringList lazy = readings();
        // These three lines anchor the comparison to known values, since two equally wrong lists
        // would also be equal. Voyage in July has Avion's 300 spent against 250 planned.
        QVERIFY(lazy.contains(QStringLiteral("0/7 Voyage: 300,00 250,00")));
        QVERIFY(lazy.contains(QStringLiteral("1/0 Train: 40,00 0,00")));
        QVERIFY(lazy.contains(QStringLiteral("0/0 Cadeaux: 75,00 0,00")));

        // The same folder as an earlier version would have stored it.
        for (const auto& [cat, sub] : {train, avion, std::pair{cadeaux.first, qint64(-1)},
                                        std::pair{train.first, qint64(-1)}}) {
            // Adds the missing rows for the four pairs without going through a save, so Avion's
            // 250 has to survive the call for the final comparison to hold.
            c.EnsureBudgetYears(cat, sub);
        }
        // Four pairs with eleven years each give 44 rows. The test asks for at least that many
        // because the table also holds what was saved for Eau.
        QVERIFY(f.count(QStringLiteral("BANKBUDGET")) >= 4 * 11);
        // Calling the lambda again rereads the database; lazy still holds the text from before the
        // rows were added.
        QCOMPARE(readings(), lazy);
    }

    // The issue's own figures: 12,34 spent and 5,00 refunded make 7,34; an income reversed in part
    // counts what remains.
    void refundsTakeBackWhatTheyRefund_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("level");
        QTest::newRow("expenses, general") << 1 << 0;
        QTest::newRow("expenses, detailed") << 1 << 1;
        QTest::newRow("income, general") << 2 << 0;
        QTest::newRow("income, detailed") << 2 << 1;
    }
    // Each data row books the same operations and looks at one side of them. The expense line
    // comes to 12.34 - 5 = 7.34 and the income line to 2100 - 100 = 2000, so the sign is turned
    // round for expenses only.
    void refundsTakeBackWhatTheyRefund() {
        QFETCH(int, type);
        QFETCH(int, level);
        DashboardFixture f;
        f.plan(f.loisirs, -1, 2025, {{5, 10}});
        f.book(f.loisirs, -1, QDate(2025, 5, 2), -12.34);
        f.book(f.loisirs, -1, QDate(2025, 5, 9), 5);
        f.book(f.salaire, -1, QDate(2025, 5, 28), 2100);
        f.book(f.salaire, -1, QDate(2025, 5, 29), -100); // an overpayment taken back
        const auto rows = f.query(type, level, 5);
        const DashboardRow& r = DashboardFixture::line(rows, type == 1 ? "Loisirs" : "Salaire");
        // QCOMPARE allows a small relative difference between doubles, so the binary rounding of
        // 12.34 - 5 does not fail the test.
        QCOMPARE(r.RealValue, type == 1 ? 7.34 : 2000.0);
        const QString page = Dashboard::html(rows, {categoryTypeFromCode(type), level, 2025, 5, -1},
                                             QStringLiteral("€"));
        // The opening > is part of the searched text so that a whole cell must match; without it,
        // 7,34 would also be found inside 17,34.
        QVERIFY(page.contains(type == 1 ? QStringLiteral(">7,34 €&nbsp;<")
                                        : QStringLiteral(">2000,00 €&nbsp;<")));
        if (type == 1) {
            QVERIFY(page.contains(QStringLiteral(">2,66 €&nbsp;<"))); // 10,00 planned, 7,34 spent
            // 17,34 is what 12,34 + 5,00 would give if the refund were added as spending.
            QVERIFY(!page.contains(QStringLiteral("17,34")));
        }
    }

    // Operations filed on a category that has sub-categories, without one, get a line of their own in
    // the detailed dashboard, after the category's sub-categories; both dashboards then agree.
    void detailedDashboardShowsTheCategorysOwnOperations() {
        // Three kinds of filing are mixed here: on a sub-category, on the category alone, and on a
        // sub-category that belongs to another category. The last one has no line of its own under
        // Maison, so it has to be gathered with the category's own operations.
        DashboardFixture f;
        f.plan(f.maison, f.eau, 2025, {{3, 40}});
        f.book(f.maison, f.eau, QDate(2025, 3, 2), -30);
        f.book(f.maison, -1, QDate(2025, 3, 5), -500);
        f.book(f.maison, -1, QDate(2025, 3, 6), 20);
        f.book(f.maison, f.pain, QDate(2025, 3, 7), -7); // a sub-category of another category
        f.book(f.alim, f.lait, QDate(2025, 3, 8), -3);

        const auto detail = f.query(1, 1);
        QCOMPARE(DashboardFixture::titles(detail),
                 QStringList({"Pain", "Lait", "Eau", "Gaz", "Electricité", "Maison (sans sous-catégorie)",
                              "Loisirs"}));
        const DashboardRow& own = DashboardFixture::line(detail, "Maison (sans sous-catégorie)");
        // 500 - 20 filed on Maison alone, plus the 7 filed on Maison with Pain, give 487.
        QCOMPARE(own.RealValue, 487.0);
        QCOMPARE(own.EstimatedValue, 0.0);
        QCOMPARE(own.Level, 1);
        // Pain is listed under Alimentation, and the operation was filed under Maison. Matching on
        // the sub-category id alone would wrongly show 7 here.
        QCOMPARE(DashboardFixture::line(detail, "Pain").RealValue, 0.0);
        QCOMPARE(DashboardFixture::line(detail, "Lait").RealValue, 3.0);
        // Alimentation has no operation of its own: no line for it.
        QVERIFY(!DashboardFixture::titles(detail).contains(
            QStringLiteral("Alimentation (sans sous-catégorie)")));
        // Eau's 30 and the 487 of the extra line give 517, so nothing is lost or counted twice
        // between the two levels.
        QCOMPARE(DashboardFixture::line(f.query(1, 0), "Maison").RealValue, 517.0);
    }

    // The general and the detailed dashboard of the same period come to the same totals, to the cent,
    // whatever the operations are filed on.
    void bothDashboardsAgree_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("month");
        QTest::addColumn<qint64>("account");
        QTest::newRow("expenses, year") << 1 << 0 << qint64(-1);
        QTest::newRow("expenses, March") << 1 << 3 << qint64(-1);
        QTest::newRow("expenses, one account") << 1 << 0 << qint64(2);
        QTest::newRow("income, year") << 2 << 0 << qint64(-1);
    }
    // The operations cover the cases where the two levels could drift apart: own operations beside
    // sub-categories, a foreign sub-category, refunds, several accounts and no category at all.
    // Each data row then compares the two sets of totals under one filter.
    void bothDashboardsAgree() {
        QFETCH(int, type);
        QFETCH(int, month);
        QFETCH(qint64, account);
        DashboardFixture f;
        const qint64 prime = f.row(2, "Prime", 1, 10);
        f.plan(f.maison, f.eau, 2025, {{3, 45.5}, {6, 12.25}});
        f.plan(f.alim, f.pain, 2025, {{3, 60}});
        f.plan(f.loisirs, -1, 2025, {{3, 100}});
        f.plan(f.salaire, prime, 2025, {{3, 300}});
        // A plan the category kept of its own beside its sub-categories, as older folders may hold.
        f.db().execute(QStringLiteral("UPDATE BANKBUDGET SET March=March+25 WHERE Id_Category=? AND "
                                      "Id_SubCategory=-1 AND Year=2025"),
                       {f.alim});
        f.book(f.maison, -1, QDate(2025, 3, 1), -510.0);
        f.book(f.maison, f.eau, QDate(2025, 3, 2), -42.54);
        f.book(f.maison, f.gaz, QDate(2025, 3, 3), 8.5, 2);
        f.book(f.maison, f.lait, QDate(2025, 3, 4), -2.5, 2); // a sub-category of another category
        f.book(f.alim, f.pain, QDate(2025, 6, 10), -20.0);
        f.book(f.loisirs, -1, QDate(2025, 3, 20), -12.34, 2);
        f.book(f.loisirs, -1, QDate(2025, 3, 21), 5.0);
        f.book(f.salaire, -1, QDate(2025, 3, 28), 1800.0);
        f.book(f.salaire, prime, QDate(2025, 3, 28), 250.0, 2);
        f.book(-1, -1, QDate(2025, 3, 28), -99.0); // no category: on neither dashboard

        const auto general = f.query(type, 0, month, account);
        const auto detail = f.query(type, 1, month, account);
        const CategoryType t = categoryTypeFromCode(type);
        const DashboardFigures g = Dashboard::figures(general, t);
        const DashboardFigures d = Dashboard::figures(detail, t);
        // Two empty dashboards would agree as well, so the total must be non-zero. For account 2
        // the expenses are -8.50 + 2.50 + 12.34 = 6.34.
        QVERIFY(g.realTotal != 0);
        // The totals are compared as formatted text, because the two levels add the same amounts
        // in different groupings and the doubles may differ in their last digits.
        QCOMPARE(Format::amount(d.realTotal), Format::amount(g.realTotal));
        QCOMPARE(Format::amount(d.estimatedTotal), Format::amount(g.estimatedTotal));
        QCOMPARE(Format::amount(d.differenceTotal), Format::amount(g.differenceTotal));
        // And so do the pages' totals rows.
        const auto totals = [&](const std::vector<DashboardRow>& rows, int level) {
            const QString page =
                Dashboard::html(rows, {t, level, 2025, month, account}, QStringLiteral("€"));
            // Keeps everything from the totals label to the end of the page, so the whole totals
            // row is compared while the differing lines above it are left out.
            return page.mid(page.indexOf(QStringLiteral("<b>TOTAUX</b>")));
        };
        QCOMPARE(totals(detail, 1), totals(general, 0));
        if (type == 1 && month == 0 && account < 0) {
            // Checked only for the unfiltered year of expenses: Maison 510 + 42.54 - 8.50 + 2.50 =
            // 546.54, Alimentation 20 and Loisirs 12.34 - 5 = 7.34, in all 573.88. The 99 without
            // a category is not in it.
            QCOMPARE(Format::amount(g.realTotal), QStringLiteral("573,88"));
        }
    }

    void pageFigures() {
        DashboardFixture f;
        f.plan(f.loisirs, -1, 2025, {{4, 100}});
        f.plan(f.salaire, -1, 2025, {{4, 2000}});
        f.book(f.loisirs, -1, QDate(2025, 4, 10), -1234.56);
        f.book(f.salaire, -1, QDate(2025, 4, 28), 2100);

        const DashboardParams expenses{CategoryType::Expense, 0, 2025, 4, -1};
        const QString page = Dashboard::html(f.query(1, 0, 4), expenses, QStringLiteral("€"));
        // The start of the page is compared character for character, up to and including the month
        // and year in the title.
        QVERIFY(page.startsWith(QStringLiteral(
            "<HTML>\n<HEAD><title></title></HEAD><BODY bgcolor=\"#FFFFFF\" topmargin=\"0\" leftmargin=\"0\" "
            "marginheight=\"0\">\n<table border=\"0\" width=\"100%\"><tr><td bgcolor=\"#0099FF\"><font "
            "face=\"Arial\" size=\"2\" color=\"#FFFFFF\"><center><b>TABLEAU DE BORD DES DÉPENSES - AVRIL "
            "2025")));
        QVERIFY(page.contains(
            QStringLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"2\" width=\"100%\">")));
        // The headers are plain char strings holding accented letters, so they are decoded as
        // UTF-8 before the comparison.
        for (const char* header : {"Titre", "Prévisions", "%", "Réel", "Différence"}) {
            QVERIFY(page.contains(QStringLiteral("<center>%1</center>").arg(QString::fromUtf8(header))));
        }
        QVERIFY(page.contains(QStringLiteral(">1234,56 €&nbsp;<")));
        // Loisirs holds the only plan and the only spending of April, so its share is the whole.
        QVERIFY(page.contains(QStringLiteral(">100,00 %&nbsp;<")));
        // Over budget: planned minus real is negative.
        QVERIFY(page.contains(QStringLiteral(">-1134,56 €&nbsp;<")));
        // Alimentation has neither plan nor operations: 0 everywhere, no division by zero.
        QVERIFY(page.contains(QStringLiteral(">0,00 %&nbsp;<")));
        QVERIFY(!page.contains(QStringLiteral("nan")));
        QVERIFY(page.contains(QStringLiteral("<b>TOTAUX</b>")));
        QVERIFY(page.contains(QStringLiteral("bgcolor=\"#0066CC\"")));
        QVERIFY(page.endsWith(QStringLiteral("</table><br>\n</BODY></HTML>\n")));

        // Income over plan: real minus planned is positive.
        const QString income = Dashboard::html(f.query(2, 0, 4), {CategoryType::Income, 0, 2025, 4, -1}, QStringLiteral("€"));
        QVERIFY(income.contains(QStringLiteral(">100,00 €&nbsp;<")));
        QVERIFY(income.contains(QStringLiteral("TABLEAU DE BORD DES RECETTES")));

        // A month without any figure: every share is 0, totals too.
        const QString empty = Dashboard::html(f.query(1, 0, 5), {CategoryType::Expense, 0, 2025, 5, -1}, QStringLiteral("€"));
        QVERIFY(!empty.contains(QStringLiteral("100,00 %")));
        QVERIFY(!empty.contains(QStringLiteral("nan")));
    }

    void titlesAreTextNotMarkup() {
        // The title contains markup and an ampersand, and all three special characters must come
        // out escaped. No operation is needed, as a category without any still gets its line.
        DashboardFixture f;
        f.row(1, "<b>Sorties & co</b>", 0, 20);
        const QString page = Dashboard::html(f.query(1, 0), {CategoryType::Expense, 0, 2025, 0, -1}, QStringLiteral("€"));
        QVERIFY(page.contains(QStringLiteral("&lt;b&gt;Sorties &amp; co&lt;/b&gt;")));
    }

    void pageAndCsvFiles() {
        DashboardFixture f;
        f.plan(f.maison, f.eau, 2025, {{2, 40}});
        f.book(f.maison, f.eau, QDate(2025, 2, 3), -42.5);
        const DashboardParams p{CategoryType::Expense, 1, 2025, 0, -1};
        const QString path = Dashboard(*f.core->bank, f.core->paths).writePage(p);
        QCOMPARE(path, f.root() + QStringLiteral("Html/Temp/index.htm"));
        QFile page(path);
        QVERIFY(page.open(QIODevice::ReadOnly));
        // The file is read as bytes because the test checks the UTF-8 byte order mark in front of
        // the page, which decoding could hide.
        const QByteArray html = page.readAll();
        QVERIFY(html.startsWith("\xEF\xBB\xBF<HTML>\n"));
        QVERIFY(QString::fromUtf8(html).contains(QStringLiteral(">42,50 €&nbsp;<")));
        page.close();

        // The page is written again at each opening: a shorter one leaves nothing of the one before.
        f.row(1, "Une catégorie au titre bien plus long que les autres, pour allonger la page", 0, 99);
        QCOMPARE(Dashboard(*f.core->bank, f.core->paths).writePage(p), path);
        // With the long title gone and the year changed to 2024, where nothing was booked or
        // planned, the next page is shorter than the one already on disk. That is the case in
        // which leftovers would remain if the file were not truncated.
        f.db().execute(QStringLiteral("DELETE FROM BANKCATEGORY WHERE Title LIKE 'Une catégorie%'"));
        const DashboardParams other{CategoryType::Expense, 1, 2024, 0, -1};
        QCOMPARE(Dashboard(*f.core->bank, f.core->paths).writePage(other), path);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray again = page.readAll();
        page.close();
        // The entire content is compared, not just its beginning, so that trailing remains of the
        // longer page would be noticed. The expected text uses the session's currency symbol, as
        // the written page must.
        QCOMPARE(again, QByteArray("\xEF\xBB\xBF") +
                            Dashboard::html(Dashboard(*f.core->bank, f.core->paths).query(other), other,
                                            f.core->session.currencySymbol)
                                .toUtf8());
        QVERIFY(!QString::fromUtf8(again).contains(QStringLiteral("42,50")));

        // A page that cannot be written says so by an empty path.
        QVERIFY(QFile::remove(path));
        // A directory now stands at the path of the page, so the file cannot be opened for
        // writing.
        QVERIFY(QDir().mkpath(path));
        QVERIFY(Dashboard(*f.core->bank, f.core->paths).writePage(p).isEmpty());
        QVERIFY(QDir(path).removeRecursively());

        const QString csvPath = f.root() + QStringLiteral("Export/tableau.csv");
        QVERIFY(Dashboard(*f.core->bank, f.core->paths).writeCsv(p, csvPath));
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The three bytes of the byte order mark are dropped so that the text starts with the
        // header.
        const QString text = QString::fromUtf8(bytes.mid(3));
        QVERIFY(text.startsWith(QStringLiteral("Titre;Prévisions;")));
        // The line breaks on both sides make this a whole-line match. The columns are title,
        // planned, its share, real, its share, and the difference: 40.00 - 42.50 = -2.50. Eau
        // alone has figures, hence 100,00 twice.
        QVERIFY(text.contains(QStringLiteral("\r\nEau;40,00;100,00;42,50;100,00;-2,50\r\n")));
        // The totals line leaves both share columns empty but keeps their separators, so the
        // columns stay aligned.
        QVERIFY(text.endsWith(QStringLiteral("TOTAUX;40,00;;42,50;;-2,50\r\n")));
    }
};

CARTOVANEL_TEST(DashboardTest)
#include "DashboardTest.moc"
