#pragma once

#include <QAbstractTableModel>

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
    Ledger& ledger() const { return ledger_; }
    // The amount text of a cell ("12,50 €"), empty when the amount belongs to the other column or is 0.
    QString amountText(const LedgerLine& l, int column) const;
    // The running balance of a line row ("1234,56 €"), empty when the ledger does not show it.
    QString balanceText(int row) const;

private:
    void reset();
    int targetRows() const;
    void fitFillerRows();
    void linesShifted(int row);
    void lineInserted(int row);
    void lineRemoved(int row);
    void rowChanged(int row);
    // An amount changed at row: its line and the running balances under it are drawn again.
    void lineChanged(int row);
    void selectionMoved(int row);

    Ledger& ledger_;
    int shownRows_ = 0;
    int selected_ = -1;
};
