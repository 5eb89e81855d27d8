// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/windows/LedgerGridModel.h"

#include <QString>
#include <QWidget>

class Ledger;
class LedgerView;
class QFrame;
class QLabel;

// The ledger's column titles `Pan_BankOperationHeader`: one panel per column of the grid below it,
// placed over its column, with the ledger's sort arrow. A click on a panel or its caption says which
// column was clicked; what the click sorts is the window's business.
class LedgerHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 28;
    static constexpr int Columns = LedgerGridModel::ColumnCount;

    LedgerHeader(Ledger& ledger, LedgerView& view, QWidget* parent = nullptr);

    QFrame* panel(int column) const { return panels_[column]; }
    QLabel* caption(int column) const { return labels_[column]; }
    // Sets each panel over its column of the grid, the last one running to the right edge.
    void layoutPanels();
    // Draws the ledger's current sort arrows, in the captions' colour.
    void showSortArrows();

Q_SIGNALS:
    void columnClicked(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The column whose right border lies under a point of a panel (its own right edge or the next
    // panel's left edge), or -1; the last column shown has none, it runs to the grid's edge.
    int borderColumn(int panel, const QPoint& pos) const;
    // The room a caption takes in its panel, full or short, with the sort arrow while it shows one.
    int captionWidth(int column, bool shortened) const;
    // Tells the grid what the captions need, so that its columns hold them.
    void measureCaptions();

    Ledger& ledger_;
    // A border drag in progress: the column, where it started and the column's width then.
    int dragColumn_ = -1;
    int dragStartX_ = 0;
    int dragStartWidth_ = 0;
    LedgerView& view_;
    QFrame* panels_[Columns] = {};
    QLabel* labels_[Columns] = {};
    QLabel* arrows_[Columns] = {};
    QString tips_[Columns];
};
