// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class Ledger;
struct LedgerLine;

// The ledger grid's rows over the in-memory ledger lines, followed by the filler rows, and the grid's
// selection. The ledger tells its changes by operation; the model turns them into rows. It reads only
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
    // The selection, held as the operation it shows: the selected row is a line's, or the row after
    // the lines (the entry row of a new operation, with no operation); -1 with no account shown. A
    // line booked or moved becomes the selected one; a line taken out leaves the selection on its
    // place (the line after it, else the one before, else the entry row of an empty ledger); a
    // reload selects the operation it was told, else the last line; a re-sort keeps the operation.
    int selectedRow() const { return selected_; }
    // The operation of the selected row, or -1 on a filler row.
    qint64 selectedOperationId() const { return selectedId_; }
    void setSelectedRow(int row);
    // Selects the operation's line; false (the selection left as it is) when it is not a line.
    bool selectOperation(qint64 operationId);
    // Selects the row a new operation is entered on, the first after the lines.
    void selectEntryRow();
    // The operation's row, -1 when it is not a line.
    int rowOfOperation(qint64 operationId) const;
    // Shows the operation of the current account, the ledger filter cleared and the lines read again
    // first when it hides it; returns its row, or -1 when the operation is not in the account.
    int goToOperation(qint64 operationId);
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

Q_SIGNALS:
    // The selected row moved (or the row it is on was read again with other lines).
    void selectionChanged(int row);

private:
    // The selection as another program's change leaves it.
    struct Kept {
        qint64 operationId;
        bool entryRow;
    };
    Kept selectionKept() const;
    // The selected operation taken out by another program's change, until it is put back.
    qint64 reselect_ = -1;
    // The selection moved by a deletion elsewhere, to be told once the change is through.
    bool tellPending_ = false;
    void keepSelection(const Kept& kept);
    void reset(qint64 selectId);
    void reordered();
    // The selection moved to a row: both rows drawn again, the move told.
    void selectRow(int row);
    void setSelection(int row);
    int scanFor(qint64 operationId) const;
    int targetRows() const;
    void fitFillerRows();
    void linesShifted(int row);
    void lineInserted(qint64 operationId);
    void lineRemoved(qint64 operationId, double amount, qint64 nextOperationId);
    void rowChanged(int row);
    // An amount changed on the operation's line: it and the running balances under it are drawn again.
    void lineChanged(qint64 operationId, double previousAmount);
    void measureAmounts();
    void widenAmounts(int row, double shift);
    void makeWidestTexts();

    Ledger& ledger_;
    int shownRows_ = 0;
    int gridHeight_ = 400;
    int selected_ = -1;
    qint64 selectedId_ = -1;
    QStringList widest_[ColumnCount];
    // The lowest and highest amounts and running balances the widths are made for.
    double lowest_ = 0, highest_ = 0, balanceLow_ = 0, balanceHigh_ = 0;
    // Whether the balances were measured (the ledger showed them at the last measure).
    bool measuredBalances_ = false;
};
