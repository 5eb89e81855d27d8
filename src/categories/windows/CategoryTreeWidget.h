// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "categories/CategoryTree.h"

#include <QTreeWidget>

#include <functional>

// The tree control of both category windows: one item per node (its row's Id in Qt::UserRole), image 1
// for a category and 2 for a sub-category. Dragging a node onto another asks the owner whether that
// move is allowed and hands the move to it; the control never moves its items on its own.
class CategoryTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTreeWidget(QWidget* parent = nullptr);

    // Rebuilds the items from the tree, keeping the expanded categories open, and selects ref.
    void fill(const CategoryTree& tree, const NodeRef& select);
    NodeRef refOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOf(const NodeRef& ref) const;
    NodeRef currentRef() const;
    void select(const NodeRef& ref);

    // Set by the editor to allow dragging: canDrop decides, drop performs.
    std::function<bool(const NodeRef& from, const NodeRef& to)> canDrop;
    std::function<void(const NodeRef& from, const NodeRef& to)> drop;
    // Set by the editor for its pop-up menu: called with the menu's screen position once the node
    // under the mouse (or, from the keyboard, the current node) is selected.
    std::function<void(const QPoint& globalPos)> contextMenu;

    // Drops the current node on the node at pos (viewport coordinates) when that move is allowed.
    bool dropAt(const QPoint& pos);

    // The two node images, drawn once.
    static QIcon image(int number);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool dropAllowed(const QPoint& pos, NodeRef* from, NodeRef* to) const;
};
