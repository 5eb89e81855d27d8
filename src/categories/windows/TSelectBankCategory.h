// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "categories/CategoryTree.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>
#include <QString>

class CategoryTreeWidget;
class QLineEdit;
class QPushButton;
class QWidget;

struct CategoryChoice {
    bool accepted = false;
    qint64 idCategory = -1;
    qint64 idSubCategory = -1;
    QString text;
};

// PickCategory: the picker in expense (1) or income (2) mode with the node of initialText pre-selected.
// On cancel, accepted is false and text is initialText.
CategoryChoice PickCategory(WindowContext& ctx, QWidget* parent, CategoryType categoryType,
                            const QString& initialText);
// EditCategories: the editor of one tree with the node of nodePath pre-selected.
void EditCategories(WindowContext& ctx, QWidget* parent, CategoryType categoryType, const QString& nodePath = {});

// The tree of one type, wholly expanded; the chosen node is recorded as it is selected. A text typed
// above the tree shows only the nodes that hold it (case and accents aside), and a category or a
// sub-category may be added on the spot.
class TSelectBankCategory : public QDialog {
    Q_OBJECT
public:
    TSelectBankCategory(WindowContext& ctx, QWidget* parent, CategoryType categoryType, const QString& initialText);

    // The selected node's ids and path (accepted is set by PickCategory).
    const CategoryChoice& choice() const { return choice_; }

private:
    void Tree_CategoryChange();
    void Ed_CategoryFilterChange(const QString& text);
    // Asks for a title and adds a category (sub: a sub-category of the selected node's category).
    void addNode(bool sub);

    WindowContext& ctx_;
    CategoryTree tree_;
    CategoryChoice choice_;
    QLineEdit* Ed_CategoryFilter = nullptr;
    CategoryTreeWidget* Tree_Category = nullptr;
    QPushButton* Btn_NewCategory = nullptr;
    QPushButton* Btn_NewSubCategory = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
