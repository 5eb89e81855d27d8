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

LedgerLine LedgerLine::of(const BankOperationRow& r) {
    LedgerLine l;
    l.Id = r.Id;
    l.OperationDate = r.OperationDate;
    l.Title = r.Title;
    l.Reference = r.Reference;
    l.Category = r.Category;
    l.OperationType = r.OperationType;
    l.Amount = r.Amount;
    l.Checked = r.Checked;
    l.CheckedDate = r.CheckedDate;
    l.Id_Automatic = r.Id_Automatic;
    return l;
}

// Lines sorted on a column compare on it, then on the id; a text column on its folded key.
size_t Ledger::sortedPlace(const LedgerLine& l) const {
    const SortOrder o = sortOrderOf(session());
    const QByteArray key = o.key == SortKey::Text ? foldedKey(l.*o.text) : QByteArray();
    const auto it = std::lower_bound(lines_.begin(), lines_.end(), l, [&](const LedgerLine& a, const LedgerLine& b) {
        if (o.key != SortKey::Text) {
            return before(o, a, b, nullptr, nullptr);
        }
        const QByteArray ka = foldedKey(a.*o.text);
        return before(o, a, b, &ka, &key);
    });
    return static_cast<size_t>(it - lines_.begin());
}

int Ledger::findLine(const LedgerLine& sortedOn) const {
    if (const size_t at = sortedPlace(sortedOn); at < lines_.size() && lines_[at].Id == sortedOn.Id) {
        return static_cast<int>(at);
    }
    return indexOfLine(sortedOn.Id);
}

int Ledger::indexOfLine(qint64 id) const {
    if (id < 0) {
        return -1;
    }
    const auto n = static_cast<int>(lines_.size());
    if (recent_.first == id && recent_.second >= 0 && recent_.second < n &&
        lines_[static_cast<size_t>(recent_.second)].Id == id) {
        return recent_.second;
    }
    if (!rowIndexValid_) {
        // The operations a command reaches outside the one it just touched are mostly the recent
        // ones, at one end of the ledger in date order: a look at both ends comes before sorting
        // every id.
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

void Ledger::RefreshOperationList(qint64 accountId, qint64 selectId, bool full) {
    if (!full) {
        if (accountId < 0 || accountId != linesAccount_ || selectId < 0) {
            // Not a line of this ledger: only a full reload can place it.
            fullReload(accountId, selectId, true);
            return;
        }
        const Session& s = session();
        const OperationFilter f = BuildOperationFilter(accountId, s.ledgerFilter);
        RawStatement st(db().raw(), (QLatin1String(selectLines) + QStringLiteral("BANKOPERATION.Id=? AND ") +
                                     f.condition + orderBy(s))
                                        .toUtf8());
        QVariantList binds{selectId};
        binds << f.binds;
        st.bind(binds);
        // A line read again in place keeps the values it is sorted on: they find it.
        LedgerLine l;
        int row = -1;
        if (st.step()) {
            l = lineAt(st.get());
            row = findLine(l);
        }
        if (row < 0) {
            // The operation no longer matches the filter (or is gone, or was never a line): the ledger
            // is rebuilt without it.
            fullReload(accountId, selectId, true);
            return;
        }
        const double previousAmount = lines_[static_cast<size_t>(row)].Amount;
        lines_[static_cast<size_t>(row)] = std::move(l);
        amountsChangedFrom(row); // the same operation on the same row: the row index still holds
        recent_ = {selectId, row};
        Q_EMIT lineChanged(selectId, previousAmount);
        return;
    }
    fullReload(accountId, selectId, true);
}

void Ledger::reloadFiltered(qint64 accountId, qint64 selectId) {
    fullReload(accountId, selectId, false);
}

void Ledger::fullReload(qint64 accountId, qint64 selectId, bool tellEvolution) {
    const Session& s = session();
    if (accountId == linesAccount_) {
        lines_.clear(); // keeps its capacity for this account's reload
    } else {
        std::vector<LedgerLine>().swap(lines_);
        std::vector<std::pair<qint64, int>>().swap(rowIndex_);
        std::vector<qint64>().swap(prefix_);
        linesAccount_ = accountId;
    }
    linesChangedFrom(0);
    prefix_.clear();
    recent_ = {-1, -1};
    if (accountId >= 0) {
        const OperationFilter f = BuildOperationFilter(accountId, s.ledgerFilter);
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
                recent_ = {selectId, static_cast<int>(lines_.size()) - 1};
            }
        }
        prefixValid_ = prefix_.size();
    }
    Q_EMIT ledgerReset(selectId);
    if (tellEvolution) {
        Q_EMIT evolutionChanged();
    }
}

void Ledger::placeOperation(qint64 operationId, bool isNew, const BankOperationRow* before) {
    const qint64 accountId = linesAccount_;
    if (accountId < 0) {
        return;
    }
    const OperationFilter f = BuildOperationFilter(accountId, session().ledgerFilter);
    RawStatement st(
        db().raw(),
        (QLatin1String(selectLines) + QStringLiteral("BANKOPERATION.Id=? AND ") + f.condition).toUtf8());
    QVariantList binds{operationId};
    binds << f.binds;
    st.bind(binds);
    const bool shown = st.step();

    int old = -1;
    if (!isNew) {
        old = before && before->Id == operationId ? findLine(LedgerLine::of(*before)) : indexOfLine(operationId);
    }
    if (old >= 0) {
        const double oldAmount = lines_[static_cast<size_t>(old)].Amount;
        lines_.erase(lines_.begin() + old);
        linesChangedFrom(old);
        const bool last = old >= static_cast<int>(lines_.size());
        const qint64 next = last ? -1 : lines_[static_cast<size_t>(old)].Id;
        recent_ = {next, old};
        Q_EMIT lineRemoved(operationId, oldAmount, next);
    }
    if (shown) {
        LedgerLine l = lineAt(st.get());
        const size_t at = sortedPlace(l);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(l));
        linesChangedFrom(static_cast<int>(at));
        recent_ = {operationId, static_cast<int>(at)};
        Q_EMIT lineInserted(operationId);
    }
}

void Ledger::tellEvolution(qint64 accountId, const QDate& date, double amount, int sign) {
    if (accountId >= 0 && accountId == session().accountId()) {
        Q_EMIT evolutionShifted(date, amount, sign);
    }
}

void Ledger::sortLines() {
    const SortOrder o = sortOrderOf(session());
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
    for (const int i : order) {
        sorted.push_back(std::move(lines_[static_cast<size_t>(i)]));
    }
    lines_ = std::move(sorted);
    linesChangedFrom(0);
    recent_ = {-1, -1};
    Q_EMIT linesReordered();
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
    return linesAccount_ >= 0 && s.sortColumn == SortColumn::OperationDate && !filterIsActive(s.ledgerFilter);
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

bool Ledger::revealOperation(qint64 accountId, qint64 operationId) {
    if (accountId < 0 || operationId < 0) {
        return false;
    }
    if (accountId == linesAccount_ && indexOfLine(operationId) >= 0) {
        return true;
    }
    // The filter the user set stays unless it is what hides an operation of this account.
    if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE Id=? AND Id_Bank=?"),
                    {operationId, accountId}) == 0) {
        return false;
    }
    session().ledgerFilter = OperationCriteria::cleared(clock().today());
    RefreshOperationList(accountId, operationId, true);
    return indexOfLine(operationId) >= 0;
}
