// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTreeWidget>

#include <functional>

// The flat list of the standing-order editor: one item per order, in list order. Dragging an item onto
// another hands the move to the owner (the dragged order goes before the target, or last when dropped
// below the last item); the control never moves its items on its own.
class StandingOrderListWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit StandingOrderListWidget(QWidget* parent = nullptr);

    int currentRow() const;
    void selectRow(int row);

    // Set by the editor: performs the move of row from to stand before row to.
    std::function<void(int from, int to)> drop;
    std::function<void(const QPoint& globalPos)> contextMenu;

    // Drops the current item at pos (viewport coordinates); false when nothing moves.
    bool dropAt(const QPoint& pos);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    int targetAt(const QPoint& pos) const;
};
