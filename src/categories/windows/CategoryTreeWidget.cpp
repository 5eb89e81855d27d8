// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/windows/CategoryTreeWidget.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace {

QPixmap drawCategoryImage() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A folder: a tab on top of a wider body.
    QPainterPath tab;
    tab.addRoundedRect(QRectF(1.5, 2.5, 6, 3), 1, 1);
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    p.setPen(QPen(QColor(0x9a, 0x6a, 0x10), 1));
    p.setBrush(QColor(0xf0, 0xc0, 0x40));
    p.drawPath(tab.united(body));
    p.setPen(QPen(QColor(0xfb, 0xe4, 0x9a), 1));
    p.drawLine(QPointF(2.5, 6.5), QPointF(13.5, 6.5));
    return pm;
}

QPixmap drawSubCategoryImage() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet with a folded corner and two text lines.
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(12.5, 4.5);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x30, 0x5a, 0x9a), 1));
    p.setBrush(QColor(0xe4, 0xee, 0xfc));
    p.drawPath(sheet);
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
    p.setPen(QPen(QColor(0x50, 0x80, 0xc8), 1));
    p.drawLine(QPointF(5, 8.5), QPointF(11, 8.5));
    p.drawLine(QPointF(5, 11.5), QPointF(11, 11.5));
    return pm;
}

} // namespace

QIcon CategoryTreeWidget::image(int number) {
    static const QIcon category(drawCategoryImage());
    static const QIcon sub(drawSubCategoryImage());
    return number == 1 ? category : sub;
}

CategoryTreeWidget::CategoryTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("Tree_Category"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
}

void CategoryTreeWidget::fill(const CategoryTree& tree, const NodeRef& select) {
    QSet<qint64> expanded;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isExpanded()) {
            expanded.insert(topLevelItem(i)->data(0, Qt::UserRole).toLongLong());
        }
    }
    const bool firstFill = topLevelItemCount() == 0;
    clear();
    for (const CategoryNode& c : tree.nodes()) {
        auto* top = new QTreeWidgetItem(this, QStringList{c.title});
        top->setData(0, Qt::UserRole, c.id);
        top->setIcon(0, image(1));
        for (const CategoryNode& s : c.children) {
            auto* child = new QTreeWidgetItem(top, QStringList{s.title});
            child->setData(0, Qt::UserRole, s.id);
            child->setIcon(0, image(2));
        }
        if (!firstFill && expanded.contains(c.id)) {
            top->setExpanded(true);
        }
    }
    this->select(select);
}

NodeRef CategoryTreeWidget::refOf(const QTreeWidgetItem* item) const {
    if (!item) {
        return {};
    }
    if (QTreeWidgetItem* parent = item->parent()) {
        return {indexOfTopLevelItem(parent), parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))};
    }
    return {indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)), -1};
}

QTreeWidgetItem* CategoryTreeWidget::itemOf(const NodeRef& ref) const {
    if (ref.top < 0 || ref.top >= topLevelItemCount()) {
        return nullptr;
    }
    QTreeWidgetItem* top = topLevelItem(ref.top);
    if (ref.child < 0) {
        return top;
    }
    return ref.child < top->childCount() ? top->child(ref.child) : nullptr;
}

NodeRef CategoryTreeWidget::currentRef() const {
    const QList<QTreeWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? NodeRef{} : refOf(sel.first());
}

void CategoryTreeWidget::select(const NodeRef& ref) {
    QTreeWidgetItem* item = itemOf(ref);
    if (!item) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    if (item->parent()) {
        item->parent()->setExpanded(true);
    }
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

bool CategoryTreeWidget::dropAllowed(const QPoint& pos, NodeRef* from, NodeRef* to) const {
    if (!canDrop || !drop) {
        return false;
    }
    *from = refOf(currentItem());
    *to = refOf(itemAt(pos));
    return from->valid() && to->valid() && canDrop(*from, *to);
}

void CategoryTreeWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (e->source() == this && canDrop) {
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void CategoryTreeWidget::dragMoveEvent(QDragMoveEvent* e) {
    NodeRef from, to;
    if (dropAllowed(e->position().toPoint(), &from, &to)) {
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void CategoryTreeWidget::dropEvent(QDropEvent* e) {
    if (e->source() != this || !dropAt(e->position().toPoint())) {
        e->ignore();
        return;
    }
    // The owner has rebuilt the items itself: the view must not remove the dragged item afterwards.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
}

bool CategoryTreeWidget::dropAt(const QPoint& pos) {
    NodeRef from, to;
    if (!dropAllowed(pos, &from, &to)) {
        return false;
    }
    drop(from, to);
    return true;
}

void CategoryTreeWidget::contextMenuEvent(QContextMenuEvent* e) {
    if (!contextMenu) {
        QTreeWidget::contextMenuEvent(e);
        return;
    }
    QPoint pos = e->pos();
    if (e->reason() == QContextMenuEvent::Mouse) {
        if (QTreeWidgetItem* item = itemAt(pos)) {
            select(refOf(item));
        }
    } else if (QTreeWidgetItem* item = currentItem()) {
        // From the keyboard the menu opens at the current node, which stays selected.
        pos = visualItemRect(item).center();
    }
    contextMenu(viewport()->mapToGlobal(pos));
    e->accept();
}
