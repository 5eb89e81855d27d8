// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/CategoryTree.h"
#include "support/TestMain.h"

#include "CategoryFixture.h"

#include <QTest>

namespace {

CategoryTree loaded(CategoryFixture& f, int type = 1) {
    CategoryTree t(*f.core->bank, categoryTypeFromCode(type));
    t.load();
    return t;
}

} // namespace

class CategoryTreeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsFromPosOrder() {
        CategoryFixture f;
        // A sub-category before any category has no parent and is left out; rows of another folder too.
        f.row(1, "Orpheline", 1, -1);
        const qint64 other = f.addFolder("Autre", false);
        f.row(1, "Ailleurs", 0, 0, other);
        CategoryTree t = loaded(f);
        QCOMPARE(CategoryFixture::shape(t),
                 QStringLiteral("Alimentation[Pain,Lait] Maison[Eau,Gaz,Electricité] Loisirs"));
        QCOMPARE(CategoryFixture::shape(loaded(f, 2)), QStringLiteral("Salaire"));
        QCOMPARE(t.findPath("Maison/Gaz"), (NodeRef{1, 1}));
        QCOMPARE(t.findPath("Loisirs"), (NodeRef{2, -1}));
        QVERIFY(!t.findPath("Gaz").valid());
        QCOMPARE(t.path({1, 2}), QStringLiteral("Maison/Electricité"));
        QCOMPARE(t.categoryId({1, 2}), f.maison);
        QCOMPARE(t.subCategoryId({1, 2}), f.elec);
        QCOMPARE(t.subCategoryId({1, -1}), qint64(-1));
    }

    // Renaming rewrites the category text of every operation filed under the node.
    void renameRewritesOperationTexts() {
        CategoryFixture f;
        const qint64 alone = f.operation(f.maison, -1, "Maison");
        const qint64 water = f.operation(f.maison, f.eau, "Maison/Eau");
        const qint64 gas = f.operation(f.maison, f.gaz, "Maison/Gaz");
        const qint64 stale = f.operation(f.maison, f.gaz, "texte périmé");
        const qint64 bread = f.operation(f.alim, f.pain, "Alimentation/Pain");
        CategoryTree t = loaded(f);
        t.rename({1, -1}, QStringLiteral("  Logement "));
        QCOMPARE(t.nodes()[1].title, QStringLiteral("Logement"));
        QCOMPARE(std::get<2>(f.operationCategory(alone)), QStringLiteral("Logement"));
        QCOMPARE(std::get<2>(f.operationCategory(water)), QStringLiteral("Logement/Eau"));
        QCOMPARE(std::get<2>(f.operationCategory(gas)), QStringLiteral("Logement/Gaz"));
        QCOMPARE(std::get<2>(f.operationCategory(stale)), QStringLiteral("Logement/Gaz"));
        QCOMPARE(std::get<2>(f.operationCategory(bread)), QStringLiteral("Alimentation/Pain"));
        QCOMPARE(f.storedShape(),
                 QStringLiteral("Alimentation[Pain,Lait] Logement[Eau,Gaz,Electricité] Loisirs"));

        t.rename({1, 0}, QStringLiteral("Eau froide"));
        QCOMPARE(std::get<2>(f.operationCategory(water)), QStringLiteral("Logement/Eau froide"));
        QCOMPARE(std::get<2>(f.operationCategory(gas)), QStringLiteral("Logement/Gaz"));
        // The renamed node has its budget years.
        QCOMPARE(f.budgetRows(f.maison, f.eau), qint64(11));
    }

    void deleteCategoryWithItsSubCategories() {
        CategoryFixture f;
        QVector<qint64> ops;
        ops << f.operation(f.maison, -1, "Maison") << f.operation(f.maison, f.eau, "Maison/Eau")
            << f.operation(f.maison, f.gaz, "Maison/Gaz")
            << f.operation(f.maison, f.elec, "Maison/Electricité");
        const qint64 bread = f.operation(f.alim, f.pain, "Alimentation/Pain");
        BankAutomaticRow a = f.bank().newBankAutomatic();
        a.Id_Category = f.maison;
        a.Id_SubCategory = f.gaz;
        f.bank().insertBankAutomatic(a);
        for (qint64 sub : {qint64(-1), f.eau, f.gaz, f.elec}) {
            f.categories().EnsureBudgetYears(f.maison, sub);
        }
        f.categories().EnsureBudgetYears(f.alim, f.pain);
        const qint64 rowsBefore = f.count("BANKCATEGORY");

        CategoryTree t = loaded(f);
        t.remove({1, -1});
        QCOMPARE(f.count("BANKCATEGORY"), rowsBefore - 4);
        QCOMPARE(CategoryFixture::shape(t), QStringLiteral("Alimentation[Pain,Lait] Loisirs"));
        QCOMPARE(f.storedShape(), CategoryFixture::shape(t));
        for (qint64 op : ops) {
            QCOMPARE(f.operationCategory(op), std::make_tuple(qint64(-1), qint64(-1), QString()));
        }
        QCOMPARE(f.count("BANKAUTOMATIC", "Id_Category=-1 AND Id_SubCategory=-1"), qint64(1));
        QCOMPARE(f.count("BANKBUDGET", "Id_Category=?", {f.maison}), qint64(0));
        QCOMPARE(f.budgetRows(f.alim, f.pain), qint64(11));
        QCOMPARE(std::get<2>(f.operationCategory(bread)), QStringLiteral("Alimentation/Pain"));
    }

    void deleteSubCategoryKeepsTheParent() {
        CategoryFixture f;
        const qint64 op = f.operation(f.maison, f.gaz, "Maison/Gaz");
        const qint64 sibling = f.operation(f.maison, f.eau, "Maison/Eau");
        f.categories().EnsureBudgetYears(f.maison, f.gaz);
        f.categories().EnsureBudgetYears(f.maison, -1);
        CategoryTree t = loaded(f);
        t.remove({1, 1});
        QCOMPARE(f.operationCategory(op), std::make_tuple(f.maison, qint64(-1), QStringLiteral("Maison")));
        QCOMPARE(f.operationCategory(sibling),
                 std::make_tuple(f.maison, f.eau, QStringLiteral("Maison/Eau")));
        QCOMPARE(f.budgetRows(f.maison, f.gaz), qint64(0));
        QCOMPARE(f.budgetRows(f.maison, -1), qint64(11));
        QCOMPARE(f.storedShape(), QStringLiteral("Alimentation[Pain,Lait] Maison[Eau,Electricité] Loisirs"));
    }

    void transferOffered_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("child");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first node") << 0 << -1 << false << "Transfert en sous-catégorie";
        QTest::newRow("category with children") << 1 << -1 << false << "Transfert en sous-catégorie";
        QTest::newRow("category without children") << 2 << -1 << true << "Transfert en sous-catégorie";
        QTest::newRow("first sub-category") << 0 << 0 << true << "Transfert en catégorie";
        QTest::newRow("sub-category") << 1 << 2 << true << "Transfert en catégorie";
        QTest::newRow("no node") << -1 << -1 << false << "Transfert en sous-catégorie";
    }
    void transferOffered() {
        QFETCH(int, top);
        QFETCH(int, child);
        QFETCH(bool, offered);
        QFETCH(QString, caption);
        CategoryFixture f;
        CategoryTree t = loaded(f);
        QCOMPARE(t.canTransfer({top, child}), offered);
        QCOMPARE(t.transferCaption({top, child}), caption);
    }

    // A sub-category becomes a category before its parent and back; what was filed under it follows, and
    // the rows hold the same structure as the window even before positions are saved.
    void transferThereAndBack() {
        CategoryFixture f;
        const qint64 op = f.operation(f.maison, f.gaz, "Maison/Gaz");
        BankScheduleRow s = f.bank().newBankSchedule();
        s.Id_Category = f.maison;
        s.Id_SubCategory = f.gaz;
        f.bank().insertBankSchedule(s);
        f.categories().EnsureBudgetYears(f.maison, f.gaz);
        CategoryTree t = loaded(f);

        const NodeRef asCategory = t.transfer({1, 1});
        QCOMPARE(asCategory, (NodeRef{1, -1}));
        QCOMPARE(CategoryFixture::shape(t),
                 QStringLiteral("Alimentation[Pain,Lait] Gaz Maison[Eau,Electricité] Loisirs"));
        QCOMPARE(f.storedShape(), CategoryFixture::shape(t));
        QCOMPARE(f.level(f.gaz), qint64(0));
        QCOMPARE(f.operationCategory(op), std::make_tuple(f.gaz, qint64(-1), QStringLiteral("Gaz")));
        QCOMPARE(f.count("BANKSCHEDULE", "Id_Category=? AND Id_SubCategory=-1", {f.gaz}), qint64(1));
        QCOMPARE(f.budgetRows(f.gaz, -1), qint64(11));

        // Back: the category above (Alimentation, through its last sub-category) adopts it, first.
        const NodeRef asSub = t.transfer(asCategory);
        QCOMPARE(asSub, (NodeRef{0, 0}));
        QCOMPARE(CategoryFixture::shape(t),
                 QStringLiteral("Alimentation[Gaz,Pain,Lait] Maison[Eau,Electricité] Loisirs"));
        QCOMPARE(f.storedShape(), CategoryFixture::shape(t));
        QCOMPARE(f.operationCategory(op), std::make_tuple(f.alim, f.gaz, QStringLiteral("Alimentation/Gaz")));
        QCOMPARE(f.count("BANKSCHEDULE", "Id_Category=? AND Id_SubCategory=?", {f.alim, f.gaz}), qint64(1));
        QCOMPARE(f.budgetRows(f.alim, f.gaz), qint64(11));
        QCOMPARE(f.budgetRows(f.gaz, -1), qint64(0));
    }

    // A category moved by hand and then made a sub-category must still land under the category the
    // window shows above it, although the moved order is not saved yet.
    void transferAfterUnsavedMove() {
        CategoryFixture f;
        CategoryTree t = loaded(f);
        t.move({2, -1}, {0, -1}); // Loisirs before Alimentation
        t.move({1, -1}, {0, -1}); // Alimentation before Loisirs: Alimentation Loisirs Maison
        QCOMPARE(CategoryFixture::shape(t),
                 QStringLiteral("Alimentation[Pain,Lait] Loisirs Maison[Eau,Gaz,Electricité]"));
        t.transfer({1, -1});
        QCOMPARE(CategoryFixture::shape(t),
                 QStringLiteral("Alimentation[Loisirs,Pain,Lait] Maison[Eau,Gaz,Electricité]"));
        QCOMPARE(f.storedShape(), CategoryFixture::shape(t));
    }

    void moveRules_data() {
        QTest::addColumn<int>("fromTop");
        QTest::addColumn<int>("fromChild");
        QTest::addColumn<int>("toTop");
        QTest::addColumn<int>("toChild");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("category before category")
            << 2 << -1 << 0 << -1 << "Loisirs Alimentation[Pain,Lait] Maison[Eau,Gaz,Electricité]";
        QTest::newRow("category down before the last")
            << 0 << -1 << 2 << -1 << "Maison[Eau,Gaz,Electricité] Alimentation[Pain,Lait] Loisirs";
        QTest::newRow("sub within its category")
            << 1 << 2 << 1 << 0 << "Alimentation[Pain,Lait] Maison[Electricité,Eau,Gaz] Loisirs";
        QTest::newRow("sub onto another category's sub") << 1 << 0 << 0 << 0 << "";
        QTest::newRow("sub onto a category") << 1 << 0 << 0 << -1 << "";
        QTest::newRow("category onto a sub") << 2 << -1 << 1 << 0 << "";
        QTest::newRow("onto itself") << 1 << -1 << 1 << -1 << "";
    }
    void moveRules() {
        QFETCH(int, fromTop);
        QFETCH(int, fromChild);
        QFETCH(int, toTop);
        QFETCH(int, toChild);
        QFETCH(QString, expected);
        CategoryFixture f;
        CategoryTree t = loaded(f);
        const QString before = CategoryFixture::shape(t);
        QCOMPARE(t.canMove({fromTop, fromChild}, {toTop, toChild}), !expected.isEmpty());
        const NodeRef moved = t.move({fromTop, fromChild}, {toTop, toChild});
        QCOMPARE(CategoryFixture::shape(t), expected.isEmpty() ? before : expected);
        if (!expected.isEmpty()) {
            QCOMPARE(t.node(moved)->id, loaded(f).node({fromTop, fromChild})->id);
        }
        // Moves reach the rows only when positions are saved.
        QCOMPARE(f.storedShape(), before);
    }

    void sortAndSavePositions() {
        CategoryFixture f;
        f.row(1, "électricité verte", 1, 8); // under Loisirs
        f.row(1, "Ecole", 1, 9);
        CategoryTree t = loaded(f);
        t.sortAlphabetically();
        const QString sorted = QStringLiteral(
            "Alimentation[Lait,Pain] Loisirs[Ecole,électricité verte] Maison[Eau,Electricité,Gaz]");
        QCOMPARE(CategoryFixture::shape(t), sorted);
        QVERIFY(f.storedShape() != sorted);
        t.savePositions();
        QCOMPARE(f.storedShape(), sorted);
        const std::vector<NodeRef> order = t.displayOrder();
        for (int i = 0; i < static_cast<int>(order.size()); ++i) {
            QCOMPARE(f.pos(t.node(order[i])->id), qint64(i));
        }
        QCOMPARE(f.pos(f.salaire), qint64(9));
    }

    // Added rows stand in their place in the stored order at once, so an editor closed without saving
    // positions leaves them where they were shown.
    void addedRowsHaveAPlaceBeforeSaving() {
        CategoryFixture f;
        CategoryTree t = loaded(f);
        const NodeRef cat = t.addCategory(QStringLiteral("Santé"));
        QCOMPARE(cat, (NodeRef{3, -1}));
        const NodeRef sub = t.addSubCategory({0, 1}, QStringLiteral("Fromage")); // from a sub: its parent
        QCOMPARE(sub, (NodeRef{0, 2}));
        QCOMPARE(t.addSubCategory({3, -1}, QStringLiteral("Pharmacie")), (NodeRef{3, 0}));
        const QString expected = QStringLiteral(
            "Alimentation[Pain,Lait,Fromage] Maison[Eau,Gaz,Electricité] Loisirs Santé[Pharmacie]");
        QCOMPARE(CategoryFixture::shape(t), expected);
        QCOMPARE(f.storedShape(), expected);
        QCOMPARE(f.budgetRows(t.categoryId(sub), t.subCategoryId(sub)), qint64(11));
        QCOMPARE(f.budgetRows(t.categoryId(cat), -1), qint64(11));
        QCOMPARE(f.db().scalar("SELECT CategoryType FROM BANKCATEGORY WHERE Id=?", {t.subCategoryId(sub)}),
                 qint64(1));
    }
};

CARTOVANEL_TEST(CategoryTreeTest)
#include "CategoryTreeTest.moc"
