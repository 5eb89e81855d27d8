// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Ledger.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Session.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

#include "data/RawStatement.h"
#include "data/ServerRaw.h"
#include "data/TextFold.h"
#include "ledger/Search.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

bool isTextColumn(SortColumn c) {
    return c == SortColumn::Title || c == SortColumn::Category || c == SortColumn::Reference ||
           c == SortColumn::OperationType;
}

QString orderBy(const Session& s, SqlDialect dialect) {
    const QString col = columnName(s.sortColumn);
    const bool desc = s.sortDirection == SortDirection::Descending;
    const QString dir = desc ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // Texts sort as a reader expects, "alice" beside "Alice" and "Ébène" beside "eau": on their folded
    // form, made once per row; ties follow the id in the same direction.
    if (dialect == SqlDialect::SQLite) {
        const QString key = isTextColumn(s.sortColumn) ? QStringLiteral("fold(BANKOPERATION.%1)").arg(col)
                                                       : QStringLiteral("BANKOPERATION.") + col;
        return QStringLiteral(" ORDER BY ") + key + QLatin1Char(' ') + dir + QStringLiteral(", BANKOPERATION.Id ") +
               dir;
    }
    // A server orders as a file does, which is the order the lines are kept and placed in memory: the
    // folded texts byte by byte (not by the database's locale), a missing text as an empty one, and a
    // missing date before every other. The operation date, which every operation has, keeps the
    // server's own place for a missing one, so that the account's date index gives the order.
    const QString key = isTextColumn(s.sortColumn)
                            ? QStringLiteral("fold(COALESCE(BANKOPERATION.%1, '')) COLLATE \"C\"").arg(col)
                            : QStringLiteral("BANKOPERATION.") + col;
    const QString nulls = s.sortColumn == SortColumn::OperationDate ? QString()
                          : desc                                    ? QStringLiteral(" NULLS LAST")
                                                                    : QStringLiteral(" NULLS FIRST");
    return QStringLiteral(" ORDER BY ") + key + QLatin1Char(' ') + dir + nulls + QStringLiteral(", BANKOPERATION.Id ") +
           dir;
}

const char* const selectLines =
    "SELECT Id, Id_Automatic, OperationDate, Title, Reference, Category, OperationType, "
    "Amount, Checked, CheckedDate, RowVersion FROM BANKOPERATION WHERE ";

// The unique texts of a full load (the titles and references of imported rows, each its own) written
// one after the other into shared UTF-16 buffers instead of one allocation each: every text is a
// QString whose data points into a buffer it holds a reference to, with its own terminating zero, so
// it reads, copies and detaches on a change like any other, and a buffer goes when its last text goes.
// A million lines are spared a million allocations and their headers (about 30 bytes each).
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    ~TextArena() { drop(); }

    QString make(const char* p, int n) {
        // A long text (a pasted note) takes a buffer of its own, as it would anyway.
        if (n > maxText) {
            return QString::fromUtf8(p, n);
        }
        // UTF-8 never takes more UTF-16 units than bytes; one more for the terminating zero.
        if (!buffer_ || used_ + n + 1 > capacity_) {
            next();
        }
        char16_t* const start = data_ + used_;
        char16_t* out = start;
        qsizetype i = 0;
        for (; i < n && static_cast<unsigned char>(p[i]) < 0x80; ++i) {
            *out++ = static_cast<char16_t>(p[i]);
        }
        if (i < n) {
            out = reinterpret_cast<char16_t*>(
                decoder_.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(p + i, n - i)));
        }
        *out = 0;
        const qsizetype length = out - start;
        used_ += length + 1;
        buffer_->ref();
        return QString(QString::DataPointer(buffer_, start, length));
    }

private:
    using Data = QTypedArrayData<char16_t>;
    static constexpr int maxText = 256;
    // Buffers grow from a small first one (an account of a few lines keeps little) to this size.
    static constexpr qsizetype maxCapacity = 16 * 1024;

    void next() {
        drop();
        capacity_ = std::min<qsizetype>(maxCapacity, capacity_ == 0 ? 512 : capacity_ * 2);
        auto [header, data] = Data::allocate(capacity_);
        Q_CHECK_PTR(header);
        buffer_ = header;
        data_ = data;
        used_ = 0;
    }
    void drop() {
        if (buffer_ && !buffer_->deref()) {
            Data::deallocate(buffer_);
        }
        buffer_ = nullptr;
    }

    Data* buffer_ = nullptr;
    char16_t* data_ = nullptr;
    qsizetype capacity_ = 0, used_ = 0;
    QStringDecoder decoder_{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

// Texts that repeat over the rows (categories, types, titles, the usual references) are read into one
// shared string each instead of one allocation per row. Past a number of distinct values a column is
// taken as unique texts, which only fill the pool; once the pool is full, a column whose texts keep
// missing it (the references of an imported file, each its own) is no longer looked up at all. Texts
// not shared go to the arena when there is one (a full load).
class TextPool {
public:
    explicit TextPool(TextArena* arena) : arena_(arena) {}

    QString get(sqlite3_stmt* st, int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        return get(p, p ? sqlite3_column_bytes(st, col) : 0);
    }
    QString get(const char* p, int n) {
        if (n == 0) {
            return {};
        }
        if (given_up_) {
            return unshared(p, n);
        }
        const std::string_view key(p, static_cast<size_t>(n));
        if (const auto it = texts_.find(key); it != texts_.end()) {
            ++hitsWhenFull_;
            return it->second;
        }
        QString t = unshared(p, n);
        if (texts_.size() < maxDistinct) {
            texts_.emplace(std::string(key), t);
            hitsWhenFull_ = 0;
        } else if (++missesWhenFull_ > 1000 && missesWhenFull_ > 8 * hitsWhenFull_) {
            given_up_ = true;
            decltype(texts_)().swap(texts_);
        }
        return t;
    }

private:
    QString unshared(const char* p, int n) { return arena_ ? arena_->make(p, n) : QString::fromUtf8(p, n); }

    static constexpr size_t maxDistinct = 20000;
    TextArena* arena_ = nullptr;
    // Counted once the pool is full: look-ups that found their text, and those that did not.
    size_t hitsWhenFull_ = 0, missesWhenFull_ = 0;
    bool given_up_ = false;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts_;
};

// A single line's texts are allocated on their own: a buffer shared with nothing else would only
// waste its room.
struct LinePools {
    explicit LinePools(bool bulk = false) : arena(bulk ? new TextArena : nullptr) {}
    std::unique_ptr<TextArena> arena;
    TextPool title{arena.get()}, reference{arena.get()}, category{arena.get()}, type{arena.get()};
};

LedgerLine lineAt(sqlite3_stmt* st, LinePools& pools) {
    LedgerLine l;
    l.Id = sqlite3_column_int64(st, 0);
    l.InitialBalance = sqlite3_column_type(st, 1) != SQLITE_NULL && sqlite3_column_int64(st, 1) == OpeningBalanceMarker;
    l.OperationDate = dateAt(st, 2);
    l.Title = pools.title.get(st, 3);
    l.Reference = pools.reference.get(st, 4);
    l.Category = pools.category.get(st, 5);
    l.OperationType = pools.type.get(st, 6);
    l.Amount = sqlite3_column_double(st, 7);
    l.Checked = sqlite3_column_int64(st, 8) != 0;
    l.CheckedDate = dateAt(st, 9);
    l.RowVersion = sqlite3_column_int(st, 10);
    return l;
}

LedgerLine lineAt(sqlite3_stmt* st) {
    LinePools pools;
    return lineAt(st, pools);
}

// The same line from a server's row: the same columns, read from their text.
LedgerLine lineAt(const ServerRows& r, LinePools& pools) {
    LedgerLine l;
    l.Id = r.intAt(0);
    l.InitialBalance = !r.isNull(1) && r.intAt(1) == OpeningBalanceMarker;
    l.OperationDate = r.dateAt(2);
    l.Title = pools.title.get(r.text(3), r.length(3));
    l.Reference = pools.reference.get(r.text(4), r.length(4));
    l.Category = pools.category.get(r.text(5), r.length(5));
    l.OperationType = pools.type.get(r.text(6), r.length(6));
    l.Amount = r.doubleAt(7);
    l.Checked = r.flagAt(8);
    l.CheckedDate = r.isNull(9) ? QDate() : r.dateAt(9);
    l.RowVersion = r.isNull(10) ? 0 : int(r.intAt(10));
    return l;
}

// The one line a statement selects, on either kind of database; none when it selects nothing.
std::optional<LedgerLine> readLine(const Database& db, const QString& sql, const QVariantList& binds) {
    if (db.dialect() == SqlDialect::PostgreSQL) {
        ServerRows r(db, sql.toUtf8(), binds, ServerRows::Size::Few);
        if (!r.next()) {
            return std::nullopt;
        }
        LinePools pools;
        return lineAt(r, pools);
    }
    RawStatement st(db.raw(), sql.toUtf8());
    st.bind(binds);
    if (!st.step()) {
        return std::nullopt;
    }
    return lineAt(st.get());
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


// The rank of each line's text among the folded texts of all the lines (equal folded texts, equal
// ranks: 0 to the count of distinct texts less one), for a sort that then places integers. Lines
// share their repeated texts (the pool of the reload), so a text is told by its storage and folded
// once; the folded bytes of all the texts go into one buffer, and the distinct texts are sorted on
// their first eight bytes before the rest. A column whose texts are nearly all different (the
// references) gains nothing from telling them by their storage, and each look-up in a table as large
// as the ledger misses the cache: after the first few thousand lines, if few of them shared a text,
// the rest are folded as they come (a repeated one then gets the rank of its twin).
std::vector<qint64> textRanks(const LedgerLines& lines, QString LedgerLine::*text) {
    struct Distinct {
        quint64 head; // the first eight bytes of the folded text, big-endian, zero-padded
        quint32 offset, length;
        quint32 index;
    };
    std::vector<Distinct> distinct;
    std::string folded;
    std::vector<quint32> textOf;
    textOf.reserve(lines.size());
    // Open addressing on the texts' storage: one probe for most lines, no node per text.
    std::vector<std::pair<const QChar*, quint32>> slots(1024, {nullptr, 0});
    size_t used = 0;
    const auto slotOf = [&slots](const QChar* p) {
        // The product's high bits: the low ones repeat the address's alignment, and texts laid one
        // after the other in a shared buffer are only two bytes apart at their closest.
        const size_t mask = slots.size() - 1;
        const int bits = __builtin_ctzll(slots.size());
        size_t h = (reinterpret_cast<quintptr>(p) * 0x9E3779B97F4A7C15ull) >> (64 - bits);
        for (; slots[h].first != nullptr && slots[h].first != p; h = (h + 1) & mask) {
        }
        return h;
    };
    const auto addDistinct = [&](const QString& t) {
        const auto offset = static_cast<quint32>(folded.size());
        bool ascii = true;
        for (const QChar c : t) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            for (const QChar c : t) {
                const char ch = static_cast<char>(c.unicode());
                folded.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
            }
        } else {
            const QByteArray k = foldedKey(t);
            folded.append(k.constData(), static_cast<size_t>(k.size()));
        }
        Distinct d{0, offset, static_cast<quint32>(folded.size() - offset), static_cast<quint32>(distinct.size())};
        for (quint32 k = 0; k < 8; ++k) {
            d.head = (d.head << 8) | (k < d.length ? static_cast<unsigned char>(folded[offset + k]) : 0u);
        }
        distinct.push_back(d);
        return d.index;
    };
    const quint32 empty = addDistinct(QString());
    constexpr size_t trial = 4096;
    size_t looked = 0, shared = 0;
    bool hashing = true;
    for (const LedgerLine& l : lines) {
        const QString& t = l.*text;
        if (t.isEmpty()) {
            textOf.push_back(empty);
            continue;
        }
        if (!hashing) {
            textOf.push_back(addDistinct(t));
            continue;
        }
        if (++looked == trial && shared * 8 < trial) {
            hashing = false;
            std::vector<std::pair<const QChar*, quint32>>().swap(slots);
            textOf.push_back(addDistinct(t));
            continue;
        }
        size_t h = slotOf(t.constData());
        if (slots[h].first == nullptr) {
            if (2 * (used + 1) > slots.size()) {
                std::vector<std::pair<const QChar*, quint32>> old(slots.size() * 2, {nullptr, 0});
                old.swap(slots);
                for (const auto& e : old) {
                    if (e.first) {
                        slots[slotOf(e.first)] = e;
                    }
                }
                h = slotOf(t.constData());
            }
            slots[h] = {t.constData(), addDistinct(t)};
            ++used;
        } else {
            ++shared;
        }
        textOf.push_back(slots[h].second);
    }
    std::vector<std::pair<const QChar*, quint32>>().swap(slots);
    const auto less = [&folded](const Distinct& a, const Distinct& b) {
        if (a.head != b.head) {
            return a.head < b.head;
        }
        const std::string_view x(folded.data() + a.offset, a.length), y(folded.data() + b.offset, b.length);
        return x < y;
    };
    // The heads in order by a radix sort (four passes of sixteen bits, a pass skipped when every text
    // has the same digit there), then each run of one head by the rest of its texts.
    {
        std::vector<Distinct> other(distinct.size());
        std::vector<quint32> count(65536);
        for (int shift = 0; shift < 64; shift += 16) {
            std::fill(count.begin(), count.end(), 0);
            for (const Distinct& d : distinct) {
                ++count[(d.head >> shift) & 0xFFFF];
            }
            if (count[(distinct.front().head >> shift) & 0xFFFF] == distinct.size()) {
                continue;
            }
            quint32 at = 0;
            for (quint32& c : count) {
                at += std::exchange(c, at);
            }
            for (const Distinct& d : distinct) {
                other[count[(d.head >> shift) & 0xFFFF]++] = d;
            }
            distinct.swap(other);
        }
    }
    for (size_t k = 0; k < distinct.size();) {
        size_t end = k + 1;
        while (end < distinct.size() && distinct[end].head == distinct[k].head) {
            ++end;
        }
        if (end - k > 1) {
            std::sort(distinct.begin() + static_cast<std::ptrdiff_t>(k), distinct.begin() + static_cast<std::ptrdiff_t>(end), less);
        }
        k = end;
    }
    std::vector<qint64> rankOf(distinct.size());
    qint64 r = 0;
    for (size_t k = 0; k < distinct.size(); ++k) {
        if (k > 0 && less(distinct[k - 1], distinct[k])) {
            ++r;
        }
        rankOf[distinct[k].index] = r;
    }
    std::vector<qint64> ranks;
    ranks.reserve(textOf.size());
    for (const quint32 t : textOf) {
        ranks.push_back(rankOf[t]);
    }
    return ranks;
}

} // namespace

// Lines sorted on a column compare on it, then on the id; a text column on its folded key.
size_t Ledger::sortedPlace(const LedgerLine& l) const {
    const SortOrder o = sortOrderOf(session());
    const QByteArray key = o.key == SortKey::Text ? foldedKey(l.*o.text) : QByteArray();
    // A binary search by index: each look costs a block's, a few steps.
    size_t lo = 0, hi = lines_.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const LedgerLine& a = lines_[mid];
        bool aFirst = false;
        if (o.key != SortKey::Text) {
            aFirst = before(o, a, l, nullptr, nullptr);
        } else {
            const QByteArray ka = foldedKey(a.*o.text);
            aFirst = before(o, a, l, &ka, &key);
        }
        if (aFirst) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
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
        int i = 0;
        for (const LedgerLine& l : lines_) {
            rowIndex_.emplace_back(l.Id, i++);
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
        QVariantList binds{selectId};
        binds << f.binds;
        std::optional<LedgerLine> read =
            readLine(db(), QLatin1String(selectLines) + QStringLiteral("BANKOPERATION.Id=? AND ") + f.condition, binds);
        // A line read again in place keeps the values it is sorted on: they find it.
        LedgerLine l;
        int row = -1;
        if (read) {
            l = std::move(*read);
            row = findLine(l);
        }
        if (row < 0) {
            // The operation no longer matches the filter (or is gone, or was never a line): the ledger
            // is rebuilt without it.
            fullReload(accountId, selectId, true);
            return;
        }
        const double previousAmount = lines_[static_cast<size_t>(row)].Amount;
        // The same operation on the same row: the index of ids still holds.
        lines_.replace(static_cast<size_t>(row), std::move(l));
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
    lines_.release();
    if (accountId != linesAccount_) {
        std::vector<std::pair<qint64, int>>().swap(rowIndex_);
        linesAccount_ = accountId;
    }
    linesMoved();
    recent_ = {-1, -1};
    if (accountId >= 0) {
        const OperationFilter f = BuildOperationFilter(accountId, s.ledgerFilter);
        // The lines fill blocks of their own size as they come: nothing is copied on the way, whatever
        // the account's size, and the block sums are made on the way too.
        const QByteArray sql = (QLatin1String(selectLines) + f.condition + orderBy(s, db().dialect())).toUtf8();
        LinePools pools(true);
        const auto add = [&](LedgerLine&& l) {
            lines_.push_back(std::move(l));
            if (lines_.back().Id == selectId) {
                recent_ = {selectId, static_cast<int>(lines_.size()) - 1};
            }
        };
        if (db().dialect() == SqlDialect::PostgreSQL) {
            ServerRows r(db(), sql, f.binds);
            while (r.next()) {
                add(lineAt(r, pools));
            }
        } else {
            RawStatement st(db().raw(), sql);
            st.bind(f.binds);
            while (st.step()) {
                add(lineAt(st.get(), pools));
            }
        }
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
    QVariantList binds{operationId};
    binds << f.binds;
    std::optional<LedgerLine> shown =
        readLine(db(), QLatin1String(selectLines) + QStringLiteral("BANKOPERATION.Id=? AND ") + f.condition, binds);

    int old = -1;
    if (!isNew) {
        old = before && before->Id == operationId ? findLine(LedgerLine::of(*before)) : indexOfLine(operationId);
    }
    if (old >= 0) {
        const double oldAmount = lines_[static_cast<size_t>(old)].Amount;
        lines_.erase(static_cast<size_t>(old));
        linesMoved();
        const bool last = old >= static_cast<int>(lines_.size());
        const qint64 next = last ? -1 : lines_[static_cast<size_t>(old)].Id;
        recent_ = {next, old};
        Q_EMIT lineRemoved(operationId, oldAmount, next);
    }
    if (shown) {
        LedgerLine l = std::move(*shown);
        const size_t at = sortedPlace(l);
        lines_.insert(at, std::move(l));
        linesMoved();
        recent_ = {operationId, static_cast<int>(at)};
        Q_EMIT lineInserted(operationId);
    }
}

void Ledger::dropLines(const QSet<qint64>& removed, qint64 selectId) {
    if (linesAccount_ < 0 || removed.isEmpty()) {
        return;
    }
    // The selected line, or the first one kept after it, is the one to show.
    qint64 select = -1;
    bool passed = false;
    for (const LedgerLine& l : lines_) {
        if (l.Id == selectId) {
            passed = true;
        }
        if (passed && !removed.contains(l.Id)) {
            select = l.Id;
            break;
        }
    }
    lines_.removeIf([&removed](const LedgerLine& l) { return removed.contains(l.Id); });
    if (select < 0 && !lines_.empty()) {
        select = lines_.back().Id;
    }
    linesMoved();
    recent_ = {-1, -1};
    Q_EMIT ledgerReset(select);
    Q_EMIT evolutionChanged();
}

void Ledger::tellEvolution(qint64 accountId, const QDate& date, double amount, int sign) {
    if (accountId >= 0 && accountId == session().accountId()) {
        Q_EMIT evolutionShifted(date, amount, sign);
    }
}

void Ledger::sortLines() {
    const SortOrder o = sortOrderOf(session());
    const size_t n = lines_.size();
    // Each line's place in the order is decided by one 64-bit key and its id: texts by the rank of
    // their folded key among the distinct texts (folded once per distinct text: the lines share their
    // repeated texts), dates by their day, amounts by an integer in the order of the doubles. The
    // sort moves 24-byte items, not lines; the lines then take their places in one pass.
    struct Item {
        qint64 key;
        qint64 id;
        quint32 index;
    };
    std::vector<Item> items;
    if (o.key == SortKey::Text) {
        // The ranks are dense: the lines go straight to their rank's place (counted first), and only
        // the lines of one rank, which share their text, are sorted, on their ids.
        const std::vector<qint64> rank = textRanks(lines_, o.text);
        const qint64 ranks = rank.empty() ? 0 : *std::max_element(rank.begin(), rank.end()) + 1;
        std::vector<quint32> start(static_cast<size_t>(ranks) + 1, 0);
        for (const qint64 r : rank) {
            ++start[static_cast<size_t>(o.desc ? ranks - 1 - r : r) + 1];
        }
        for (size_t r = 1; r < start.size(); ++r) {
            start[r] += start[r - 1];
        }
        items.resize(n);
        std::vector<quint32> next(start.begin(), start.end() - 1);
        quint32 i = 0;
        for (const LedgerLine& l : lines_) {
            const auto r = static_cast<size_t>(o.desc ? ranks - 1 - rank[i] : rank[i]);
            items[next[r]++] = {rank[i], l.Id, i};
            ++i;
        }
        for (size_t r = 0; r + 1 < start.size(); ++r) {
            if (start[r + 1] - start[r] > 1) {
                const auto from = items.begin() + start[r], to = items.begin() + start[r + 1];
                if (o.desc) {
                    std::sort(from, to, [](const Item& a, const Item& b) { return a.id > b.id; });
                } else {
                    std::sort(from, to, [](const Item& a, const Item& b) { return a.id < b.id; });
                }
            }
        }
    } else {
        items.reserve(n);
        const auto keyOf = [&o](const LedgerLine& l) -> qint64 {
            switch (o.key) {
            case SortKey::OperationDate:
                return l.OperationDate.toJulianDay();
            case SortKey::CheckedDate:
                return l.CheckedDate.toJulianDay();
            case SortKey::Checked:
                return l.Checked ? 1 : 0;
            case SortKey::Amount: {
                // The bits of a double, made to compare as integers in the order of the values; 0
                // and -0 are one value.
                const double d = l.Amount == 0 ? 0.0 : l.Amount;
                qint64 bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                return bits < 0 ? bits ^ std::numeric_limits<qint64>::max() : bits;
            }
            case SortKey::Text:
                break;
            }
            return 0;
        };
        quint32 i = 0;
        for (const LedgerLine& l : lines_) {
            items.push_back({keyOf(l), l.Id, i++});
        }
        if (o.desc) {
            std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
                return a.key != b.key ? a.key > b.key : a.id > b.id;
            });
        } else {
            std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
                return a.key != b.key ? a.key < b.key : a.id < b.id;
            });
        }
    }
    std::vector<quint32> order(n);
    for (size_t k = 0; k < n; ++k) {
        order[k] = items[k].index;
    }
    std::vector<Item>().swap(items);
    lines_.permute(order);
    linesMoved();
    recent_ = {-1, -1};
    Q_EMIT linesReordered();
}

void Ledger::reverseLines() {
    // The lines are in (column, id) order one way: the other way is the same list read backwards.
    lines_.reverse();
    linesMoved();
    recent_ = {-1, -1};
    Q_EMIT linesReordered();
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
    const auto r = static_cast<size_t>(row);
    // Descending, the operations up to this one are this line and the lines below it.
    if (session().sortDirection == SortDirection::Descending) {
        return fromMicros(lines_.total() - (r > 0 ? lines_.sumThrough(r - 1) : 0));
    }
    return fromMicros(lines_.sumThrough(r));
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
    // The lines in memory are the rows the statement would give again: only their order changes.
    if (column == s.sortColumn) {
        s.sortDirection = s.sortDirection == SortDirection::Ascending ? SortDirection::Descending
                                                                       : SortDirection::Ascending;
        reverseLines();
    } else {
        s.sortColumn = column;
        sortLines();
    }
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
