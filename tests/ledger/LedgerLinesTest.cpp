// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Money.h"
#include "ledger/LedgerLines.h"
#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

LedgerLine lineOf(qint64 id, double amount) {
    LedgerLine l;
    l.Id = id;
    l.Amount = amount;
    l.Title = QStringLiteral("Op %1").arg(id);
    return l;
}

// The lines against a plain vector holding the same ones: order, every line, and the running sums.
void compare(const LedgerLines& lines, const std::vector<LedgerLine>& model, QRandomGenerator& rnd) {
    QCOMPARE(lines.size(), model.size());
    QCOMPARE(lines.empty(), model.empty());
    size_t i = 0;
    qint64 sum = 0;
    for (const LedgerLine& l : lines) {
        QCOMPARE(l.Id, model[i].Id);
        QCOMPARE(lines[i].Id, model[i].Id);
        sum += toMicros(model[i].Amount);
        // Not every sum: the lines' own are made per block on demand, so a few cover it.
        if (rnd.bounded(64) == 0 || i + 1 == model.size()) {
            QCOMPARE(lines.sumThrough(i), sum);
        }
        ++i;
    }
    QCOMPARE(i, model.size());
    QCOMPARE(lines.total(), sum);
    if (!model.empty()) {
        QCOMPARE(lines.front().Id, model.front().Id);
        QCOMPARE(lines.back().Id, model.back().Id);
    }
}

} // namespace

class LedgerLinesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Lines put in, taken out and replaced at random places, over enough lines to split and join
    // blocks many times, re-sorted and reversed: the lines and their sums stay those of a plain vector.
    void followsAPlainVector() {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator rnd(seed);
        LedgerLines lines;
        std::vector<LedgerLine> model;
        const auto amount = [&] { return std::round((rnd.generateDouble() * 400 - 200) * 100) / 100; };
        qint64 nextId = 1;
        for (int i = 0; i < 3000; ++i) {
            const LedgerLine l = lineOf(nextId++, amount());
            lines.push_back(l);
            model.push_back(l);
        }
        compare(lines, model, rnd);
        for (int step = 0; step < 12000; ++step) {
            const auto at = [&](size_t n) { return static_cast<size_t>(rnd.bounded(static_cast<quint32>(n))); };
            // Growth and shrinking in phases, so that blocks both split and join.
            const bool growing = (step / 3000) % 2 == 0;
            const quint32 what = rnd.bounded(10);
            if (model.empty() || what < (growing ? 6u : 3u)) {
                const size_t where = what == 0 ? model.size() : at(model.size() + 1);
                const LedgerLine l = lineOf(nextId++, amount());
                lines.insert(where, l);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(where), l);
            } else if (what < 8) {
                const size_t where = what == 7 ? 0 : at(model.size());
                lines.erase(where);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(where));
            } else {
                const size_t where = at(model.size());
                LedgerLine l = model[where];
                l.Amount = amount();
                lines.replace(where, l);
                model[where] = l;
            }
            if (step % 997 == 0) {
                compare(lines, model, rnd);
            }
        }
        compare(lines, model, rnd);

        std::vector<quint32> order(model.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return model[a].Amount < model[b].Amount; });
        lines.permute(order);
        std::vector<LedgerLine> sorted;
        for (const quint32 i : order) {
            sorted.push_back(model[i]);
        }
        compare(lines, sorted, rnd);
        lines.reverse();
        std::reverse(sorted.begin(), sorted.end());
        compare(lines, sorted, rnd);

        // Many lines out at once (a third of them and the first 1 500 made), then edits again on what
        // is left.
        const auto dropped = [](const LedgerLine& l) { return l.Id % 3 == 0 || l.Id <= 1500; };
        lines.removeIf(dropped);
        std::erase_if(sorted, dropped);
        compare(lines, sorted, rnd);
        for (int step = 0; step < 200 && !sorted.empty(); ++step) {
            const size_t where = static_cast<size_t>(rnd.bounded(static_cast<quint32>(sorted.size())));
            if (step % 2) {
                lines.erase(where);
                sorted.erase(sorted.begin() + static_cast<std::ptrdiff_t>(where));
            } else {
                const LedgerLine l = lineOf(nextId++, amount());
                lines.insert(where, l);
                sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(where), l);
            }
        }
        compare(lines, sorted, rnd);

        while (!sorted.empty()) {
            lines.erase(0);
            sorted.erase(sorted.begin());
        }
        compare(lines, sorted, rnd);
        lines.insert(0, lineOf(nextId, 1.5));
        QCOMPARE(lines.total(), toMicros(1.5));
    }
};

CARTOVANEL_TEST(LedgerLinesTest)
#include "LedgerLinesTest.moc"
