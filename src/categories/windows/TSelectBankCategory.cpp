// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/windows/TSelectBankCategory.h"

#include "categories/windows/CategoryTreeWidget.h"
#include "categories/windows/TEnterBankCategory.h"
#include "data/Database.h"
#include "data/TextFold.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSelectBankCategory::TSelectBankCategory(WindowContext& ctx, QWidget* parent, CategoryType categoryType,
                                         const QString& initialText)
    : QDialog(parent), ctx_(ctx), tree_(*ctx.bank, categoryType) {
    setObjectName(QStringLiteral("TSelectBankCategory"));
    resize(320, 420);
    auto* lay = new QVBoxLayout(this);
    Ed_CategoryFilter = new QLineEdit(this);
    Ed_CategoryFilter->setObjectName(QStringLiteral("Ed_CategoryFilter"));
    Ed_CategoryFilter->setPlaceholderText(QStringLiteral("Filtrer les catégories"));
    Ed_CategoryFilter->setClearButtonEnabled(true);
    lay->addWidget(Ed_CategoryFilter);
    Tree_Category = new CategoryTreeWidget(this);
    Tree_Category->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(Tree_Category, 1);
    auto* adds = new QHBoxLayout;
    Btn_NewCategory = new QPushButton(QStringLiteral("Nouvelle &catégorie"), this);
    Btn_NewCategory->setObjectName(QStringLiteral("Btn_NewCategory"));
    Btn_NewCategory->setAutoDefault(false);
    Btn_NewSubCategory = new QPushButton(QStringLiteral("Nouvelle &sous-catégorie"), this);
    Btn_NewSubCategory->setObjectName(QStringLiteral("Btn_NewSubCategory"));
    Btn_NewSubCategory->setAutoDefault(false);
    adds->addWidget(Btn_NewCategory);
    adds->addWidget(Btn_NewSubCategory);
    lay->addLayout(adds);
    auto* buttons = new QHBoxLayout;
    addOkCancelButtons(buttons, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    Btn_Cancel->setAutoDefault(false);
    lay->addLayout(buttons);
    prepareWindow(ctx_, this, CategoryTree::caption(categoryType));

    connect(Btn_Ok, &QPushButton::clicked, this, [this] {
        if (Tree_Category->currentRef().valid()) {
            accept();
        }
    });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Tree_Category, &QTreeWidget::itemSelectionChanged, this,
            &TSelectBankCategory::Tree_CategoryChange);
    connect(Tree_Category, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
        if (Tree_Category->currentRef().valid()) {
            accept();
        }
    });

    connect(Ed_CategoryFilter, &QLineEdit::textChanged, this, &TSelectBankCategory::Ed_CategoryFilterChange);
    connect(Btn_NewCategory, &QPushButton::clicked, this, [this] { addNode(false); });
    connect(Btn_NewSubCategory, &QPushButton::clicked, this, [this] { addNode(true); });

    runGuarded(ctx_.dialogs, this, [&] { tree_.load(); });
    const NodeRef start =
        initialText.isEmpty() ? NodeRef{tree_.isEmpty() ? -1 : 0, -1} : tree_.findPath(initialText);
    Tree_Category->fill(tree_, start);
    Tree_Category->expandAll();
    Tree_CategoryChange();
    Tree_Category->setFocus();
}

void TSelectBankCategory::Ed_CategoryFilterChange(const QString& text) {
    const QString key = TextFold::fold(text.trimmed());
    const auto holds = [&](const QTreeWidgetItem* item) {
        return key.isEmpty() || TextFold::fold(item->text(0)).contains(key);
    };
    // A category stays while it or one of its sub-categories holds the text; under a category that
    // holds it every sub-category stays.
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < Tree_Category->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = Tree_Category->topLevelItem(i);
        const bool topHolds = holds(top);
        bool anyChild = false;
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem* child = top->child(j);
            const bool childHolds = holds(child);
            child->setHidden(!topHolds && !childHolds);
            if (childHolds && !key.isEmpty()) {
                anyChild = true;
                if (!first && !topHolds) {
                    first = child;
                }
            }
        }
        top->setHidden(!topHolds && !anyChild);
        top->setExpanded(true);
        if (!first && topHolds && !key.isEmpty()) {
            first = top;
        }
    }
    // The first node that holds the text is the one Enter takes.
    QTreeWidgetItem* current = Tree_Category->currentItem();
    if (first && (!current || current->isHidden() || !holds(current))) {
        Tree_Category->setCurrentItem(first);
    }
    Tree_CategoryChange();
}

void TSelectBankCategory::addNode(bool sub) {
    const NodeRef at = Tree_Category->currentRef();
    if (sub && !at.valid()) {
        ctx_.dialogs.information(this, QStringLiteral("Choisissez d'abord la catégorie de la nouvelle sous-catégorie."));
        return;
    }
    const std::optional<QString> title =
        ctx_.dialogs.askText(this, sub ? QStringLiteral("Nouvelle sous-catégorie") : QStringLiteral("Nouvelle catégorie"),
                             QStringLiteral("Titre :"), Ed_CategoryFilter->text().trimmed());
    if (!title || title->trimmed().isEmpty()) {
        return;
    }
    if (const std::optional<QString> problem = CategoryTree::titleProblem(*title)) {
        ctx_.dialogs.error(this, *problem);
        return;
    }
    NodeRef added;
    if (!runGuarded(ctx_.dialogs, this,
                    [&] { added = sub ? tree_.addSubCategory(at, title->trimmed()) : tree_.addCategory(title->trimmed()); })) {
        return;
    }
    Ed_CategoryFilter->clear();
    Tree_Category->fill(tree_, added);
    Tree_Category->expandAll();
    Tree_CategoryChange();
    Tree_Category->setFocus();
}

void TSelectBankCategory::Tree_CategoryChange() {
    const NodeRef cur = Tree_Category->currentRef();
    Btn_Ok->setEnabled(cur.valid());
    if (!cur.valid()) {
        return;
    }
    if (QTreeWidgetItem* item = Tree_Category->itemOf(cur)) {
        item->setExpanded(true);
    }
    choice_.idCategory = tree_.categoryId(cur);
    choice_.idSubCategory = tree_.subCategoryId(cur);
    choice_.text = tree_.path(cur);
}

CategoryChoice PickCategory(WindowContext& ctx, QWidget* parent, CategoryType categoryType,
                            const QString& initialText) {
    TSelectBankCategory w(ctx, parent, categoryType, initialText);
    if (w.exec() == QDialog::Accepted && w.choice().idCategory >= 0) {
        CategoryChoice c = w.choice();
        c.accepted = true;
        return c;
    }
    CategoryChoice c;
    c.text = initialText;
    return c;
}

void EditCategories(WindowContext& ctx, QWidget* parent, CategoryType categoryType, const QString& nodePath) {
    TEnterBankCategory w(ctx, parent, categoryType, nodePath);
    w.exec();
}
