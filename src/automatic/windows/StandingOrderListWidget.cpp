// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/windows/StandingOrderListWidget.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>

StandingOrderListWidget::StandingOrderListWidget(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("Tree_Automatic"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    header()->setStretchLastSection(false);
}

int StandingOrderListWidget::currentRow() const {
    const QList<QTreeWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? -1 : indexOfTopLevelItem(sel.first());
}

void StandingOrderListWidget::selectRow(int row) {
    QTreeWidgetItem* item = row >= 0 && row < topLevelItemCount() ? topLevelItem(row) : nullptr;
    if (!item) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

int StandingOrderListWidget::targetAt(const QPoint& pos) const {
    if (QTreeWidgetItem* item = itemAt(pos)) {
        return indexOfTopLevelItem(item);
    }
    return topLevelItemCount(); // below the last item: to the end
}

bool StandingOrderListWidget::dropAt(const QPoint& pos) {
    const int from = currentRow();
    const int to = targetAt(pos);
    if (!drop || from < 0 || to == from || to == from + 1) {
        return false;
    }
    drop(from, to);
    return true;
}

void StandingOrderListWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (e->source() == this && drop) {
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void StandingOrderListWidget::dragMoveEvent(QDragMoveEvent* e) {
    if (e->source() == this && drop) {
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void StandingOrderListWidget::dropEvent(QDropEvent* e) {
    if (e->source() != this || !dropAt(e->position().toPoint())) {
        e->ignore();
        return;
    }
    // The owner has rebuilt the items itself: the view must not remove the dragged item afterwards.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
}

void StandingOrderListWidget::contextMenuEvent(QContextMenuEvent* e) {
    if (!contextMenu) {
        QTreeWidget::contextMenuEvent(e);
        return;
    }
    QPoint pos = e->pos();
    if (e->reason() == QContextMenuEvent::Mouse) {
        if (QTreeWidgetItem* item = itemAt(pos)) {
            selectRow(indexOfTopLevelItem(item));
        }
    } else if (QTreeWidgetItem* item = currentItem()) {
        pos = visualItemRect(item).center();
    }
    contextMenu(viewport()->mapToGlobal(pos));
    e->accept();
}
