#include "Bench.h"
#include "Synthetic.h"

#include "app/windows/LedgerGridModel.h"
#include "ledger/Filter.h"
#include "ledger/Ledger.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// The reference: the ledger's rows read with the bare C API into plain structs, nothing converted.
struct RawRow {
    sqlite3_int64 id, idAutomatic;
    std::string date, title, reference, category, type;
    double amount;
    int checked;
    std::string checkedDate;
};

std::string textAt(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// The same statement, condition and order as the ledger's default full reload.
size_t rawRead(sqlite3* db, qint64 account) {
    const OperationFilter f = BuildOperationFilter(account, OperationCriteria{});
    const QByteArray sql = (QStringLiteral("SELECT Id, Id_Automatic, OperationDate, Title, Reference, Category, "
                                           "OperationType, Amount, Checked, CheckedDate FROM BANKOPERATION WHERE ") +
                            f.condition +
                            QStringLiteral(" ORDER BY BANKOPERATION.OperationDate ASC, BANKOPERATION.Id ASC"))
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
    sqlite3_bind_int64(st, 1, account);
    std::vector<RawRow> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), textAt(st, 2), textAt(st, 3),
                        textAt(st, 4), textAt(st, 5), textAt(st, 6), sqlite3_column_double(st, 7),
                        sqlite3_column_int(st, 8), textAt(st, 9)});
    }
    sqlite3_finalize(st);
    return rows.size();
}

void showAccount(Core& core, Ledger& ledger, qint64 account) {
    core.session.setAccount(account);
    ledger.RefreshBankAccount(account);
}

// The full reload (query, lines, grid model reset) against the raw read of the same rows.
void fullReload(const bench::Options& o) {
    const int big = 200000;
    SyntheticSpec spec;
    spec.operationsPerAccount = {big, o.quick ? 1000 : 300000};
    auto f = makeSyntheticFolder(spec);
    Core& core = *f->core;
    Ledger ledger(core);
    LedgerGridModel model(ledger);
    const qint64 id = f->accounts[0];
    showAccount(core, ledger, id);
    size_t rawRows = 0;
    const auto [ours, raw] = bench::medianPair(
        o.quick ? 5 : 9, [&] { ledger.RefreshOperationList(-1, true); },
        [&] { rawRows = rawRead(core.db.raw(), id); });
    bench::report(QStringLiteral("ledger_full_reload"), raw > 0 ? ours / raw : 0,
                  QStringLiteral("%1 lines (raw %2): %3 ms vs raw read %4 ms")
                      .arg(ledger.lines().size())
                      .arg(rawRows)
                      .arg(ours * 1000, 0, 'f', 1)
                      .arg(raw * 1000, 0, 'f', 1));
}

// Re-reading one row in place must not depend on the size of the account.
void rowRefresh(const bench::Options& o) {
    const int big = 200000, small = 100;
    SyntheticSpec spec;
    spec.operationsPerAccount = {small, big};
    auto f = makeSyntheticFolder(spec);
    Core& core = *f->core;
    Ledger ledger(core);
    LedgerGridModel model(ledger);
    const int repeat = o.quick ? 200 : 1000;
    // The refreshed row sits in the middle of the ledger and is not the selected one.
    const auto job = [&core, &ledger, repeat](qint64 account) {
        showAccount(core, ledger, account);
        const qint64 target = ledger.lines()[ledger.lines().size() / 2].Id;
        ledger.setSelectedRow(0);
        return [&ledger, target, repeat] {
            for (int i = 0; i < repeat; ++i) {
                ledger.RefreshOperationList(target, false);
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

// Opening the folder: the account list, the first account made current, its ledger shown.
void openFolder(const bench::Options& o) {
    const int big = 200000;
    SyntheticSpec spec;
    spec.operationsPerAccount = {big};
    auto f = makeSyntheticFolder(spec);
    Core& core = *f->core;
    Ledger ledger(core);
    LedgerGridModel model(ledger);
    const qint64 id = f->accounts[0];
    const auto [ours, raw] = bench::medianPair(
        o.quick ? 5 : 9,
        [&] {
            ledger.clear();
            core.session.setAccount(-1);
            ledger.RefreshBankAccountList(-1);
            const qint64 first = ledger.accounts().empty() ? -1 : ledger.accounts().front().Id;
            ledger.RefreshBankAccount(first);
        },
        [&] { rawRead(core.db.raw(), id); });
    bench::report(QStringLiteral("open_folder"), raw > 0 ? ours / raw : 0,
                  QStringLiteral("account list + first account of %1 operations shown: %2 ms vs raw read %3 ms")
                      .arg(ledger.lines().size())
                      .arg(ours * 1000, 0, 'f', 1)
                      .arg(raw * 1000, 0, 'f', 1));
}

const int registered = bench::add("ledger", [](const bench::Options& o) {
    fullReload(o);
    rowRefresh(o);
    openFolder(o);
});

} // namespace
