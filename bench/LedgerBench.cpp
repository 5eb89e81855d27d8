// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "Synthetic.h"

#include "app/windows/LedgerGridModel.h"
#include "ledger/Ledger.h"

namespace {

void showAccount(Core& core, Ledger& ledger, qint64 account) {
    core.session.setAccount(account);
    ledger.RefreshBankAccount(account);
}

// Re-reading one row in place must not depend on the size of the account.
void rowRefresh(const bench::Options& o) {
    const int big = 200000, small = 100;
    SyntheticShape shape;
    shape.operationsPerAccount = {small, big};
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    Ledger ledger(*core.bank, core.dm1.get());
    LedgerGridModel model(ledger);
    const int repeat = o.quick ? 200 : 1000;
    // The refreshed row sits in the middle of the ledger.
    const auto job = [&core, &ledger, repeat](qint64 account) {
        showAccount(core, ledger, account);
        const qint64 target = ledger.lines()[ledger.lines().size() / 2].Id;
        return [&ledger, target, repeat] {
            for (int i = 0; i < repeat; ++i) {
                ledger.RefreshOperationList(ledger.linesAccount(), target, false);
            }
        };
    };
    const auto runBig = job(f->accounts[1]);
    const double tBig = bench::median(o.quick ? 7 : 11, runBig);
    const auto runSmall = job(f->accounts[0]);
    const double tSmall = bench::median(o.quick ? 7 : 11, runSmall);
    bench::report(QStringLiteral("ledger_row_refresh"), tSmall > 0 ? tBig / tSmall : 0,
                  QStringLiteral("one row of %1 vs %2 operations: %3 us vs %4 us")
                      .arg(big)
                      .arg(small)
                      .arg(tBig * 1e6 / repeat, 0, 'f', 1)
                      .arg(tSmall * 1e6 / repeat, 0, 'f', 1));
}

const int registered = bench::add("ledger", [](const bench::Options& o) {
    // The full reload and the folder opening are measured through the window (window_reloads).
    rowRefresh(o);
});

} // namespace
