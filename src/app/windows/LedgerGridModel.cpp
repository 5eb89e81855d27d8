// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/LedgerGridModel.h"

#include "app/Core.h"
#include "app/windows/LedgerGridDelegate.h"
#include "data/Format.h"
#include "data/Money.h"
#include "ledger/Ledger.h"

#include <algorithm>
#include <cmath>
#include <utility>

LedgerGridModel::LedgerGridModel(Ledger& ledger, QObject* parent)
    : QAbstractTableModel(parent), ledger_(ledger) {
    connect(&ledger_, &Ledger::ledgerReset, this, &LedgerGridModel::reset);
    connect(&ledger_, &Ledger::linesReordered, this, &LedgerGridModel::reordered);
    connect(&ledger_, &Ledger::lineChanged, this, &LedgerGridModel::lineChanged);
    connect(&ledger_, &Ledger::lineInserted, this, &LedgerGridModel::lineInserted);
    connect(&ledger_, &Ledger::lineRemoved, this, &LedgerGridModel::lineRemoved);
    reset(-1);
}

int LedgerGridModel::rowsFor(int n) const {
    // An empty ledger shows one empty row; otherwise the lines are followed by enough empty rows to
    // fill the grid, and always by one at least, the row a new operation is entered on.
    if (n <= 0) {
        return 1;
    }
    const int visible = static_cast<int>(std::lround(gridHeight_ / double(LedgerGridDelegate::RowHeight)));
    if (n < visible) {
        return visible + 1;
    }
    // Past the grid's height the empty rows at the end number 1 to FillerBlock, so that most lines put
    // in or taken out leave the row count as it is: the grid then draws the rows under the line again,
    // where a new row count would make its row header walk every row of the ledger.
    return (n / FillerBlock + 1) * FillerBlock;
}

int LedgerGridModel::targetRows() const {
    return rowsFor(static_cast<int>(ledger_.lines().size()));
}

void LedgerGridModel::fitFillerRows() {
    // A line put in takes the place of a filler row while the grid is not full, and a line taken out
    // leaves one: the rows after the lines follow the ledger's count.
    const int target = targetRows();
    if (shownRows_ > target) {
        beginRemoveRows({}, target, shownRows_ - 1);
        shownRows_ = target;
        endRemoveRows();
    } else if (shownRows_ < target) {
        beginInsertRows({}, shownRows_, target - 1);
        shownRows_ = target;
        endInsertRows();
    }
}

void LedgerGridModel::linesShifted(int row) {
    // A line put in or taken out at row moves the lines under it by one row: they are drawn again
    // rather than told to the grid as a row come or gone, because its row header walks every row of the
    // ledger at each such change. Only the empty rows at the end follow the ledger's row count, which
    // past the grid's height changes once every few lines.
    if (row < shownRows_) {
        Q_EMIT dataChanged(index(row, 0), index(shownRows_ - 1, ColumnCount - 1));
    }
}

LedgerGridModel::Kept LedgerGridModel::selectionKept() const {
    return {selectedId_, selected_ >= 0 && selectedId_ < 0};
}

void LedgerGridModel::keepSelection(const Kept& kept) {
    // Another program's change moves lines under the user's eyes, never the user's selection: it stays
    // on its operation, or on the entry row, and the grid does not scroll to it (the user may be
    // looking elsewhere); only the rows it left and reached are drawn again.
    const int row = kept.entryRow ? static_cast<int>(ledger_.lines().size()) : rowOfOperation(kept.operationId);
    if (row < 0) {
        return;
    }
    const int old = selected_;
    setSelection(row);
    rowChanged(old);
    rowChanged(row);
}

void LedgerGridModel::lineInserted(qint64 operationId) {
    // A line read again elsewhere is taken out and put back: the selection on it goes back with it.
    const bool back = reselect_ == operationId;
    const Kept kept = back ? Kept{operationId, false} : selectionKept();
    reselect_ = -1;
    if (back) {
        tellPending_ = false;
    }
    const int row = ledger_.indexOfLine(operationId);
    if (row < 0 || row >= targetRows()) {
        reset(operationId);
        return;
    }
    const LedgerLine* l = line(row);
    widenAmounts(row, l ? l->Amount : 0);
    fitFillerRows();
    linesShifted(row);
    if (ledger_.tellingElsewhere()) {
        keepSelection(kept);
        return;
    }
    // The line booked or moved is the one the user looks at next.
    selectRow(row);
}

void LedgerGridModel::lineRemoved(qint64 operationId, double amount, qint64 nextOperationId) {
    const Kept kept = selectionKept();
    const int lines = static_cast<int>(ledger_.lines().size());
    const int row = nextOperationId < 0 ? lines : ledger_.indexOfLine(nextOperationId);
    if (row < 0 || row >= shownRows_) {
        reset(operationId);
        return;
    }
    widenAmounts(-1, -amount);
    linesShifted(row);
    fitFillerRows();
    if (ledger_.tellingElsewhere() && kept.operationId != operationId) {
        keepSelection(kept);
        return;
    }
    // The selection stays in place: the line after the one taken out, else the one before, else the
    // empty row of an empty ledger.
    const int next = lines == 0 ? 0 : std::min(row, lines - 1);
    if (ledger_.tellingElsewhere()) {
        // Changed elsewhere, the line comes back at once and the selection with it; deleted there, the
        // selection stays on its place and is told once the change is through.
        reselect_ = operationId;
        keepSelection({line(next) ? line(next)->Id : -1, !line(next)});
        tellPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (std::exchange(tellPending_, false)) {
                    Q_EMIT selectionChanged(selected_);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    selectRow(next);
}

int LedgerGridModel::scanFor(qint64 operationId) const {
    // Once per reload or re-sort, which have just walked every line: a pass more costs less than the
    // ledger's index of ids, made for the look-ups of single commands.
    int row = 0;
    for (const LedgerLine& l : ledger_.lines()) {
        if (l.Id == operationId) {
            return row;
        }
        ++row;
    }
    return -1;
}

void LedgerGridModel::reset(qint64 selectId) {
    reselect_ = -1;
    const Kept kept = selectionKept();
    const bool keep = ledger_.tellingElsewhere() && selectId < 0;
    if (keep) {
        selectId = kept.operationId;
    }
    measureAmounts();
    beginResetModel();
    // The lines and the filler rows after them.
    shownRows_ = targetRows();
    const int n = static_cast<int>(ledger_.lines().size());
    int row = -1;
    if (n == 0) {
        // The entry row of an empty ledger; no row at all without an account.
        row = ledger_.linesAccount() >= 0 ? 0 : -1;
    } else {
        row = selectId >= 0 ? scanFor(selectId) : -1;
        if (keep && kept.entryRow) {
            row = n;
        } else if (row < 0) {
            row = n - 1; // the last operation, when the one asked for is not shown
        }
    }
    setSelection(row);
    endResetModel();
    Q_EMIT selectionChanged(selected_);
}

void LedgerGridModel::reordered() {
    // A header click: the same lines in another order, the selected operation kept (the entry row
    // stays the entry row). The widest amounts do not depend on the order, nor do the balances (each
    // line's is the one after it in date order): they are measured again only when the balance column
    // comes or goes. The row count stays, so the rows are drawn again rather than the grid reset.
    if (ledger_.runningBalanceShown() != measuredBalances_) {
        if (ledger_.runningBalanceShown()) {
            measureAmounts();
        } else {
            // The balances went: the amounts' extremes are those already measured, with no pass.
            balanceHigh_ = 0;
            balanceLow_ = 0;
            measuredBalances_ = false;
            makeWidestTexts();
        }
    }
    if (selectedId_ >= 0) {
        // The direction turned puts the line on the mirrored row: looked at first, before a search.
        const int mirrored = static_cast<int>(ledger_.lines().size()) - 1 - selected_;
        const LedgerLine* l = line(mirrored);
        const int row = l && l->Id == selectedId_ ? mirrored : scanFor(selectedId_);
        setSelection(row >= 0 ? row : selected_);
    }
    if (shownRows_ != targetRows()) {
        beginResetModel();
        shownRows_ = targetRows();
        endResetModel();
    } else if (shownRows_ > 0) {
        Q_EMIT dataChanged(index(0, 0), index(shownRows_ - 1, ColumnCount - 1));
    }
    Q_EMIT selectionChanged(selected_);
}

void LedgerGridModel::setSelection(int row) {
    selected_ = row;
    const LedgerLine* l = line(row);
    selectedId_ = l ? l->Id : -1;
}

void LedgerGridModel::selectRow(int row) {
    const int old = selected_;
    setSelection(row);
    rowChanged(old);
    rowChanged(row);
    Q_EMIT selectionChanged(row);
}

void LedgerGridModel::setSelectedRow(int row) {
    selectRow(row);
}

void LedgerGridModel::selectEntryRow() {
    selectRow(static_cast<int>(ledger_.lines().size()));
}

int LedgerGridModel::rowOfOperation(qint64 operationId) const {
    if (operationId < 0) {
        return -1;
    }
    if (operationId == selectedId_ && line(selected_) && line(selected_)->Id == operationId) {
        return selected_;
    }
    return ledger_.indexOfLine(operationId);
}

bool LedgerGridModel::selectOperation(qint64 operationId) {
    const int row = rowOfOperation(operationId);
    if (row < 0) {
        return false;
    }
    selectRow(row);
    return true;
}

int LedgerGridModel::goToOperation(qint64 operationId) {
    if (!ledger_.revealOperation(ledger_.session().accountId(), operationId)) {
        return -1;
    }
    return selectOperation(operationId) ? selected_ : -1;
}

void LedgerGridModel::rowChanged(int row) {
    if (row >= 0 && row < shownRows_) {
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

void LedgerGridModel::lineChanged(qint64 operationId, double previousAmount) {
    const int row = ledger_.indexOfLine(operationId);
    const LedgerLine* l = line(row);
    if (l) {
        widenAmounts(row, l->Amount - previousAmount);
    }
    rowChanged(row);
    const int lines = static_cast<int>(ledger_.lines().size());
    if (row >= 0 && row < lines && ledger_.runningBalanceShown()) {
        // Every balance from this line on (descending: up to it) follows the new amount.
        const bool desc = ledger_.session().sortDirection == SortDirection::Descending;
        Q_EMIT dataChanged(index(desc ? 0 : row, BalanceColumn), index(desc ? row : lines - 1, BalanceColumn));
    }
}

int LedgerGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}
int LedgerGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const LedgerLine* LedgerGridModel::line(int row) const {
    const auto& lines = ledger_.lines();
    return row >= 0 && row < static_cast<int>(lines.size()) ? &lines[static_cast<size_t>(row)] : nullptr;
}

QString LedgerGridModel::amountText(const LedgerLine& l, int column) const {
    if (l.Amount == 0 || (column == DebitColumn && l.Amount > 0) ||
        (column == CreditColumn && l.Amount < 0)) {
        return {};
    }
    return Format::amount(std::abs(l.Amount)) + QStringLiteral(" ") + ledger_.currencySymbol();
}

QString LedgerGridModel::balanceText(int row) const {
    if (!line(row) || !ledger_.runningBalanceShown()) {
        return {};
    }
    return Format::money(ledger_.runningBalance(row), ledger_.currencySymbol());
}

void LedgerGridModel::measureAmounts() {
    // One pass over the lines, with the reload that already read them all: the extremes decide the
    // widths, and with digits of one width the largest amount is the widest text. The amounts and
    // the balances are measured in the same pass, block by block: a million lines are read once.
    lowest_ = 0;
    highest_ = 0;
    balanceHigh_ = 0;
    balanceLow_ = 0;
    const auto& lines = ledger_.lines();
    measuredBalances_ = ledger_.runningBalanceShown() && !lines.empty();
    // The balances are the sums in date order, whichever way the lines are shown: newest first, a
    // line's balance is the total less the lines above it.
    const bool desc = ledger_.session().sortDirection == SortDirection::Descending;
    const qint64 total = measuredBalances_ ? lines.total() : 0;
    MoneySum sum(0);
    qint64 lowMicros = 0, highMicros = 0;
    const auto seen = [&](qint64 micros) {
        lowMicros = std::min(lowMicros, micros);
        highMicros = std::max(highMicros, micros);
    };
    for (size_t b = 0; b < lines.blockCount(); ++b) {
        for (const LedgerLine& l : lines.block(b)) {
            lowest_ = std::min(lowest_, l.Amount);
            highest_ = std::max(highest_, l.Amount);
            if (!measuredBalances_) {
                continue;
            }
            if (desc) {
                seen(total - sum.micros());
            }
            sum += l.Amount;
            if (!desc) {
                seen(sum.micros());
            }
        }
    }
    balanceHigh_ = fromMicros(highMicros);
    balanceLow_ = fromMicros(lowMicros);
    measuredBalances_ = ledger_.runningBalanceShown();
    makeWidestTexts();
}

void LedgerGridModel::widenAmounts(int row, double shift) {
    // One line put in, taken out or changed: the extremes only widen, from that line's amount and from
    // the shift it gives the balances after it, so a command costs no pass over the lines. A column
    // may stay wider than its lines need until the next reload, never narrower.
    if (const LedgerLine* l = line(row)) {
        lowest_ = std::min(lowest_, l->Amount);
        highest_ = std::max(highest_, l->Amount);
    }
    if (ledger_.runningBalanceShown() && !ledger_.lines().empty()) {
        balanceHigh_ = std::max(balanceHigh_, balanceHigh_ + shift);
        balanceLow_ = std::min(balanceLow_, balanceLow_ + shift);
        if (line(row)) {
            const double own = ledger_.runningBalance(row);
            balanceHigh_ = std::max(balanceHigh_, own);
            balanceLow_ = std::min(balanceLow_, own);
        }
    }
    makeWidestTexts();
}

void LedgerGridModel::makeWidestTexts() {
    const auto texts = [this](double v, int column) {
        LedgerLine l;
        l.Amount = v;
        const QString t = amountText(l, column);
        return t.isEmpty() ? QStringList() : QStringList{t};
    };
    widest_[DebitColumn] = texts(lowest_, DebitColumn);
    widest_[CreditColumn] = texts(highest_, CreditColumn);
    widest_[BalanceColumn].clear();
    if (ledger_.runningBalanceShown() && !ledger_.lines().empty()) {
        const QString symbol = ledger_.currencySymbol();
        widest_[BalanceColumn] = QStringList{Format::money(balanceHigh_, symbol), Format::money(balanceLow_, symbol)};
    }
}

const QStringList& LedgerGridModel::widestTexts(int column) const {
    static const QStringList none;
    return column >= 0 && column < ColumnCount ? widest_[column] : none;
}

QVariant LedgerGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shownRows_) {
        return {};
    }
    const LedgerLine* l = line(index.row());
    switch (role) {
    case FillerRole:
        return l == nullptr;
    case SelectedRole:
        return index.row() == selected_;
    case InitialBalanceRole:
        return l != nullptr && l->isInitialBalance();
    case CategoryRole:
        return l ? l->Category : QString();
    case CheckedDateRole:
        return l && l->Checked && !l->isInitialBalance() ? Format::date(l->CheckedDate) : QString();
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (!l) {
            return {};
        }
        switch (index.column()) {
        case DateColumn:
            return Format::date(l->OperationDate);
        case TitleColumn:
            return role == Qt::ToolTipRole && !l->Category.isEmpty()
                       ? l->Title + QStringLiteral("\n") + l->Category
                       : l->Title;
        case ReferenceColumn:
            return l->Reference;
        case TypeColumn:
            return l->OperationType;
        case DebitColumn:
        case CreditColumn:
            return amountText(*l, index.column());
        case BalanceColumn:
            return balanceText(index.row());
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return index.column() >= DebitColumn ? int(Qt::AlignRight | Qt::AlignVCenter)
                                             : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}
