// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LedgerFixture.h"
#include "app/windows/LedgerGridModel.h"
#include "data/Session.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

// The grid's empty rows after the ledger's lines: the model makes them from the grid's height.
class FillerRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillerRows() {
        LedgerFixture f;
        LedgerGridModel model(*f.ledger);
        f.reload();
        QCOMPARE(model.rowCount(), 1); // an empty ledger keeps its entry row
        QVERIFY(model.line(0) == nullptr);

        f.addOperation("Un", "2024-01-01", -10);
        f.addOperation("Deux", "2024-01-02", 20);
        f.addOperation("Trois", "2024-01-03", -30);
        f.reload();
        QCOMPARE(model.rowCount(), 11); // 3 lines + (10 - 3 + 1) empty rows
        QCOMPARE(model.line(2)->Title, QStringLiteral("Trois"));
        QVERIFY(model.line(3) == nullptr);

        // A full grid still ends with an empty row, the entry row of a new operation, and with up to
        // seven more: the rows come by blocks of eight past the grid's height.
        model.setGridHeight(100);
        f.reload();
        QCOMPARE(model.rowCount(), 8);
        for (int i = 0; i < 5; ++i) {
            f.addOperation("Plus", "2024-02-01", 1);
        }
        f.reload();
        QCOMPARE(model.rowCount(), 16); // 8 lines and 8 empty rows

        // Deleting lines one by one past the grid's height changes the row count once per block.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        for (int i = 0; i < 4; ++i) {
            f.ledger->DeleteOperation(f.ledger->lines().back().Id);
        }
        QCOMPARE(model.rowCount(), 8); // 4 lines: (4 / 8 + 1) * 8
        QCOMPARE(removed.count(), 1);
    }
};

CARTOVANEL_TEST(FillerRowsTest)
#include "FillerRowsTest.moc"
