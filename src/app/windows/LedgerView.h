// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/windows/LedgerGridModel.h"

#include <QStringList>
#include <QTableView>

#include <array>

struct WindowContext;
class Ledger;
class LedgerGridDelegate;

// The ledger grid `Grid_BankOperationList`: its own model and delegate over the ledger's lines, its
// column widths, and its mouse and keys. A click selects the row under it; the keys move the
// selection; Return, a double-click and the check picture's line ask for the window's commands
// through signals, so the grid knows no menu.
class LedgerView : public QTableView {
    Q_OBJECT
public:
    // The core keeps the column widths per folder.
    LedgerView(const WindowContext& ctx, Ledger& ledger, QWidget* parent = nullptr);

    LedgerGridModel* ledgerModel() const { return model_; }
    LedgerGridDelegate* ledgerDelegate() const { return delegate_; }
    // Fits the columns to the grid's width (the running balance's only while the ledger shows it); the
    // title column takes what the others leave.
    void layoutColumns();
    // Scrolls the selected row into view.
    void showSelectedRow();
    // A border drag in the header: the column takes the width (never below what its content needs) and
    // the title gives way; the title's own border moves the column after it instead.
    void resizeColumn(int column, int width);
    // The room each caption of the header takes (with its sort arrow when it shows one), in full and
    // in its short form ("Réf."): a column is never narrower than its short caption, nor a date or an
    // amount column than its full one.
    using ColumnWidths = std::array<int, LedgerGridModel::ColumnCount>;
    void setCaptionWidths(const ColumnWidths& full, const ColumnWidths& shortest);
    // What a column's content needs: the date with its checked date, the widest amount of the lines
    // in an amount column; a few letters for the texts.
    int contentWidth(int column) const;
    // The narrowest a column is ever laid out (the title aside, which gives way first when nothing
    // else fits): its content and full caption for the date and the amounts, its short caption for
    // the reference and the type.
    int leastWidth(int column) const;
    // Keeps the widths the columns are laid out from for the open folder, read back when it opens.
    void keepColumnWidths();
    // Those widths as kept: "0,180,100,108,0,0,0" (0: as wide as the content); a text that does not read leaves them.
    QString columnWidthsText() const;
    void setColumnWidthsText(const QString& text);

Q_SIGNALS:
    // Return or a double-click on a row: the operation's editor.
    void modifyRequested();
    // A double-click on the check picture's line of a row that is not the initial balance.
    void checkRequested();
    // A right click, on a row (its index) or below the rows (-1); the position is global.
    void contextMenuRequested(int row, const QPoint& globalPos);
    // The column widths or the scroll position moved: the header and the entry line follow.
    void columnsLaidOut();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void loadColumnWidths();
    // Lays the columns out again when a command changed the widest amount of a column.
    void followAmounts();

    const WindowContext& ctx_;
    Ledger& ledger_;
    // The widths wanted for each column on a wide grid; the title takes what the others leave.
    ColumnWidths wanted_;
    ColumnWidths captionFull_{};
    ColumnWidths captionShort_{};
    // The widest amounts the columns were last laid out for.
    std::array<QStringList, LedgerGridModel::ColumnCount> laidOutWidest_;
    LedgerGridModel* model_;
    LedgerGridDelegate* delegate_;
};
