// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/Budget.h"
#include "categories/windows/CategoryTreeWidget.h"
#include "categories/windows/TEnterBankCategory.h"
#include "categories/windows/TSelectBankCategory.h"
#include "support/TestMain.h"

#include "CategoryFixture.h"
#include "support/windows/WindowFixture.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

BudgetMonths monthsOf(std::initializer_list<std::pair<int, double>> values) {
    BudgetMonths m{};
    for (auto [month, v] : values) {
        m[month - 1] = v;
    }
    return m;
}

struct BudgetFixture : WithWindows<CategoryFixture> {
    // The twelve months stored for a pair and year; empty when the row is missing.
    std::optional<BudgetMonths> stored(qint64 cat, qint64 sub, int year) const {
        QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM BANKBUDGET WHERE Id_Category=? AND "
                                               "Id_SubCategory=? AND Year=?"),
                                {cat, sub, year});
        if (!q.next()) {
            return std::nullopt;
        }
        const BankBudgetRow r = BankBudgetRow::fromRecord(q.record());
        BudgetMonths m;
        std::copy(std::begin(r.Months), std::end(r.Months), m.begin());
        return m;
    }
    double storedMonth(qint64 cat, qint64 sub, int year, int month) const {
        const auto m = stored(cat, sub, year);
        return m ? (*m)[month - 1] : -1;
    }
};

QLineEdit* monthField(QWidget* w, const char* name) {
    auto* ed = w->findChild<QLineEdit*>(QLatin1String(name));
    if (!ed) {
        qFatal("no field %s", name);
    }
    return ed;
}

void click(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(QLatin1String(name));
    if (!b) {
        qFatal("no button %s", name);
    }
    QTest::mouseClick(b, Qt::LeftButton);
}

void selectNode(TEnterBankCategory& w, qint64 id) {
    auto* tree = w.findChild<CategoryTreeWidget*>(QStringLiteral("Tree_Category"));
    tree->fill(w.tree(), w.tree().find(id));
}

} // namespace

class BudgetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepingShownValues() {
        BudgetBuffer b;
        b.keep(2030, BudgetMonths{});
        QVERIFY(!b.hasYear(2030)); // moving through an untouched year adds nothing
        b.keep(2030, monthsOf({{5, 12.5}}));
        QVERIFY(b.hasYear(2030));
        b.keep(2030, BudgetMonths{});
        QVERIFY(b.hasYear(2030)); // a year already there is replaced, even by zeros
        QCOMPARE(b.months(2030)[4], 0.0);
        QCOMPARE(b.months(1999)[0], 0.0);
    }

    void subCategoriesSumIntoTheirCategory() {
        BudgetFixture f;
        Budget budget(*f.core->bank);
        BudgetBuffer eau, gaz;
        eau.set(2025, monthsOf({{1, 30}, {2, 30}}));
        eau.set(2026, monthsOf({{1, 40}}));
        gaz.set(2025, monthsOf({{1, 70.25}}));
        budget.save(f.maison, f.eau, eau);
        budget.save(f.maison, f.gaz, gaz);
        QCOMPARE(f.storedMonth(f.maison, -1, 2025, 1), 100.25);
        QCOMPARE(f.storedMonth(f.maison, -1, 2025, 2), 30.0);
        QCOMPARE(f.storedMonth(f.maison, -1, 2026, 1), 40.0);
        // Only the lines of the buffer are written: other years get no row.
        QVERIFY(!f.stored(f.maison, f.eau, 2027));
        QCOMPARE(f.budgetRows(f.maison, f.eau), qint64(2));

        // Deleting a sub-category takes its share out of the category.
        CategoryTree tree(*f.core->bank, CategoryType::Expense);
        tree.load();
        tree.remove(tree.find(f.gaz));
        QCOMPARE(f.storedMonth(f.maison, -1, 2025, 1), 30.0);

        // A sub-category made a category leaves its former parent with what remains (nothing here)
        // and keeps its budget as its own.
        tree.load();
        tree.remove(tree.find(f.elec));
        tree.transfer(tree.find(f.eau));
        QCOMPARE(f.storedMonth(f.maison, -1, 2025, 1), 0.0);
        QCOMPARE(f.storedMonth(f.eau, -1, 2025, 1), 30.0);
    }

    void aCategoryMadeSubCategoryCarriesIntoItsNewParent() {
        BudgetFixture f;
        Budget budget(*f.core->bank);
        BudgetBuffer loisirs;
        loisirs.set(2025, monthsOf({{7, 250}}));
        budget.save(f.loisirs, -1, loisirs);
        CategoryTree tree(*f.core->bank, CategoryType::Expense);
        tree.load();
        tree.transfer(tree.find(f.loisirs)); // first sub-category of Maison
        QCOMPARE(f.storedMonth(f.maison, f.loisirs, 2025, 7), 250.0);
        QCOMPARE(f.storedMonth(f.maison, -1, 2025, 7), 250.0);
    }

    void editorWritesTheYearsTyped() {
        BudgetFixture f;
        const int year = QDate::currentDate().year();
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Maison/Gaz"));
        w.show();
        QCOMPARE(w.budgetYear(), year);
        QVERIFY(!w.budgetEditable());
        QVERIFY(monthField(&w, "Ed_March")->isReadOnly());

        click(&w, "Btn_Tree_Edit");
        QVERIFY(w.budgetEditable());
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("Pan_Budget_Enter"))->isEnabled());
        monthField(&w, "Ed_March")->setText(QStringLiteral("120,50"));
        click(&w, "Btn_Budget_Inc");
        QCOMPARE(w.budgetYear(), year + 1);
        QCOMPARE(monthField(&w, "Ed_March")->text(), QStringLiteral("0,00"));
        click(&w, "Btn_Budget_Inc"); // an untouched year passed through
        monthField(&w, "Ed_December")->setText(QStringLiteral("9.5"));
        click(&w, "Btn_Budget_Dec");
        click(&w, "Btn_Budget_Dec");
        QCOMPARE(monthField(&w, "Ed_March")->text(), QStringLiteral("120,50"));
        click(&w, "Btn_Budget_Dec");
        click(&w, "Btn_Budget_Dec");
        click(&w, "Btn_Budget_Dec");
        click(&w, "Btn_Budget_Dec");
        click(&w, "Btn_Budget_Dec");
        click(&w, "Btn_Budget_Dec"); // year - 6: no row, no value: stays without a line
        QVERIFY(!w.budgetBuffer().hasYear(year - 6));
        click(&w, "Btn_Ok");

        QCOMPARE(f.storedMonth(f.maison, f.gaz, year, 3), 120.5);
        QCOMPARE(f.storedMonth(f.maison, f.gaz, year + 2, 12), 9.5);
        QVERIFY(!f.stored(f.maison, f.gaz, year - 6));
        QCOMPARE(f.storedMonth(f.maison, -1, year, 3), 120.5);
        QCOMPARE(f.storedMonth(f.maison, -1, year + 2, 12), 9.5);

        // The category shows the sum, read only, even while its title is edited.
        selectNode(w, f.maison);
        QCOMPARE(w.budgetYear(), year - 6);
        for (int i = 0; i < 6; ++i) {
            click(&w, "Btn_Budget_Inc");
        }
        QCOMPARE(monthField(&w, "Ed_March")->text(), QStringLiteral("120,50"));
        click(&w, "Btn_Tree_Edit");
        QVERIFY(!w.budgetEditable());
        QVERIFY(!w.findChild<QWidget*>(QStringLiteral("Pan_Budget_Enter"))->isEnabled());
        QVERIFY(monthField(&w, "Ed_March")->isReadOnly());
        click(&w, "Btn_Ok");
        QCOMPARE(f.storedMonth(f.maison, -1, year, 3), 120.5);
    }

    void newNodeStartsAtZeroAndCancelDropsTheTyping() {
        BudgetFixture f;
        const int year = QDate::currentDate().year();
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Loisirs"));
        w.show();
        click(&w, "Btn_Tree_Edit");
        monthField(&w, "Ed_June")->setText(QStringLiteral("80"));
        click(&w, "Btn_Cancel");
        QCOMPARE(monthField(&w, "Ed_June")->text(), QStringLiteral("0,00"));
        QVERIFY(!f.stored(f.loisirs, -1, year)); // nothing written by the cancelled entry

        w.Popup_Category_AddSubCategoryClick(); // under Loisirs, which then sums it
        monthField(&w, "Ed_June")->setText(QStringLiteral("45"));
        monthField(&w, "Ed_Title")->setText(QStringLiteral("Cinéma"));
        click(&w, "Btn_Ok");
        const qint64 cinema = w.tree().nodes().back().children.at(0).id;
        QCOMPARE(f.storedMonth(f.loisirs, cinema, year, 6), 45.0);
        QCOMPARE(f.storedMonth(f.loisirs, -1, year, 6), 45.0);
    }

    // "Nouvelle sous-catégorie" of the picker on a category that had a plan of its own: the category
    // then carries its sub-category's plan (nothing yet), shown read only in the editor.
    void pickerSubCategoryTakesOverTheCategoryPlan() {
        BudgetFixture f;
        const int year = QDate::currentDate().year();
        BudgetBuffer own;
        own.set(year, monthsOf({{6, 80}}));
        Budget(*f.core->bank).save(f.loisirs, -1, own);

        f.dialogs.textAnswers << QStringLiteral("Cinéma");
        whenModal([](QWidget* w) {
            QTest::mouseClick(testsupport::named<QPushButton>(w, "Btn_NewSubCategory"), Qt::LeftButton);
            QTest::mouseClick(testsupport::named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
        });
        const CategoryChoice c =
            PickCategory(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Loisirs"));
        QVERIFY(c.accepted);
        QCOMPARE(c.text, QStringLiteral("Loisirs/Cinéma"));
        QCOMPARE(f.storedMonth(f.loisirs, c.idSubCategory, year, 6), 0.0);
        QCOMPARE(f.storedMonth(f.loisirs, -1, year, 6), 0.0);

        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Loisirs"));
        w.show();
        QCOMPARE(monthField(&w, "Ed_June")->text(), QStringLiteral("0,00"));
        QVERIFY(monthField(&w, "Ed_June")->isReadOnly());
    }
};

CARTOVANEL_TEST(BudgetTest)
#include "BudgetTest.moc"
