// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/LedgerGridModel.h"
#include "data/Database.h"
#include "data/Session.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ledger/Transfer.h"
#include "support/Fixture.h"
#include "support/RandomCommands.h"
#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Fails the next write of operations or balances while armed: a temporary trigger, so the database
// file itself carries nothing of it.
struct Failures {
    explicit Failures(Database& db) : db_(db) {
        db.execute(QStringLiteral("CREATE TEMP TABLE inject (armed INTEGER)"));
        db.execute(QStringLiteral("INSERT INTO temp.inject VALUES (0)"));
        int n = 0;
        for (const char* what : {"INSERT ON main.BANKOPERATION", "UPDATE ON main.BANKOPERATION",
                                 "DELETE ON main.BANKOPERATION", "UPDATE ON main.BANKACCOUNT"}) {
            db.execute(QStringLiteral("CREATE TEMP TRIGGER inject%1 BEFORE %2 WHEN (SELECT armed FROM temp.inject) "
                                      "BEGIN SELECT RAISE(ABORT, 'panne provoquée'); END")
                           .arg(++n)
                           .arg(QLatin1String(what)));
        }
    }
    void arm(bool on) { db_.execute(QStringLiteral("UPDATE temp.inject SET armed=?"), {on ? 1 : 0}); }
    Database& db_;
};

// What the ledger and its grid show, as text, to compare a ledger kept up by its commands with one
// read afresh: every row of the grid with its cells, and which one is selected.
QStringList shown(const Ledger& l, const LedgerGridModel& grid) {
    QStringList out;
    out << QStringLiteral("rows %1, selected row %2").arg(grid.rowCount()).arg(grid.selectedRow());
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c) {
            cells << grid.data(grid.index(r, c), Qt::DisplayRole).toString();
        }
        const QModelIndex at = grid.index(r, 0);
        cells << grid.data(at, LedgerGridModel::SelectedRole).toString()
              << grid.data(at, LedgerGridModel::FillerRole).toString()
              << grid.data(at, LedgerGridModel::CheckedDateRole).toString();
        out << cells.join(QLatin1Char('|'));
    }
    for (int i = 0; i < static_cast<int>(l.lines().size()); ++i) {
        const LedgerLine& x = l.lines()[static_cast<size_t>(i)];
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                   .arg(x.Id)
                   .arg(x.OperationDate.toString(Qt::ISODate), x.Title, x.Reference, x.Category, x.OperationType)
                   .arg(x.Amount, 0, 'f', 2)
                   .arg(x.Checked ? x.CheckedDate.toString(Qt::ISODate) : QStringLiteral("-"));
        if (l.runningBalanceShown()) {
            out.back() += QStringLiteral(" = %1").arg(l.runningBalance(i), 0, 'f', 2);
        }
    }
    for (const AccountLine& a : l.accounts()) {
        out << QStringLiteral("account %1 %2 %3 %4")
                   .arg(a.Id)
                   .arg(a.Title)
                   .arg(a.RealBalance, 0, 'f', 2)
                   .arg(a.EstimatedBalance, 0, 'f', 2);
    }
    out << QStringLiteral("selected account row %1").arg(l.selectedAccountRow());
    out << QStringLiteral("balances known %1").arg(l.balancesKnown()) << l.currencySymbol() << l.operationCountText();
    return out;
}

} // namespace

class RandomCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Random commands, some of them failing in the middle of their writes: after each, the ledger and
    // the grid that followed them by their signals show what a ledger and a grid read from scratch
    // show (the same selected operation on the same row), and the stored balances are the sums of the
    // operations. Every line signal names operations that are, or are no longer, lines.
    void incrementalEqualsRebuilt() {
        const int count = randomcommands::count(2000);
        QRandomGenerator rnd(randomcommands::seed());

        Fixture f;
        f.clock->set(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
        f.addFolder(QStringLiteral("Dossier"));
        Ledger ledger(*f.core->bank, f.core->dm1.get());
        LedgerGridModel grid(ledger);
        QStringList wrongSignals;
        QObject::connect(&ledger, &Ledger::lineInserted, [&](qint64 id) {
            if (ledger.indexOfLine(id) < 0) {
                wrongSignals << QStringLiteral("inserted %1 is no line").arg(id);
            }
        });
        QObject::connect(&ledger, &Ledger::lineChanged, [&](qint64 id, double) {
            if (ledger.indexOfLine(id) < 0) {
                wrongSignals << QStringLiteral("changed %1 is no line").arg(id);
            }
        });
        QObject::connect(&ledger, &Ledger::lineRemoved, [&](qint64 id, double, qint64 next) {
            const int at = next < 0 ? static_cast<int>(ledger.lines().size()) : ledger.indexOfLine(next);
            if (ledger.indexOfLine(id) >= 0 || at < 0) {
                wrongSignals << QStringLiteral("removed %1 (next %2)").arg(id).arg(next);
            }
        });
        std::vector<qint64> accounts;
        for (const char* title : {"Compte courant", "Livret A"}) {
            BankAccountRow r = f.bank().newBankAccount();
            r.Title = QString::fromUtf8(title);
            accounts.push_back(ledger.createBankAccount(r, false, 100));
        }
        ledger.RefreshOperationList(f.session().accountId(), -1, true);
        Failures failures(f.db());

        const randomcommands::Draw draw{rnd, ledger};
        const auto someOperation = [&] { return draw.someOperation(); };
        const auto amount = [&] { return draw.amount(); };
        const auto day = [&] { return draw.day(); };
        int failed = 0;

        for (int step = 0; step < count; ++step) {
            const int command = static_cast<int>(rnd.bounded(10));
            const bool fail = rnd.bounded(100) < 15;
            failures.arm(fail);
            try {
                switch (command) {
                case 0:
                case 1: { // the entry line: a new operation
                    OperationEntry e(ledger);
                    e.openNew();
                    grid.selectEntryRow();
                    randomcommands::saveNew(e, draw, step);
                    break;
                }
                case 2: { // the entry line: an operation edited
                    const qint64 id = someOperation();
                    OperationEntry e(ledger);
                    if (id >= 0 && e.openExisting(id)) {
                        if (rnd.bounded(2) == 0) {
                            e.setSignedAmount(amount());
                        } else if (!e.isInitialBalance()) {
                            e.setDateText(day().toString(QStringLiteral("dd/MM/yyyy")));
                        }
                        e.save();
                    }
                    break;
                }
                case 3:
                    randomcommands::toggleSome(ledger, draw);
                    break;
                case 4:
                    randomcommands::deleteSome(ledger, draw);
                    break;
                case 5: { // a transfer, then the ledger reloaded as the window does
                    randomcommands::transfer(ledger, draw, accounts[0], accounts[1]);
                    ledger.RefreshOperationList(f.session().accountId(), grid.selectedOperationId(), true);
                    break;
                }
                case 6: { // another account shown
                    failures.arm(false);
                    const qint64 id = accounts[rnd.bounded(static_cast<quint32>(accounts.size()))];
                    f.session().setAccount(id);
                    ledger.RefreshBankAccount(id);
                    ledger.RefreshBankAccountList(id);
                    ledger.RefreshOperationList(id, -1, true);
                    break;
                }
                case 7: { // a header click
                    failures.arm(false);
                    const SortColumn columns[] = {SortColumn::OperationDate, SortColumn::Amount, SortColumn::Title,
                                                  SortColumn::Checked, SortColumn::CheckedDate};
                    ledger.SortBy(columns[rnd.bounded(5)]);
                    break;
                }
                case 8: // a click on a row
                    grid.setSelectedRow(static_cast<int>(rnd.bounded(static_cast<quint32>(grid.rowCount()))));
                    break;
                default: // "Calcul des soldes"
                    for (const qint64 id : accounts) {
                        const auto [real, estimated] = ledger.recomputeBalances(id);
                        ledger.assignBalances(id, real, estimated);
                    }
                    break;
                }
            } catch (const DbError&) {
                ++failed;
            }
            failures.arm(false);
            QCOMPARE(f.db().transactionDepth(), 0);

            QCOMPARE(wrongSignals, QStringList());
            // The selection is an operation (or the entry row) on the row the lines give it.
            const LedgerLine* selectedLine = grid.line(grid.selectedRow());
            QCOMPARE(selectedLine ? selectedLine->Id : qint64(-1), grid.selectedOperationId());

            Ledger rebuilt(*f.core->bank, f.core->dm1.get());
            LedgerGridModel rebuiltGrid(rebuilt);
            rebuilt.RefreshBankAccountList(f.session().accountId());
            rebuilt.RefreshBankAccount(f.session().accountId());
            rebuilt.RefreshOperationList(f.session().accountId(), grid.selectedOperationId(), true);
            if (grid.selectedOperationId() < 0) {
                rebuiltGrid.setSelectedRow(grid.selectedRow()); // an empty row, which no reload asks for
            }
            const QStringList expected = shown(rebuilt, rebuiltGrid), actual = shown(ledger, grid);
            if (actual != expected) {
                qWarning("after step %d (command %d, %s)", step, command, fail ? "failed" : "done");
                QCOMPARE(actual, expected);
            }
            const qint64 wrong = f.db().scalar(QStringLiteral(
                "SELECT COUNT(*) FROM BANKACCOUNT a WHERE "
                "ABS(a.EstimatedBalance - (SELECT TOTAL(Amount) FROM BANKOPERATION WHERE Id_Bank=a.Id)) >= 0.005 OR "
                "ABS(a.RealBalance - (SELECT TOTAL(Amount) FROM BANKOPERATION WHERE Id_Bank=a.Id AND Checked<>0)) "
                ">= 0.005"));
            QCOMPARE(wrong, qint64(0));
        }
        // The failures did happen, and did not stop everything else.
        QVERIFY(failed > count / 20);
        QVERIFY(f.count(QStringLiteral("BANKOPERATION")) > 10);
    }
};

CARTOVANEL_TEST(RandomCommandsTest)
#include "RandomCommandsTest.moc"
