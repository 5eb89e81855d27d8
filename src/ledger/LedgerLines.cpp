// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/LedgerLines.h"

#include "data/Money.h"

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
    l.InitialBalance = r.Id_Automatic == OpeningBalanceMarker;
    l.RowVersion = r.RowVersion;
    return l;
}

qint64 LedgerLines::microsOf(const LedgerLine& l) {
    return toMicros(l.Amount);
}

void LedgerLines::split(size_t b) {
    // The second half moves to a new block after it; both keep room to grow before the next split.
    Block tail;
    std::vector<Line>& lines = blocks_[b].lines;
    const size_t half = lines.size() / 2;
    tail.lines.reserve(BlockSize + BlockSize / 2);
    std::move(lines.begin() + static_cast<std::ptrdiff_t>(half), lines.end(), std::back_inserter(tail.lines));
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(half), lines.end());
    tail.sum = sumOf(tail.lines);
    blocks_[b].sum = addMicros(blocks_[b].sum, -tail.sum);
    blocks_[b].prefix.clear();
    const size_t start = starts_[b] + half;
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(tail));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(b + 1), start);
    touched(b);
}

void LedgerLines::join(size_t b) {
    // Block b + 1 joins block b; a join that would make a block to split at once is left alone.
    Block& first = blocks_[b];
    Block& second = blocks_[b + 1];
    if (first.lines.size() + second.lines.size() >= 2 * BlockSize) {
        return;
    }
    first.lines.insert(first.lines.end(), std::make_move_iterator(second.lines.begin()),
                       std::make_move_iterator(second.lines.end()));
    first.sum = addMicros(first.sum, second.sum);
    first.prefix.clear();
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b + 1));
    touched(b);
}

void LedgerLines::permute(const std::vector<quint32>& order) {
    const size_t n = size_;
    // Where each line is, found once: a move along a cycle then costs no search of its block.
    std::vector<Line*> where;
    where.reserve(n);
    for (Block& b : blocks_) {
        for (Line& l : b.lines) {
            where.push_back(&l);
        }
    }
    const auto at = [&where](size_t i) -> Line& { return *where[i]; };
    // A cycle jumps across the lines: the line two steps ahead is asked of the memory while this
    // one moves, which would otherwise wait for each in turn.
    const auto prefetch = [&where](size_t i) {
        const char* p = reinterpret_cast<const char*>(where[i]);
        for (size_t b = 0; b < sizeof(Line); b += 64) {
            __builtin_prefetch(p + b, 1);
        }
    };
    std::vector<bool> placed(n, false);
    for (size_t start = 0; start < n; ++start) {
        if (placed[start]) {
            continue;
        }
        size_t k = start;
        Line first = std::move(at(start));
        for (;;) {
            placed[k] = true;
            const size_t from = order[k];
            if (from == start) {
                at(k) = std::move(first);
                break;
            }
            if (const size_t next = order[from]; next != start) {
                prefetch(order[next]);
                prefetch(next);
            }
            at(k) = std::move(at(from));
            k = from;
        }
    }
    // The blocks keep their sizes; their sums follow the lines that came into them.
    for (Block& b : blocks_) {
        b.sum = sumOf(b.lines);
        b.prefix.clear();
    }
    prefixValid_ = 0;
}

void LedgerLines::reverse() {
    std::reverse(blocks_.begin(), blocks_.end());
    size_t start = 0;
    for (size_t b = 0; b < blocks_.size(); ++b) {
        std::reverse(blocks_[b].lines.begin(), blocks_[b].lines.end());
        blocks_[b].prefix.clear();
        starts_[b] = start;
        start += blocks_[b].lines.size();
    }
    prefixValid_ = 0;
}
