// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Ledger.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Session.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "data/RawStatement.h"
#include "data/TextFold.h"
#include "ledger/Search.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

bool isTextColumn(SortColumn c) {
    return c == SortColumn::Title || c == SortColumn::Category || c == SortColumn::Reference ||
           c == SortColumn::OperationType;
}

QString orderBy(const Session& s) {
    const QString col = columnName(s.sortColumn);
    const QString dir =
        s.sortDirection == SortDirection::Descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // Texts sort as a reader expects, "alice" beside "Alice" and "Ébène" beside "eau": on their folded
    // form, made once per row; ties follow the id in the same direction.
    const QString key = isTextColumn(s.sortColumn) ? QStringLiteral("fold(BANKOPERATION.%1)").arg(col)
                                                   : QStringLiteral("BANKOPERATION.") + col;
    return QStringLiteral(" ORDER BY ") + key + QLatin1Char(' ') + dir + QStringLiteral(", BANKOPERATION.Id ") + dir;
}

const char* const selectLines =
    "SELECT Id, Id_Automatic, OperationDate, Title, Reference, Category, OperationType, "
    "Amount, Checked, CheckedDate FROM BANKOPERATION WHERE ";

// Texts that repeat over the rows (categories, types, titles, the usual references) are read into one
// shared string each instead of one allocation per row. Past a number of distinct values a column is
// taken as unique texts, which only fill the pool.
class TextPool {
public:
    QString get(sqlite3_stmt* st, int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        const int n = p ? sqlite3_column_bytes(st, col) : 0;
        if (n == 0) {
            return {};
        }
        const std::string_view key(p, static_cast<size_t>(n));
        if (const auto it = texts_.find(key); it != texts_.end()) {
            return it->second;
        }
        QString t = QString::fromUtf8(p, n);
        if (texts_.size() < maxDistinct) {
            texts_.emplace(std::string(key), t);
        }
        return t;
    }

private:
    static constexpr size_t maxDistinct = 20000;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts_;
};

struct LinePools {
    TextPool title, reference, category, type;
};

LedgerLine lineAt(sqlite3_stmt* st, LinePools& pools) {
    LedgerLine l;
    l.Id = sqlite3_column_int64(st, 0);
    l.Id_Automatic = sqlite3_column_type(st, 1) == SQLITE_NULL ? -1 : sqlite3_column_int64(st, 1);
    l.OperationDate = dateAt(st, 2);
    l.Title = pools.title.get(st, 3);
    l.Reference = pools.reference.get(st, 4);
    l.Category = pools.category.get(st, 5);
    l.OperationType = pools.type.get(st, 6);
    l.Amount = sqlite3_column_double(st, 7);
    l.Checked = sqlite3_column_int64(st, 8) != 0;
    l.CheckedDate = dateAt(st, 9);
    return l;
}

LedgerLine lineAt(sqlite3_stmt* st) {
    LinePools pools;
    return lineAt(st, pools);
}

// The key a text column sorts on: the folded text's UTF-8 bytes, compared byte by byte, which is the
// order the statement's ORDER BY fold(column) gives.
QByteArray foldedKey(const QString& t) {
    return TextFold::fold(t).toUtf8();
}

enum class SortKey { OperationDate, CheckedDate, Checked, Text, Amount };

struct SortOrder {
    SortKey key = SortKey::OperationDate;
    QString LedgerLine::*text = nullptr;
    bool desc = false;
};

SortOrder sortOrderOf(const Session& s) {
    SortOrder o;
    o.desc = s.sortDirection == SortDirection::Descending;
    switch (s.sortColumn) {
    case SortColumn::OperationDate:
        o.key = SortKey::OperationDate;
        break;
    case SortColumn::CheckedDate:
        o.key = SortKey::CheckedDate;
        break;
    case SortColumn::Checked:
        o.key = SortKey::Checked;
        break;
    case SortColumn::Amount:
        o.key = SortKey::Amount;
        break;
    case SortColumn::Title:
        o.key = SortKey::Text;
        o.text = &LedgerLine::Title;
        break;
    case SortColumn::Category:
        o.key = SortKey::Text;
        o.text = &LedgerLine::Category;
        break;
    case SortColumn::Reference:
        o.key = SortKey::Text;
        o.text = &LedgerLine::Reference;
        break;
    case SortColumn::OperationType:
        o.key = SortKey::Text;
        o.text = &LedgerLine::OperationType;
        break;
    }
    return o;
}

// -1, 0, 1: a against b on the sort column, ascending (texts through their folded keys).
int compareColumn(const SortOrder& o, const LedgerLine& a, const LedgerLine& b, const QByteArray* ka,
                  const QByteArray* kb) {
    const auto cmp = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (o.key) {
    case SortKey::OperationDate:
        return cmp(a.OperationDate, b.OperationDate);
    case SortKey::CheckedDate:
        return cmp(a.CheckedDate, b.CheckedDate);
    case SortKey::Checked:
        return cmp(a.Checked, b.Checked);
    case SortKey::Amount:
        return cmp(a.Amount, b.Amount);
    case SortKey::Text: {
        const int c = ka->compare(*kb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
    return 0;
}

// True when a comes before b: the column, then the id, both in the sort's direction.
bool before(const SortOrder& o, const LedgerLine& a, const LedgerLine& b, const QByteArray* ka,
            const QByteArray* kb) {
    int c = compareColumn(o, a, b, ka, kb);
    if (c == 0) {
        c = a.Id < b.Id ? -1 : (a.Id > b.Id ? 1 : 0);
    }
    return o.desc ? c > 0 : c < 0;
}

} // namespace

void Ledger::setSelectedRow(int row) {
    selectedRow_ = row;
    Q_EMIT selectionChanged(row);
}

qint64 Ledger::selectedOperationId() const {
    return selectedRow_ >= 0 && selectedRow_ < static_cast<int>(lines_.size()) ? lines_[selectedRow_].Id : -1;
}

int Ledger::rowOfOperation(qint64 id) const {
    if (id < 0) {
        return -1;
    }
    const auto n = static_cast<int>(lines_.size());
    if (selectedRow_ >= 0 && selectedRow_ < n && lines_[selectedRow_].Id == id) {
        return selectedRow_;
    }
    if (!rowIndexValid_) {
        // The operations a command reaches outside the selection are mostly the recent ones, at one
        // end of the ledger in date order: a look at both ends comes before sorting every id.
        const int ends = std::min(n, 256);
        for (int i = 0; i < ends; ++i) {
            if (lines_[static_cast<size_t>(n - 1 - i)].Id == id) {
                return n - 1 - i;
            }
            if (lines_[static_cast<size_t>(i)].Id == id) {
                return i;
            }
        }
        rowIndex_.clear();
        rowIndex_.reserve(lines_.size());
        for (int i = 0; i < n; ++i) {
            rowIndex_.emplace_back(lines_[i].Id, i);
        }
        std::sort(rowIndex_.begin(), rowIndex_.end());
        rowIndexValid_ = true;
    }
    const auto it = std::lower_bound(rowIndex_.begin(), rowIndex_.end(), std::pair<qint64, int>(id, -1));
    return it != rowIndex_.end() && it->first == id ? it->second : -1;
}

OperationFilter Ledger::BuildOperationFilter(qint64 accountId, const OperationCriteria& criteria) const {
    return ::BuildOperationFilter(accountId, criteria);
}

void Ledger::RefreshOperationList(qint64 selectId, bool full) {
    const Session& s = session();
    if (!full) {
        const int row = rowOfOperation(selectId);
        if (row < 0 || !s.hasAccount()) {
            // Not a line of this ledger: only a full reload can place it.
            RefreshOperationList(selectId, true);
            return;
        }
        const OperationFilter f = BuildOperationFilter(s.accountId(), s.ledgerFilter);
        RawStatement st(db().raw(), (QLatin1String(selectLines) + QStringLiteral("BANKOPERATION.Id=? AND ") +
                                     f.condition + orderBy(s))
                                        .toUtf8());
        QVariantList binds{selectId};
        binds << f.binds;
        st.bind(binds);
        if (!st.step()) {
            // The operation no longer matches the filter (or is gone): the ledger is rebuilt without it.
            RefreshOperationList(selectId, true);
            return;
        }
        const double previousAmount = lines_[row].Amount;
        lines_[row] = lineAt(st.get());
        amountsChangedFrom(row); // the same operation on the same row: the row index still holds
        Q_EMIT ledgerRowChanged(row, previousAmount);
        return;
    }
    fullReload(selectId, true);
}

void Ledger::reloadFiltered(qint64 selectId) {
    fullReload(selectId, false);
}

void Ledger::fullReload(qint64 selectId, bool tellEvolution) {
    const Session& s = session();
    if (s.accountId() == linesAccount_) {
        lines_.clear(); // keeps its capacity for this account's reload
    } else {
        std::vector<LedgerLine>().swap(lines_);
        std::vector<std::pair<qint64, int>>().swap(rowIndex_);
        std::vector<qint64>().swap(prefix_);
        linesAccount_ = s.accountId();
    }
    linesChangedFrom(0);
    prefix_.clear();
    int selected = -1;
    if (s.hasAccount()) {
        const OperationFilter f = BuildOperationFilter(s.accountId(), s.ledgerFilter);
        if (!filterIsActive(s.ledgerFilter)) {
            // The vector is sized once: growing it by doubling would copy every line on the way and
            // hold two copies at the peak. Some room is left for the operations booked next, each put
            // in at its place without moving the whole ledger to a larger block. The count comes from
            // the account's index; under a filter it would cost a second scan of the rows, so a
            // filtered ledger (a part of the account) grows as it reads.
            RawStatement count(
                db().raw(),
                (QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE ") + f.condition).toUtf8());
            count.bind(f.binds);
            if (count.step()) {
                lines_.reserve(static_cast<size_t>(sqlite3_column_int64(count.get(), 0)) + 256);
            }
        }
        RawStatement st(db().raw(), (QLatin1String(selectLines) + f.condition + orderBy(s)).toUtf8());
        st.bind(f.binds);
        LinePools pools;
        // The running sums are made on the way, with no statement of their own.
        prefix_.reserve(lines_.capacity());
        MoneySum sum;
        while (st.step()) {
            lines_.push_back(lineAt(st.get(), pools));
            sum += lines_.back().Amount;
            prefix_.push_back(sum.micros());
            if (lines_.back().Id == selectId) {
                selected = static_cast<int>(lines_.size()) - 1;
            }
        }
        prefixValid_ = prefix_.size();
        // -1, or an operation the filtered ledger does not show: the last operation.
        if (selected < 0 && !lines_.empty()) {
            selected = static_cast<int>(lines_.size()) - 1;
        }
    }

    const int n = static_cast<int>(lines_.size());
    selectedRow_ = n == 0 ? 0 : selected;
    Q_EMIT ledgerReset();
    Q_EMIT selectionChanged(selectedRow_);
    if (tellEvolution) {
        Q_EMIT evolutionChanged();
    }
}

void Ledger::placeOperation(qint64 operationId, bool isNew) {
    const Session& s = session();
    if (!s.hasAccount()) {
        return;
    }
    const OperationFilter f = BuildOperationFilter(s.accountId(), s.ledgerFilter);
    RawStatement st(
        db().raw(),
        (QLatin1String(selectLines) + QStringLiteral("BANKOPERATION.Id=? AND ") + f.condition).toUtf8());
    QVariantList binds{operationId};
    binds << f.binds;
    st.bind(binds);
    const bool shown = st.step();

    const int old = isNew ? -1 : rowOfOperation(operationId);
    if (old >= 0) {
        const double oldAmount = lines_[old].Amount;
        lines_.erase(lines_.begin() + old);
        linesChangedFrom(old);
        if (selectedRow_ > old) {
            --selectedRow_;
        }
        Q_EMIT lineRemoved(old, oldAmount);
    }
    int row = -1;
    if (shown) {
        LedgerLine l = lineAt(st.get());
        const SortOrder o = sortOrderOf(s);
        const QByteArray key = o.key == SortKey::Text ? foldedKey(l.*o.text) : QByteArray();
        const auto it =
            std::lower_bound(lines_.begin(), lines_.end(), l, [&](const LedgerLine& a, const LedgerLine& b) {
                if (o.key != SortKey::Text) {
                    return before(o, a, b, nullptr, nullptr);
                }
                const QByteArray ka = foldedKey(a.*o.text);
                return before(o, a, b, &ka, &key);
            });
        row = static_cast<int>(it - lines_.begin());
        lines_.insert(it, std::move(l));
        linesChangedFrom(row);
        Q_EMIT lineInserted(row);
    }
    const int n = static_cast<int>(lines_.size());
    // The placed line becomes the selected one; a line the filter hides leaves the selection where the
    // line was.
    selectedRow_ = row >= 0 ? row : (n == 0 ? 0 : std::clamp(old >= 0 ? old : selectedRow_, 0, n - 1));
    Q_EMIT selectionChanged(selectedRow_);
}

void Ledger::tellEvolution(qint64 accountId, const QDate& date, double amount, int sign) {
    if (accountId >= 0 && accountId == session().accountId()) {
        Q_EMIT evolutionShifted(date, amount, sign);
    }
}

void Ledger::sortLines() {
    const SortOrder o = sortOrderOf(session());
    const qint64 selectedId = selectedOperationId();
    const size_t n = lines_.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (o.key == SortKey::Text) {
        // One folded key per distinct text: the lines share their repeated texts, so most keys are
        // made once for many lines.
        std::vector<QByteArray> keys(n);
        std::unordered_map<const QChar*, size_t> made;
        for (size_t i = 0; i < n; ++i) {
            const QString& t = lines_[i].*o.text;
            if (t.isEmpty()) {
                continue;
            }
            const auto [it, fresh] = made.emplace(t.constData(), i);
            keys[i] = fresh ? foldedKey(t) : keys[it->second];
        }
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return before(o, lines_[static_cast<size_t>(a)], lines_[static_cast<size_t>(b)],
                          &keys[static_cast<size_t>(a)], &keys[static_cast<size_t>(b)]);
        });
    } else {
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return before(o, lines_[static_cast<size_t>(a)], lines_[static_cast<size_t>(b)], nullptr,
                          nullptr);
        });
    }
    std::vector<LedgerLine> sorted;
    sorted.reserve(n + 256); // room for the next bookings, as after a full reload
    int selected = -1;
    for (const int i : order) {
        if (lines_[static_cast<size_t>(i)].Id == selectedId) {
            selected = static_cast<int>(sorted.size());
        }
        sorted.push_back(std::move(lines_[static_cast<size_t>(i)]));
    }
    lines_ = std::move(sorted);
    linesChangedFrom(0);
    if (selected >= 0) {
        selectedRow_ = selected;
    }
    Q_EMIT ledgerReset();
    Q_EMIT selectionChanged(selectedRow_);
}

void Ledger::linesChangedFrom(int row) {
    rowIndexValid_ = false;
    amountsChangedFrom(row);
}

void Ledger::amountsChangedFrom(int row) {
    prefixValid_ = std::min(prefixValid_, static_cast<size_t>(std::max(row, 0)));
}

bool Ledger::runningBalanceShown() const {
    const Session& s = session();
    return s.hasAccount() && s.sortColumn == SortColumn::OperationDate && !filterIsActive(s.ledgerFilter);
}

double Ledger::runningBalance(int row) const {
    const size_t n = lines_.size();
    if (row < 0 || static_cast<size_t>(row) >= n) {
        return 0;
    }
    const bool desc = session().sortDirection == SortDirection::Descending;
    const size_t upTo = desc ? n - 1 : static_cast<size_t>(row);
    prefix_.resize(n);
    for (size_t i = prefixValid_; i <= upTo; ++i) {
        prefix_[i] = (i > 0 ? prefix_[i - 1] : 0) + toMicros(lines_[i].Amount);
    }
    prefixValid_ = std::max(prefixValid_, upTo + 1);
    const auto r = static_cast<size_t>(row);
    // Descending, the operations up to this one are this line and the lines below it.
    return fromMicros(desc ? prefix_[n - 1] - (r > 0 ? prefix_[r - 1] : 0) : prefix_[r]);
}

QString Ledger::operationCountText() const {
    const auto n = lines_.size();
    if (n == 0) {
        return {};
    }
    return QStringLiteral("  ") + QString::number(n) +
           (n == 1 ? QStringLiteral(" Opération >>") : QStringLiteral(" Opérations >>"));
}

void Ledger::SortBy(SortColumn column) {
    Session& s = session();
    if (column == s.sortColumn) {
        s.sortDirection = s.sortDirection == SortDirection::Ascending ? SortDirection::Descending
                                                                       : SortDirection::Ascending;
    } else {
        s.sortColumn = column;
    }
    // The lines in memory are the rows the statement would give again: only their order changes.
    sortLines();
}

SortArrow Ledger::sortArrow(const QString& header) const {
    const Session& s = session();
    const bool asc = s.sortDirection == SortDirection::Ascending;
    QString on;
    switch (s.sortColumn) {
    case SortColumn::OperationDate:
    case SortColumn::CheckedDate:
    case SortColumn::Checked:
        on = QStringLiteral("Date");
        break;
    case SortColumn::Title:
    case SortColumn::Category:
        on = QStringLiteral("Title");
        break;
    case SortColumn::Reference:
        on = QStringLiteral("Reference");
        break;
    case SortColumn::OperationType:
        on = QStringLiteral("Type");
        break;
    case SortColumn::Amount:
        on = asc ? QStringLiteral("Flow") : QStringLiteral("Credit");
        break;
    }
    if (header != on) {
        return SortArrow::None;
    }
    return asc ? SortArrow::Up : SortArrow::Down;
}

std::vector<SearchLine> Ledger::searchOperations(qint64 accountId, const OperationCriteria& criteria) const {
    if (accountId < 0) {
        return {};
    }
    return searchAccountOperations(db(), accountId, criteria);
}

int Ledger::goToOperation(qint64 operationId) {
    int row = rowOfOperation(operationId);
    if (row < 0) {
        session().ledgerFilter = OperationCriteria::cleared(clock().today());
        RefreshOperationList(operationId, true);
        row = rowOfOperation(operationId);
    }
    if (row >= 0) {
        setSelectedRow(row);
    }
    return row;
}
