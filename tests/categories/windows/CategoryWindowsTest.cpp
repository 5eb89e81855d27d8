// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"
#include "categories/windows/CategoryTreeWidget.h"
#include "categories/windows/TEnterBankCategory.h"
#include "categories/windows/TSelectBankCategory.h"
#include "support/TestMain.h"

#include "CategoryFixture.h"
#include "support/windows/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using testsupport::named;

QPushButton* btn(QWidget* w, const char* name) {
    return named<QPushButton>(w, name);
}
CategoryTreeWidget* treeOf(QWidget* w) {
    return named<CategoryTreeWidget>(w, "Tree_Category");
}
QAction* item(QWidget* w, const char* name) {
    return named<QAction>(w, name);
}

QString currentText(QWidget* w) {
    QTreeWidgetItem* it = treeOf(w)->currentItem();
    return it ? it->text(0) : QString();
}

// The visible items of a menu, by name.
QStringList visibleItems(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isVisible() && !a->isSeparator()) {
            out << a->objectName();
        }
    }
    return out;
}

void clickItem(QTreeWidget* tree, QTreeWidgetItem* it) {
    tree->scrollToItem(it);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(it).center());
}

// Drops the current node onto target, as the end of a drag does.
void dropOnto(CategoryTreeWidget* tree, QTreeWidgetItem* target) {
    tree->dropAt(tree->visualItemRect(target).center());
}

} // namespace

class CategoryWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editorOpensOnThePath() {
        WithWindows<CategoryFixture> f;
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Maison/Gaz"));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Dépenses"));
        QCOMPARE(currentText(&w), QStringLiteral("Gaz"));
        QCOMPARE(treeOf(&w)->topLevelItemCount(), 3);
        QCOMPARE(treeOf(&w)->topLevelItem(1)->childCount(), 3);
        // Browsing state.
        QVERIFY(!named<QWidget>(&w, "Pan_Enter")->isEnabled());
        QVERIFY(!named<QWidget>(&w, "Pan_Budget_Enter")->isEnabled());
        QVERIFY(btn(&w, "Btn_Close")->isEnabled());
        QVERIFY(!btn(&w, "Btn_Ok")->isEnabled());
        QVERIFY(!btn(&w, "Btn_Cancel")->isEnabled());
        for (const char* b : {"Btn_Tree_Add", "Btn_Tree_Edit", "Btn_Tree_Delete"}) {
            QVERIFY2(btn(&w, b)->isEnabled(), b);
        }
        TEnterBankCategory income(*f.ctx, nullptr, CategoryType::Income, QStringLiteral("Inconnue"));
        QCOMPARE(income.windowTitle(), QStringLiteral("Recettes"));
        QCOMPARE(treeOf(&income)->topLevelItemCount(), 1);
        QVERIFY(!treeOf(&income)->currentItem());
        QVERIFY(!btn(&income, "Btn_Tree_Edit")->isEnabled());
        QVERIFY(!btn(&income, "Btn_Tree_Delete")->isEnabled());
    }

    void addButtonShowsOnlyTheAddingItems() {
        WithWindows<CategoryFixture> f;
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense);
        w.show();
        QCOMPARE(currentText(&w), QStringLiteral("Alimentation"));
        QTest::mouseClick(btn(&w, "Btn_Tree_Add"), Qt::LeftButton);
        QMenu* menu = w.popupMenu();
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(visibleItems(menu),
                 (QStringList{"Popup_Category_AddCategory", "Popup_Category_AddSubCategory"}));
        QCOMPARE(menu->geometry().top(), btn(&w, "Btn_Tree_Add")->mapToGlobal(QPoint(0, -42)).y());
        menu->hide();
        // The tree's own menu shows everything that applies.
        w.showPopup(QPoint(10, 10), false);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(visibleItems(menu),
                 (QStringList{"Popup_Category_AddCategory", "Popup_Category_AddSubCategory",
                              "Popup_Category_Edit", "Popup_Category_Delete", "Popup_Category_Sort"}));
        menu->hide();

        // An empty tree offers no sub-category.
        WindowFixture empty;
        empty.addFolder("Vide");
        TEnterBankCategory e(*empty.ctx, nullptr, CategoryType::Expense);
        e.show();
        QVERIFY(!item(&e, "Popup_Category_AddSubCategory")->isEnabled());
        QVERIFY(item(&e, "Popup_Category_AddCategory")->isEnabled());
    }

    void transferItemFollowsTheNode_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption"); // empty: not offered
        QTest::newRow("first node") << "Alimentation"
                                    << "";
        QTest::newRow("category with children") << "Maison"
                                                << "";
        QTest::newRow("category") << "Loisirs"
                                  << "Transfert en sous-catégorie";
        QTest::newRow("sub-category") << "Maison/Eau"
                                      << "Transfert en catégorie";
    }
    void transferItemFollowsTheNode() {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        WithWindows<CategoryFixture> f;
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense);
        w.show();
        // A right click selects the node under the mouse and opens the menu for it.
        CategoryTreeWidget* tree = treeOf(&w);
        QTreeWidgetItem* node = tree->itemOf(w.tree().findPath(path));
        const QPoint at = tree->visualItemRect(node).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &click);
        QCOMPARE(tree->currentItem(), node);
        QMenu* menu = w.popupMenu();
        QTRY_VERIFY(menu->isVisible());
        QAction* transfer = item(&w, "Popup_Category_Transfer");
        QCOMPARE(transfer->isVisible() && transfer->isEnabled(), !caption.isEmpty());
        if (!caption.isEmpty()) {
            QCOMPARE(transfer->text(), caption);
        }
        menu->hide();
    }

    // Adding through the entry panel: the two states, the title rule, the new node selected.
    void addCategoryAndSubCategory() {
        WithWindows<CategoryFixture> f;
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Maison/Eau"));
        w.show();
        item(&w, "Popup_Category_AddCategory")->trigger();
        QCOMPARE(w.mode(), QStringLiteral("AddCategory"));
        auto* title = named<QLineEdit>(&w, "Ed_Title");
        QVERIFY(named<QWidget>(&w, "Pan_Enter")->isEnabled());
        QVERIFY(!btn(&w, "Btn_Ok")->isEnabled());
        QVERIFY(btn(&w, "Btn_Cancel")->isEnabled());
        for (const char* b : {"Btn_Close", "Btn_Tree_Add", "Btn_Tree_Edit", "Btn_Tree_Delete"}) {
            QVERIFY2(!btn(&w, b)->isEnabled(), b);
        }
        QVERIFY(!treeOf(&w)->isEnabled());
        QTest::keyClicks(title, "   ");
        QVERIFY(!btn(&w, "Btn_Ok")->isEnabled());
        title->clear();
        QTest::keyClicks(title, "Sant");
        title->insert(QStringLiteral("é"));
        QVERIFY(btn(&w, "Btn_Ok")->isEnabled());
        QTest::mouseClick(btn(&w, "Btn_Ok"), Qt::LeftButton);
        QVERIFY(w.mode().isEmpty());
        QVERIFY(treeOf(&w)->isEnabled());
        QCOMPARE(currentText(&w), QStringLiteral("Santé"));
        QCOMPARE(
            f.count("BANKCATEGORY", "Title='Santé' AND Level=0 AND CategoryType=1 AND Id_File=?", {f.folder}),
            qint64(1));

        // Enter in the title confirms too; the sub-category goes under the selected category.
        item(&w, "Popup_Category_AddSubCategory")->trigger();
        QTest::keyClicks(title, "Pharmacie");
        QTest::keyClick(title, Qt::Key_Return);
        QVERIFY(w.isVisible());
        QCOMPARE(currentText(&w), QStringLiteral("Pharmacie"));
        QCOMPARE(treeOf(&w)->currentItem()->parent()->text(0), QStringLiteral("Santé"));
        QCOMPARE(
            f.storedShape(),
            QStringLiteral("Alimentation[Pain,Lait] Maison[Eau,Gaz,Electricité] Loisirs Santé[Pharmacie]"));

        // Cancel writes nothing.
        const qint64 rows = f.count("BANKCATEGORY");
        item(&w, "Popup_Category_AddCategory")->trigger();
        QTest::keyClicks(title, "Abandon");
        QTest::mouseClick(btn(&w, "Btn_Cancel"), Qt::LeftButton);
        QVERIFY(w.mode().isEmpty());
        QCOMPARE(f.count("BANKCATEGORY"), rows);
        QVERIFY(btn(&w, "Btn_Close")->isEnabled());
    }

    void renameByDoubleClick() {
        WithWindows<CategoryFixture> f;
        const qint64 op = f.operation(f.maison, f.gaz, "Maison/Gaz");
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense);
        w.show();
        CategoryTreeWidget* tree = treeOf(&w);
        QTreeWidgetItem* maison = tree->topLevelItem(1);
        clickItem(tree, maison);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(maison).center());
        QCOMPARE(w.mode(), QStringLiteral("EditCategory"));
        auto* title = named<QLineEdit>(&w, "Ed_Title");
        QCOMPARE(title->text(), QStringLiteral("Maison"));
        title->setText(QStringLiteral("Logement"));
        QTest::mouseClick(btn(&w, "Btn_Ok"), Qt::LeftButton);
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Logement"));
        QCOMPARE(currentText(&w), QStringLiteral("Logement"));
        QCOMPARE(std::get<2>(f.operationCategory(op)), QStringLiteral("Logement/Gaz"));
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("rowsGone");
        QTest::addColumn<QString>("selectedAfter");
        QTest::newRow("category") << "Maison"
                                  << "Supprimer la catégorie « Maison » et ses 3 sous-catégories ?" << 4 << "Loisirs";
        QTest::newRow("sub-category")
            << "Maison/Gaz"
            << "Supprimer la sous-catégorie « Maison/Gaz » ?" << 1 << "Electricité";
    }
    void deleteAsksFirst() {
        QFETCH(QString, path);
        QFETCH(QString, question);
        QFETCH(int, rowsGone);
        QFETCH(QString, selectedAfter);
        WithWindows<CategoryFixture> f;
        const qint64 rows = f.count("BANKCATEGORY");
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense, path);
        w.show();
        f.dialogs.confirmAnswers.enqueue(false);
        QTest::mouseClick(btn(&w, "Btn_Tree_Delete"), Qt::LeftButton);
        QCOMPARE(f.dialogs.last("confirm"), question);
        QCOMPARE(f.count("BANKCATEGORY"), rows);
        f.dialogs.confirmAnswers.enqueue(true);
        item(&w, "Popup_Category_Delete")->trigger();
        QCOMPARE(f.count("BANKCATEGORY"), rows - rowsGone);
        QCOMPARE(currentText(&w), selectedAfter);
        QVERIFY(!w.tree().findPath(path).valid());
    }

    void transferFromTheMenu() {
        WithWindows<CategoryFixture> f;
        const qint64 op = f.operation(f.maison, f.eau, "Maison/Eau");
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Maison/Eau"));
        w.show();
        item(&w, "Popup_Category_Transfer")->trigger();
        QCOMPARE(treeOf(&w)->topLevelItem(1)->text(0), QStringLiteral("Eau"));
        QCOMPARE(currentText(&w), QStringLiteral("Eau"));
        QCOMPARE(treeOf(&w)->currentItem()->childCount(), 0);
        QCOMPARE(f.operationCategory(op), std::make_tuple(f.eau, qint64(-1), QStringLiteral("Eau")));
    }

    // Moves and sorting reach the rows through " &Fermer" only; the title-bar close keeps the stored order.
    void positionsAreSavedOnCloseOnly() {
        const QString stored = QStringLiteral("Alimentation[Pain,Lait] Maison[Eau,Gaz,Electricité] Loisirs");
        {
            WithWindows<CategoryFixture> f;
            TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense);
            w.show();
            item(&w, "Popup_Category_Sort")->trigger();
            QCOMPARE(treeOf(&w)->topLevelItem(1)->text(0), QStringLiteral("Loisirs"));
            w.close();
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QCOMPARE(f.storedShape(), stored);
        }
        WithWindows<CategoryFixture> f;
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense);
        w.show();
        CategoryTreeWidget* tree = treeOf(&w);
        // Loisirs dropped on Alimentation goes before it; a sub-category dropped on a category is refused.
        tree->select({2, -1});
        dropOnto(tree, tree->topLevelItem(0));
        QCOMPARE(CategoryFixture::shape(w.tree()),
                 QStringLiteral("Loisirs Alimentation[Pain,Lait] Maison[Eau,Gaz,Electricité]"));
        QCOMPARE(currentText(&w), QStringLiteral("Loisirs"));
        tree->select({2, 2});
        dropOnto(tree, tree->topLevelItem(1));
        tree->select({2, 2});
        dropOnto(tree, tree->topLevelItem(1)->child(0));
        QCOMPARE(CategoryFixture::shape(w.tree()),
                 QStringLiteral("Loisirs Alimentation[Pain,Lait] Maison[Eau,Gaz,Electricité]"));
        tree->select({2, 2});
        dropOnto(tree, tree->topLevelItem(2)->child(0));
        const QString moved = QStringLiteral("Loisirs Alimentation[Pain,Lait] Maison[Electricité,Eau,Gaz]");
        QCOMPARE(CategoryFixture::shape(w.tree()), moved);
        QCOMPARE(tree->topLevelItem(2)->child(0)->text(0), QStringLiteral("Electricité"));
        QCOMPARE(f.storedShape(), stored);
        QTest::mouseClick(btn(&w, "Btn_Close"), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(f.storedShape(), moved);
        QCOMPARE(f.pos(f.loisirs), qint64(0));
        QCOMPARE(f.pos(f.gaz), qint64(7));
    }

    void pickerReturnsTheChosenNode() {
        WithWindows<CategoryFixture> f;
        whenModal([](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Dépenses"));
            QCOMPARE(currentText(w), QStringLiteral("Gaz"));
            QVERIFY(btn(w, "Btn_Ok")->isEnabled());
            QVERIFY(treeOf(w)->topLevelItem(1)->isExpanded());
            CategoryTreeWidget* tree = treeOf(w);
            QVERIFY(tree->topLevelItem(0)->isExpanded()); // the whole tree opens expanded
            clickItem(tree, tree->topLevelItem(0));
            clickItem(tree, tree->topLevelItem(0)->child(1));
            QTest::mouseClick(btn(w, "Btn_Ok"), Qt::LeftButton);
        });
        CategoryChoice c = PickCategory(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Maison/Gaz"));
        QVERIFY(c.accepted);
        QCOMPARE(c.idCategory, f.alim);
        QCOMPARE(c.idSubCategory, f.lait);
        QCOMPARE(c.text, QStringLiteral("Alimentation/Lait"));

        // A double click on a category confirms it with no sub-category.
        whenModal([](QWidget* w) {
            CategoryTreeWidget* tree = treeOf(w);
            QTreeWidgetItem* loisirs = tree->topLevelItem(2);
            clickItem(tree, loisirs);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(loisirs).center());
        });
        c = PickCategory(*f.ctx, nullptr, CategoryType::Expense, QString());
        QVERIFY(c.accepted);
        QCOMPARE(c.idCategory, f.loisirs);
        QCOMPARE(c.idSubCategory, qint64(-1));
        QCOMPARE(c.text, QStringLiteral("Loisirs"));

        // Enter confirms the selected node.
        whenModal([](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Recettes"));
            QTest::keyClick(treeOf(w), Qt::Key_Return);
        });
        c = PickCategory(*f.ctx, nullptr, CategoryType::Income, QStringLiteral("Salaire"));
        QVERIFY(c.accepted);
        QCOMPARE(c.idCategory, f.salaire);
    }

    // The picker opens wholly expanded, keeps the nodes that hold the typed text (case and accents
    // aside), and adds a category or a sub-category on the spot; a "/" is refused.
    void pickerFiltersAndAdds() {
        WithWindows<CategoryFixture> f;
        whenModal([](QWidget* w) {
            CategoryTreeWidget* tree = treeOf(w);
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QVERIFY(tree->topLevelItem(i)->isExpanded());
            }
            auto* filter = named<QLineEdit>(w, "Ed_CategoryFilter");
            QTest::keyClicks(filter, QStringLiteral("ELECTRICITE"));
            QVERIFY(tree->topLevelItem(0)->isHidden());           // Alimentation
            QVERIFY(!tree->topLevelItem(1)->isHidden());          // Maison
            QVERIFY(tree->topLevelItem(1)->child(0)->isHidden()); // Eau
            QVERIFY(!tree->topLevelItem(1)->child(2)->isHidden());
            QVERIFY(tree->topLevelItem(2)->isHidden()); // Loisirs
            QCOMPARE(currentText(w), QStringLiteral("Electricité"));
            filter->clear();
            QTest::keyClicks(filter, QStringLiteral("maison"));
            QVERIFY(!tree->topLevelItem(1)->child(0)->isHidden()); // under a category that holds it, all stay
            QTest::keyClicks(filter, QStringLiteral("x"));
            QVERIFY(tree->topLevelItem(1)->isHidden());
            filter->clear();
            QTest::keyClicks(filter, QStringLiteral("electricite"));
            if (const QByteArray dir = qgetenv("CARTOVANEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
                w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/category-picker.png"));
            }
            QTest::keyClick(filter, Qt::Key_Return);
        });
        CategoryChoice c = PickCategory(*f.ctx, nullptr, CategoryType::Expense, QString());
        QVERIFY(c.accepted);
        QCOMPARE(c.idSubCategory, f.elec);
        QCOMPARE(c.text, QStringLiteral("Maison/Electricité"));

        f.dialogs.textAnswers << QStringLiteral("Jardin");
        whenModal([](QWidget* w) {
            QTest::mouseClick(btn(w, "Btn_NewCategory"), Qt::LeftButton);
            QCOMPARE(currentText(w), QStringLiteral("Jardin"));
            QTest::mouseClick(btn(w, "Btn_Ok"), Qt::LeftButton);
        });
        c = PickCategory(*f.ctx, nullptr, CategoryType::Expense, QString());
        QVERIFY(c.accepted);
        QCOMPARE(c.text, QStringLiteral("Jardin"));
        QVERIFY(c.idCategory >= 0);
        QCOMPARE(c.idSubCategory, qint64(-1));
        const qint64 jardin = c.idCategory;

        f.dialogs.textAnswers << QStringLiteral("Graines");
        whenModal([](QWidget* w) {
            QTest::mouseClick(btn(w, "Btn_NewSubCategory"), Qt::LeftButton);
            QCOMPARE(currentText(w), QStringLiteral("Graines"));
            QTest::mouseClick(btn(w, "Btn_Ok"), Qt::LeftButton);
        });
        c = PickCategory(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Jardin"));
        QVERIFY(c.accepted);
        QCOMPARE(c.text, QStringLiteral("Jardin/Graines"));
        QCOMPARE(c.idCategory, jardin);
        QVERIFY(c.idSubCategory >= 0);

        const qint64 rows = f.count(QStringLiteral("BANKCATEGORY"));
        f.dialogs.textAnswers << QStringLiteral("Auto/Moto");
        f.dialogs.clear();
        whenModal([](QWidget* w) {
            QTest::mouseClick(btn(w, "Btn_NewCategory"), Qt::LeftButton);
            QTest::mouseClick(btn(w, "Btn_Cancel"), Qt::LeftButton);
        });
        c = PickCategory(*f.ctx, nullptr, CategoryType::Expense, QString());
        QVERIFY(!c.accepted);
        QVERIFY(!f.dialogs.last(QStringLiteral("error")).isEmpty());
        QCOMPARE(f.count(QStringLiteral("BANKCATEGORY")), rows);
    }

    void pickerCancelKeepsTheText() {
        WithWindows<CategoryFixture> f;
        whenModal([](QWidget* w) {
            // No node has this path: nothing selected, nothing to confirm.
            QVERIFY(!treeOf(w)->currentItem());
            QVERIFY(!btn(w, "Btn_Ok")->isEnabled());
            QTest::mouseClick(btn(w, "Btn_Cancel"), Qt::LeftButton);
        });
        const CategoryChoice c = PickCategory(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Ancienne/Catégorie"));
        QVERIFY(!c.accepted);
        QCOMPARE(c.text, QStringLiteral("Ancienne/Catégorie"));
        QCOMPARE(c.idCategory, qint64(-1));
        QCOMPARE(c.idSubCategory, qint64(-1));
    }

    // The Budget menu opens the editor of each tree for the open folder.
    void budgetMenuOpensTheEditors() {
        WithWindows<CategoryFixture> f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Famille"));
        for (const char* name : {"Popup_Budget_Expense", "Popup_Budget_Income"}) {
            QAction* a = form.action(QLatin1String(name));
            QVERIFY2(a && a->isEnabled(), name);
        }
        QString title;
        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            QVERIFY(qobject_cast<TEnterBankCategory*>(w));
            item(w, "Popup_Category_AddCategory")->trigger();
            named<QLineEdit>(w, "Ed_Title")->setText(QStringLiteral("Prime"));
            QTest::mouseClick(btn(w, "Btn_Ok"), Qt::LeftButton);
            QTest::mouseClick(btn(w, "Btn_Close"), Qt::LeftButton);
        });
        form.action(QStringLiteral("Popup_Budget_Income"))->trigger();
        QCOMPARE(title, QStringLiteral("Recettes"));
        QCOMPARE(f.storedShape(2), QStringLiteral("Salaire Prime"));
        QCOMPARE(f.pos(f.salaire), qint64(0)); // positions saved by " &Fermer"

        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            w->close();
        });
        form.action(QStringLiteral("Popup_Budget_Expense"))->trigger();
        QCOMPARE(title, QStringLiteral("Dépenses"));

        form.CloseFolder();
        QVERIFY(!form.action(QStringLiteral("Popup_Budget_Expense"))->isEnabled());
    }
};

CARTOVANEL_TEST(CategoryWindowsTest)
#include "CategoryWindowsTest.moc"
