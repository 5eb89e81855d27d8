// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "categories/Budget.h"
#include "categories/CategoryTree.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class CategoryTreeWidget;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidgetItem;

// The editor of one category tree (expenses or income) of the current folder. Browsing: the tree and
// its buttons; entry: the panel Pan_Enter with the title of the node being added or renamed.
// " &Fermer" writes the display order into the rows and closes with OK; the title-bar close leaves the
// stored order as it was.
class TEnterBankCategory : public QDialog {
    Q_OBJECT
public:
    TEnterBankCategory(WindowContext& ctx, QWidget* parent, CategoryType categoryType, const QString& nodePath = {});

    CategoryTree& tree() { return tree_; }
    // "AddCategory", "AddSubCategory", "EditCategory", or empty while browsing.
    const QString& mode() const { return mode_; }

    // The tree's pop-up menu: addOnly shows only the two adding items (the " &Ajouter" button).
    QMenu* popupMenu() const { return Popup_Category; }
    void showPopup(const QPoint& globalPos, bool addOnly);

    void Popup_Category_AddCategoryClick();
    void Popup_Category_AddSubCategoryClick();
    void Btn_Tree_AddClick();
    void Btn_Tree_EditClick();
    void Btn_Tree_DeleteClick();
    void Popup_Category_TransferClick();
    void Popup_Category_SortClick();
    void Btn_OkClick();
    void Btn_CancelClick();
    void Btn_CloseClick();
    // One year back or forward, after keeping what the month fields show.
    void Btn_Budget_DecClick();
    void Btn_Budget_IncClick();

    // The year the budget panel shows, and its buffer (what Ok will write).
    int budgetYear() const { return budgetYear_; }
    const BudgetBuffer& budgetBuffer() const { return budget_; }
    // True while the month fields can be typed in: an entry on a node without sub-categories.
    bool budgetEditable() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildLayout();
    void startEntry(const QString& mode, const QString& title);
    void updateState();
    void popupAboutToShow();
    void dropNode(const NodeRef& from, const NodeRef& to);
    template <typename F> void guarded(F f);
    void buildBudgetPanel(QWidget* parent, QWidget*& panel);
    // The budget of the selected node, read afresh.
    void loadBudget();
    void showBudgetYear();
    BudgetMonths shownMonths() const;
    void keepShownBudget();
    // Whether every month shown reads as an amount; the first that does not is refused with the amount
    // message and selected.
    bool shownMonthsRead();
    void moveBudgetYear(int delta);
    void updateBudgetTotal();

    WindowContext& ctx_;
    CategoryTree tree_;
    QString mode_;
    bool addOnly_ = false;

    CategoryTreeWidget* Tree_Category = nullptr;
    QWidget* Pan_Enter = nullptr;
    QWidget* Pan_Budget_Enter = nullptr;
    QLineEdit* Ed_Title = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Tree_Add = nullptr;
    QPushButton* Btn_Tree_Edit = nullptr;
    QPushButton* Btn_Tree_Delete = nullptr;
    QPushButton* Btn_Close = nullptr;
    QMenu* Popup_Category = nullptr;
    QAction* Popup_Category_AddCategory = nullptr;
    QAction* Popup_Category_AddSubCategory = nullptr;
    QAction* Popup_Category_Edit = nullptr;
    QAction* Popup_Category_Delete = nullptr;
    QAction* Popup_Category_Transfer = nullptr;
    QAction* Popup_Category_Sort = nullptr;
    QList<QAction*> separators_;

    BudgetBuffer budget_;
    int budgetYear_ = 0;
    QLabel* Lab_Budget_Year = nullptr;
    QLabel* Lab_Budget_Total = nullptr;
    QPushButton* Btn_Budget_Dec = nullptr;
    QPushButton* Btn_Budget_Inc = nullptr;
    QLineEdit* Ed_Months[12] = {};
};
