// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "Synthetic.h"

#include "ledger/Ledger.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

#include <sqlite3.h>

namespace {

struct StepTimes {
    double book = 0, check = 0, remove = 0;
    double total() const { return book + check + remove; }
};

StepTimes medianSteps(std::vector<StepTimes> v) {
    auto med = [&v](double StepTimes::*m) {
        std::vector<double> x;
        for (const StepTimes& t : v) {
            x.push_back(t.*m);
        }
        std::sort(x.begin(), x.end());
        return x.empty() ? 0.0 : x[x.size() / 2];
    };
    return {med(&StepTimes::book), med(&StepTimes::check), med(&StepTimes::remove)};
}

// Books `repeat` operations one by one in `account`, checks each, then deletes each, with `shown` the
// account whose ledger is loaded; the median over `samples` runs of each step's time per operation.
// Booking is InsertBankOperation, checking ToggleCheck, deleting DeleteOperation, each with what it
// redraws.
StepTimes timeCycles(Core& core, Ledger& ledger, qint64 account, qint64 shown, int repeat, int samples) {
    core.session.setAccount(shown);
    ledger.RefreshBankAccount(shown);
    auto seconds = [](const QElapsedTimer& c) { return static_cast<double>(c.nsecsElapsed()) / 1e9; };
    std::vector<StepTimes> all;
    for (int s = 0; s <= samples; ++s) {
        StepTimes t;
        QElapsedTimer clock;
        std::vector<qint64> ids;
        for (int i = 0; i < repeat; ++i) {
            clock.start();
            BankOperationRow o;
            o.Id_File = core.session.folderId();
            o.Id_Bank = account;
            o.Amount = -12.5;
            o.OperationType = QStringLiteral("Carte bleue");
            o.Title = QStringLiteral("Achat");
            o.OperationDate = core.clock().today();
            const qint64 id = ledger.InsertBankOperation(o);
            t.book += seconds(clock);
            ids.push_back(id);
        }
        if (account == shown) {
            // The entry that booked them shows them in the ledger (its own reload, not timed here), so
            // the checks work on lines of the ledger as they do under the user's clicks.
            ledger.RefreshOperationList(shown, -1, true);
        }
        for (const qint64 id : ids) {
            clock.start();
            ledger.ToggleCheck(id);
            t.check += seconds(clock);
        }
        for (const qint64 id : ids) {
            clock.start();
            ledger.DeleteOperation(id);
            t.remove += seconds(clock);
        }
        if (s > 0) { // the first run warms the caches
            all.push_back({t.book / repeat, t.check / repeat, t.remove / repeat});
        }
    }
    return medianSteps(all);
}

QString describe(const StepTimes& t) {
    return QStringLiteral("book %1 + check %2 + delete %3 ms")
        .arg(t.book * 1000, 0, 'f', 3)
        .arg(t.check * 1000, 0, 'f', 3)
        .arg(t.remove * 1000, 0, 'f', 3);
}

// Booking, checking and deleting one operation must not depend on the size of the account: the balance
// update is incremental and nothing reloads the whole account for it.
void bookOneOperation(const bench::Options& o) {
    const int big = 200000, small = 100;
    SyntheticShape shape;
    shape.operationsPerAccount = {small, big, 50};
    if (!o.quick) {
        // A folder of a million operations around the measured accounts.
        shape.operationsPerAccount = {small, big, 50, 400000, 400000};
    }
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    Ledger ledger(*core.bank, core.dm1.get());
    const qint64 smallId = f->accounts[0], bigId = f->accounts[1], otherId = f->accounts[2];
    const int repeat = o.quick ? 10 : 20;
    const int samples = o.quick ? 5 : 9;

    // As the user works: the account booked into is the one the ledger shows.
    const StepTimes shownSmall = timeCycles(core, ledger, smallId, smallId, repeat, samples);
    const StepTimes shownBig = timeCycles(core, ledger, bigId, bigId, repeat, samples);
    bench::report(QStringLiteral("book_one_operation"), shownBig.total() / std::max(shownSmall.total(), 1e-9),
                  QStringLiteral("account shown, %1 vs %2 operations: %3 vs %4")
                      .arg(big)
                      .arg(small)
                      .arg(describe(shownBig), describe(shownSmall)));
    // The same commands while the ledger shows a small third account: the writes and the balance update
    // alone.
    const StepTimes coreSmall = timeCycles(core, ledger, smallId, otherId, repeat, samples);
    const StepTimes coreBig = timeCycles(core, ledger, bigId, otherId, repeat, samples);
    bench::report(QStringLiteral("book_one_operation_writes"),
                  coreBig.total() / std::max(coreSmall.total(), 1e-9),
                  QStringLiteral("ledger on another account, %1 vs %2 operations: %3 vs %4")
                      .arg(big)
                      .arg(small)
                      .arg(describe(coreBig), describe(coreSmall)));
}

// The full recomputation of an account against the bare sum of the same rows.
void recomputeBalances(const bench::Options& o) {
    const int big = 200000;
    SyntheticShape shape;
    shape.operationsPerAccount = {big, o.quick ? 1000 : 300000};
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    Ledger ledger(*core.bank, core.dm1.get());
    const qint64 id = f->accounts[0];
    double sink = 0;
    auto ours = [&] { sink += ledger.recomputeBalances(id).second; };
    auto bare = [&] {
        QSqlQuery q =
            core.db.exec(QStringLiteral("SELECT SUM(Amount) FROM BANKOPERATION WHERE Id_Bank=?"), {id});
        if (q.next()) {
            sink += q.value(0).toDouble();
        }
    };
    ours();
    bare();
    const auto [tOurs, tBare] = bench::medianPair(o.quick ? 9 : 21, ours, bare);
    bench::report(QStringLiteral("recompute_balances"), tBare > 0 ? tOurs / tBare : 0,
                  QStringLiteral("%1 operations: %2 ms vs %3 ms for SELECT SUM(Amount)")
                      .arg(big)
                      .arg(tOurs * 1000, 0, 'f', 2)
                      .arg(tBare * 1000, 0, 'f', 2));
    if (sink == 1.2345) {
        std::printf("#\n"); // keeps the sums observable
    }
}

[[maybe_unused]] const int registered = bench::add("accounts", [](const bench::Options& o) {
    bookOneOperation(o);
    recomputeBalances(o);
});

} // namespace
