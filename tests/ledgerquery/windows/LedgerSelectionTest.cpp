// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LedgerFixture.h"
#include "app/windows/LedgerGridModel.h"
#include "data/Session.h"
#include "ledger/Search.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The operation the grid shows as selected, read from its rows as the delegate reads them.
int drawnSelectedRow(const LedgerGridModel& grid) {
    int found = -1;
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.data(grid.index(r, 0), LedgerGridModel::SelectedRole).toBool()) {
            QTest::qVerify(found < 0, "one selected row", "", __FILE__, __LINE__);
            found = r;
        }
    }
    return found;
}

// Three operations of account A in date order, and one of account B.
struct ThreeLines : LedgerFixture {
    ThreeLines() {
        ids[0] = addOperation("Un", "2024-01-01", -10);
        ids[1] = addOperation("Deux", "2024-01-02", 20, true, "2024-01-05");
        ids[2] = addOperation("Trois", "2024-01-03", -30);
        otherAccount = addOperation("Ailleurs", "2024-01-02", 5, false, {}, {}, {}, {}, accountB);
    }
    qint64 ids[3] = {-1, -1, -1};
    qint64 otherAccount = -1;
};

} // namespace

// The ledger grid holds the selection as an operation: the ledger tells its changes by operation and
// the grid turns them into rows.
class LedgerSelectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reloadSelects_data() {
        QTest::addColumn<int>("asked");      // index among the three operations, -1 for none, 3 for B's
        QTest::addColumn<bool>("filtered");  // the ledger filter shows unchecked operations only
        QTest::addColumn<int>("row");        // the row selected afterwards
        QTest::newRow("none asked: the last line") << -1 << false << 2;
        QTest::newRow("the first") << 0 << false << 0;
        QTest::newRow("the middle") << 1 << false << 1;
        QTest::newRow("another account's: the last line") << 3 << false << 2;
        QTest::newRow("hidden by the filter: the last line") << 1 << true << 1;
        QTest::newRow("shown under the filter") << 0 << true << 0;
    }
    // A reload selects the operation it was asked for, else the last line.
    void reloadSelects() {
        QFETCH(int, asked);
        QFETCH(bool, filtered);
        QFETCH(int, row);
        ThreeLines f;
        LedgerGridModel grid(*f.ledger);
        if (filtered) {
            f.session().ledgerFilter.checkedWanted = false;
        }
        QSignalSpy moved(&grid, &LedgerGridModel::selectionChanged);
        f.reload(asked < 0 ? -1 : asked == 3 ? f.otherAccount : f.ids[asked]);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(grid.selectedRow(), row);
        QCOMPARE(grid.selectedOperationId(), f.ledger->lines()[static_cast<size_t>(row)].Id);
        QCOMPARE(drawnSelectedRow(grid), row);
    }

    // An empty ledger selects its entry row; no account, no row at all; the entry row of a new
    // operation is the first after the lines and shows no operation.
    void entryAndEmptyRows() {
        ThreeLines f;
        LedgerGridModel grid(*f.ledger);
        f.reload();
        grid.selectEntryRow();
        QCOMPARE(grid.selectedRow(), 3);
        QCOMPARE(grid.selectedOperationId(), qint64(-1));
        QCOMPARE(drawnSelectedRow(grid), 3);

        f.session().setAccount(-1);
        f.reload();
        QCOMPARE(grid.selectedRow(), -1);
        QCOMPARE(drawnSelectedRow(grid), -1);

        f.db().execute(QStringLiteral("DELETE FROM BANKOPERATION WHERE Id_Bank=?"), {f.accountA});
        f.session().setAccount(f.accountA);
        f.reload(f.ids[0]);
        QCOMPARE(grid.selectedRow(), 0);
        QCOMPARE(grid.selectedOperationId(), qint64(-1));
    }

    void deleteKeepsANeighbour_data() {
        QTest::addColumn<int>("which");    // index among the three operations
        QTest::addColumn<int>("selected"); // index of the operation selected afterwards
        QTest::newRow("first: the next one") << 0 << 1;
        QTest::newRow("middle: the next one") << 1 << 2;
        QTest::newRow("last: the previous one") << 2 << 1;
    }
    // The selection stays where the deleted line stood, on the row a fresh read gives that operation.
    void deleteKeepsANeighbour() {
        QFETCH(int, which);
        QFETCH(int, selected);
        ThreeLines f;
        LedgerGridModel grid(*f.ledger);
        f.reload(f.ids[which]);
        f.ledger->DeleteOperation(f.ids[which]);
        QCOMPARE(grid.selectedOperationId(), f.ids[selected]);
        QCOMPARE(grid.line(grid.selectedRow())->Id, f.ids[selected]);
        QCOMPARE(drawnSelectedRow(grid), grid.selectedRow());

        LedgerGridModel rebuilt(*f.ledger);
        f.reload(f.ids[selected]);
        QCOMPARE(rebuilt.selectedRow(), grid.selectedRow());

        // The last line gone, the empty ledger's entry row.
        for (const qint64 id : f.ids) {
            f.ledger->DeleteOperation(id);
        }
        QCOMPARE(grid.selectedRow(), 0);
        QCOMPARE(grid.selectedOperationId(), qint64(-1));
    }

    // A line booked or moved becomes the selected one; a line the filter no longer shows leaves the
    // selection on its place; another account's operation does not move it.
    void placedLines() {
        ThreeLines f;
        LedgerGridModel grid(*f.ledger);
        f.reload(f.ids[2]);
        QSignalSpy inserted(f.ledger.get(), &Ledger::lineInserted);

        const qint64 early = f.addOperation("Zéro", "2023-12-31", 1);
        f.ledger->placeOperation(early, true);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(0).toLongLong(), early);
        QCOMPARE(grid.selectedRow(), 0);
        QCOMPARE(grid.selectedOperationId(), early);

        // "Un" moved after "Trois": it is selected on its new row.
        f.db().execute(QStringLiteral("UPDATE BANKOPERATION SET OperationDate='2024-02-01' WHERE Id=?"), {f.ids[0]});
        BankOperationRow before = f.bank().newBankOperation();
        before.Id = f.ids[0];
        before.Title = QStringLiteral("Un");
        before.OperationDate = QDate(2024, 1, 1);
        before.Amount = -10;
        f.ledger->placeOperation(f.ids[0], false, &before);
        QCOMPARE(f.titles(), (QStringList{"Zéro", "Deux", "Trois", "Un"}));
        QCOMPARE(grid.selectedRow(), 3);
        QCOMPARE(grid.selectedOperationId(), f.ids[0]);
        QCOMPARE(drawnSelectedRow(grid), 3);

        // Filtered on unchecked operations, "Trois" checked leaves: the selection takes its place.
        f.session().ledgerFilter.checkedWanted = false;
        f.reload(f.ids[2]);
        QCOMPARE(f.titles(), (QStringList{"Zéro", "Trois", "Un"}));
        QCOMPARE(grid.selectedRow(), 1);
        f.ledger->ToggleCheck(f.ids[2]);
        QCOMPARE(f.titles(), (QStringList{"Zéro", "Un"}));
        QCOMPARE(grid.selectedRow(), 1);
        QCOMPARE(grid.selectedOperationId(), f.ids[0]);

        grid.setSelectedRow(0);
        f.ledger->ToggleCheck(f.otherAccount);
        f.ledger->DeleteOperation(f.otherAccount);
        QCOMPARE(grid.selectedOperationId(), early);
    }

    // A search result reached from the grid: inside the filtered ledger the filter stays; outside it
    // the filter goes back to its defaults and the whole account is shown, the operation selected.
    void goToOperation() {
        LedgerFixture f;
        f.addOperation("Loyer", "2024-01-05", -500, true, "2024-01-10", "Prélèvement");
        const qint64 grocery = f.addOperation("l'épicerie", "2024-02-03", -25.5, false, {}, "Carte");
        f.addOperation("Salaire", "2024-02-28", 1500, true, "2024-03-02", "Virement");
        const qint64 chemist = f.addOperation("Pharmacie", "2024-03-20", -45, true, "2024-03-25", "Carte");
        const qint64 other = f.addOperation("Loyer", "2024-01-05", -700, true, "2024-01-10", {}, {}, {}, f.accountB);
        LedgerGridModel grid(*f.ledger);

        f.session().ledgerFilter.uncheckedWanted = false;
        f.reload();
        const OperationCriteria filtered = f.session().ledgerFilter;
        QCOMPARE(grid.goToOperation(chemist), 2);
        QCOMPARE(grid.selectedOperationId(), chemist);
        QCOMPARE(f.session().ledgerFilter, filtered);

        QCOMPARE(grid.goToOperation(grocery), 1);
        QCOMPARE(f.session().ledgerFilter, OperationCriteria::cleared(f.clock->today()));
        QCOMPARE(f.ledger->lines().size(), size_t(4));
        QCOMPARE(grid.selectedOperationId(), grocery);
        QCOMPARE(drawnSelectedRow(grid), 1);

        // Not an operation of the account: nothing moves.
        QCOMPARE(grid.goToOperation(other), -1);
        QCOMPARE(grid.selectedOperationId(), grocery);
    }
};

CARTOVANEL_TEST(LedgerSelectionTest)
#include "LedgerSelectionTest.moc"
