// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class Ledger;
struct LedgerLine;

// The ledger grid's rows over the in-memory ledger lines, followed by the filler rows. It reads only
// the lines already loaded, so painting and scrolling never reach the database.
class LedgerGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        DateColumn,
        TitleColumn,
        ReferenceColumn,
        TypeColumn,
        DebitColumn,
        CreditColumn,
        // The running balance, shown while the ledger is in date order and unfiltered.
        BalanceColumn,
        ColumnCount
    };
    enum Role {
        FillerRole = Qt::UserRole + 1,
        SelectedRole,
        InitialBalanceRole,
        CategoryRole,
        CheckedDateRole
    };

    explicit LedgerGridModel(Ledger& ledger, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The ledger line of a row, nullptr on a filler row.
    const LedgerLine* line(int row) const;
    // The grid's height in pixels, for the empty rows that fill it: taken at the next reload or line
    // put in or taken out.
    void setGridHeight(int pixels) { gridHeight_ = pixels; }
    // Grid rows for a ledger of n lines: enough empty rows to fill the grid, and always the entry row.
    int rowsFor(int lines) const;
    static constexpr int FillerBlock = 8;
    Ledger& ledger() const { return ledger_; }
    // The amount text of a cell ("12,50 €"), empty when the amount belongs to the other column or is 0.
    QString amountText(const LedgerLine& l, int column) const;
    // The running balance of a line row ("1234,56 €"), empty when the ledger does not show it.
    QString balanceText(int row) const;
    // The widest texts a column draws over all the lines (the largest debit, the largest credit; for
    // the running balance its highest and its lowest figure), for the column widths: an amount is never
    // cut. Empty for a column that shows no amount.
    const QStringList& widestTexts(int column) const;

private:
    void reset();
    int targetRows() const;
    void fitFillerRows();
    void linesShifted(int row);
    void lineInserted(int row);
    void lineRemoved(int row, double amount);
    void rowChanged(int row);
    // An amount changed at row: its line and the running balances under it are drawn again.
    void lineChanged(int row, double previousAmount);
    void selectionMoved(int row);
    void measureAmounts();
    void widenAmounts(int row, double shift);
    void makeWidestTexts();

    Ledger& ledger_;
    int shownRows_ = 0;
    int gridHeight_ = 400;
    int selected_ = -1;
    QStringList widest_[ColumnCount];
    // The lowest and highest amounts and running balances the widths are made for.
    double lowest_ = 0, highest_ = 0, balanceLow_ = 0, balanceHigh_ = 0;
};
