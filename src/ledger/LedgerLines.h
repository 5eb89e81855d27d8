// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <vector>

// One line of the ledger, in query order. Of the operation's Id_Automatic it keeps only whether it is
// the account's opening balance (the one thing a line does with it), which shares the padding after
// Checked: a million lines are 8 MB lighter.
struct LedgerLine {
    qint64 Id = -1;
    QDate OperationDate;
    QString Title, Reference, Category, OperationType;
    double Amount = 0;
    bool Checked = false;
    bool InitialBalance = false; // Id_Automatic is OpeningBalanceMarker
    QDate CheckedDate;
    // The operation's RowVersion when the line was read: the commands on the line are refused when
    // another program changed it since.
    int RowVersion = 0;

    bool isInitialBalance() const { return InitialBalance; }
    // The line an operation's stored values make.
    static LedgerLine of(const BankOperationRow& row);
};

// The ledger's lines in their shown order, held in blocks of about a thousand, each with the sum of its
// amounts: a line put in or taken out anywhere moves the lines of one block and the start of each block
// after it, not every later line, and a running balance adds the block sums before its block and the
// amounts before it in its own. Amounts are summed in millionths (toMicros), like every sum of money.
class LedgerLines {
    using Line = LedgerLine;

public:
    // A block is split in two when it reaches twice this size and joins a neighbour under a quarter.
    static constexpr size_t BlockSize = 1024;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const Line& operator[](size_t i) const {
        const size_t b = blockOf(i);
        return blocks_[b].lines[i - starts_[b]];
    }
    const Line& front() const { return blocks_.front().lines.front(); }
    const Line& back() const { return blocks_.back().lines.back(); }

    void clear() {
        blocks_.clear();
        starts_.clear();
        size_ = 0;
        prefixValid_ = 0;
    }
    // Gives the memory back as well.
    void release() {
        std::vector<Block>().swap(blocks_);
        std::vector<size_t>().swap(starts_);
        std::vector<qint64>().swap(blockPrefix_);
        size_ = 0;
        prefixValid_ = 0;
    }

    // Appends, filling the last block up to BlockSize (a reload).
    void push_back(Line l) {
        const qint64 micros = microsOf(l);
        if (blocks_.empty() || blocks_.back().lines.size() >= BlockSize) {
            blocks_.emplace_back();
            blocks_.back().lines.reserve(BlockSize);
            starts_.push_back(size_);
        }
        Block& b = blocks_.back();
        b.lines.push_back(std::move(l));
        b.sum = addMicros(b.sum, micros);
        b.prefix.clear();
        ++size_;
    }

    void insert(size_t at, Line l) {
        const qint64 micros = microsOf(l);
        if (at >= size_) {
            // At the end: into the last block, which splits when full like any other.
            if (blocks_.empty()) {
                push_back(std::move(l));
                return;
            }
            at = size_;
        }
        const size_t b = at == size_ ? blocks_.size() - 1 : blockOf(at);
        Block& block = blocks_[b];
        block.lines.insert(block.lines.begin() + static_cast<std::ptrdiff_t>(at - starts_[b]), std::move(l));
        block.sum = addMicros(block.sum, micros);
        block.prefix.clear();
        ++size_;
        for (size_t k = b + 1; k < starts_.size(); ++k) {
            ++starts_[k];
        }
        touched(b);
        if (block.lines.size() >= 2 * BlockSize) {
            split(b);
        }
    }

    void erase(size_t at) {
        const size_t b = blockOf(at);
        Block& block = blocks_[b];
        const qint64 micros = microsOf(block.lines[at - starts_[b]]);
        block.lines.erase(block.lines.begin() + static_cast<std::ptrdiff_t>(at - starts_[b]));
        block.sum = addMicros(block.sum, -micros);
        block.prefix.clear();
        --size_;
        for (size_t k = b + 1; k < starts_.size(); ++k) {
            --starts_[k];
        }
        touched(b);
        if (block.lines.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
            starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b));
        } else if (block.lines.size() < BlockSize / 4 && blocks_.size() > 1) {
            join(b + 1 < blocks_.size() ? b : b - 1);
        }
    }

    // Takes out every line the predicate holds for, in one pass, moving the others in place (many
    // lines at once: an import taken back). Blocks left small stay so until a later edit joins them.
    template <class Pred> void removeIf(Pred pred) {
        size_t kept = 0, start = 0;
        for (size_t b = 0; b < blocks_.size(); ++b) {
            Block& block = blocks_[b];
            if (std::erase_if(block.lines, pred) > 0) {
                block.sum = sumOf(block.lines);
                block.prefix.clear();
            }
            if (!block.lines.empty()) {
                if (kept != b) {
                    blocks_[kept] = std::move(block);
                }
                starts_[kept] = start;
                start += blocks_[kept].lines.size();
                ++kept;
            }
        }
        blocks_.resize(kept);
        starts_.resize(kept);
        size_ = start;
        prefixValid_ = 0;
    }

    // The line at i given other values.
    void replace(size_t i, Line l) {
        const size_t b = blockOf(i);
        Block& block = blocks_[b];
        const qint64 oldMicros = microsOf(block.lines[i - starts_[b]]);
        const qint64 newMicros = microsOf(l);
        block.lines[i - starts_[b]] = std::move(l);
        if (oldMicros != newMicros) {
            block.sum = addMicros(addMicros(block.sum, -oldMicros), newMicros);
            block.prefix.clear();
            touched(b);
        }
    }

    // The sum of the amounts of lines 0..i (millionths).
    qint64 sumThrough(size_t i) const {
        const size_t b = blockOf(i);
        const Block& block = blocks_[b];
        if (block.prefix.empty()) {
            block.prefix.reserve(block.lines.size());
            qint64 s = 0;
            for (const Line& l : block.lines) {
                s = addMicros(s, microsOf(l));
                block.prefix.push_back(s);
            }
        }
        return addMicros(prefixBefore(b), block.prefix[i - starts_[b]]);
    }
    qint64 total() const { return blocks_.empty() ? 0 : addMicros(prefixBefore(blocks_.size() - 1), blocks_.back().sum); }

    // Puts the lines in a new order in place: order[k] is the index of the line that goes to k. The
    // lines are moved along the permutation's cycles, so no second copy of them is ever held.
    void permute(const std::vector<quint32>& order);
    // The lines in the opposite order, in place.
    void reverse();

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Line;
        using difference_type = std::ptrdiff_t;
        using pointer = const Line*;
        using reference = const Line&;
        const_iterator() = default;
        const_iterator(const LedgerLines* owner, size_t block, size_t offset)
            : owner_(owner), block_(block), offset_(offset) {}
        reference operator*() const { return owner_->blocks_[block_].lines[offset_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (++offset_ == owner_->blocks_[block_].lines.size()) {
                ++block_;
                offset_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator t = *this;
            ++*this;
            return t;
        }
        bool operator==(const const_iterator& o) const { return block_ == o.block_ && offset_ == o.offset_; }

    private:
        const LedgerLines* owner_ = nullptr;
        size_t block_ = 0, offset_ = 0;
    };
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, blocks_.size(), 0}; }

    // The blocks, for a pass that wants them whole (the lines of each in order).
    size_t blockCount() const { return blocks_.size(); }
    const std::vector<Line>& block(size_t b) const { return blocks_[b].lines; }

private:
    struct Block {
        std::vector<Line> lines;
        qint64 sum = 0;
        // The running sums inside the block, made when a balance in it is first asked for.
        mutable std::vector<qint64> prefix;
    };

    static qint64 addMicros(qint64 a, qint64 b) {
        qint64 r = 0;
        if (__builtin_add_overflow(a, b, &r)) {
            return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        }
        return r;
    }

    size_t blockOf(size_t i) const {
        // The last block first: most reads walk the lines in order or look at the end.
        if (!starts_.empty() && i >= starts_.back()) {
            return starts_.size() - 1;
        }
        const auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
        return static_cast<size_t>(it - starts_.begin()) - 1;
    }

    // The sum of the blocks before b, from sums made once and kept until a block before it changes.
    qint64 prefixBefore(size_t b) const {
        if (blockPrefix_.size() != blocks_.size() + 1) {
            blockPrefix_.resize(blocks_.size() + 1);
            prefixValid_ = std::min(prefixValid_, size_t(1));
        }
        if (prefixValid_ == 0) {
            blockPrefix_[0] = 0;
            prefixValid_ = 1;
        }
        for (; prefixValid_ <= b; ++prefixValid_) {
            blockPrefix_[prefixValid_] = addMicros(blockPrefix_[prefixValid_ - 1], blocks_[prefixValid_ - 1].sum);
        }
        return blockPrefix_[b];
    }
    // Block b's sum or size changed: the prefixes after it are made again when asked for.
    void touched(size_t b) { prefixValid_ = std::min(prefixValid_, b + 1); }

    static qint64 microsOf(const Line& l);
    static qint64 sumOf(const std::vector<Line>& lines) {
        qint64 s = 0;
        for (const Line& l : lines) {
            s = addMicros(s, microsOf(l));
        }
        return s;
    }

    void split(size_t b);
    void join(size_t b);

    std::vector<Block> blocks_;
    std::vector<size_t> starts_; // index of each block's first line
    size_t size_ = 0;
    mutable std::vector<qint64> blockPrefix_;
    mutable size_t prefixValid_ = 0;
};
