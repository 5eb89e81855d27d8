// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LedgerFixture.h"
#include "app/windows/LedgerGridModel.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Texts that differ only by case, by accents, by a prefix, ties on every column, checked dates missing
// on some rows: the cases where an order made in memory could part from the statement's.
void bookSortLedger(LedgerFixture& f) {
    f.addOperation("alice", "2024-02-03", -25.5, false, {}, "Carte", "b12", "Alimentation");
    f.addOperation("Alice", "2024-02-03", -25.5, true, "2024-02-10", "carte", "B12", "alimentation");
    f.addOperation("Électricité", "2024-01-15", -80, true, "2024-01-20", "Prélèvement", "", "Logement");
    f.addOperation("eau", "2024-01-15", -30, false, {}, "Prélèvement", "", "Logement/Eau");
    f.addOperation("Zoo", "2023-12-30", 12, true, "2024-01-20", "", "R", "");
    f.addOperation("alic", "2024-03-01", 0, false, {}, "Chèque", "0000012", "Loisirs");
    f.addOperation("", "2024-03-01", 1500, true, "2024-03-02", "Virement", "a", "Salaire");
    f.addOperation("Ébène", "2024-02-28", -25.5, false, {}, "carte", "b12", "Alimentation");
    f.addOperation("alice", "2024-02-03", 99, true, "2024-02-10", "Carte", "b12", "Alimentation");
}

QList<qint64> ids(const Ledger& l) {
    QList<qint64> out;
    for (const LedgerLine& line : l.lines()) {
        out << line.Id;
    }
    return out;
}

} // namespace

class LedgerSortTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A header click re-sorts the lines in memory: the order is the one the statement gives for the
    // same column and direction, the grid's selected operation stays selected (on its new row), and
    // nothing is read.
    void headerSortMatchesTheStatement_data() {
        QTest::addColumn<QString>("columnText");
        QTest::addColumn<QString>("direction");
        for (const char* c : {"OperationDate", "CheckedDate", "Checked", "Title", "Category", "Reference",
                              "OperationType", "Amount"}) {
            for (const char* d : {"ASC", "DESC"}) {
                QTest::addRow("%s %s", c, d) << QString::fromLatin1(c) << QString::fromLatin1(d);
            }
        }
    }
    void headerSortMatchesTheStatement() {
        QFETCH(QString, columnText);
        QFETCH(QString, direction);
        const SortColumn column = *sortColumnFromName(columnText);
        const SortDirection wanted =
            direction == QLatin1String("DESC") ? SortDirection::Descending : SortDirection::Ascending;
        LedgerFixture f;
        bookSortLedger(f);
        LedgerGridModel grid(*f.ledger);
        f.reload();
        grid.setSelectedRow(2);
        const qint64 selected = grid.selectedOperationId();
        QVERIFY(selected >= 0);

        // From the date order to the wanted column and direction by clicks.
        Session& s = f.session();
        QSignalSpy evolution(f.ledger.get(), &Ledger::evolutionChanged);
        QSignalSpy reordered(f.ledger.get(), &Ledger::linesReordered);
        f.ledger->SortBy(column);
        if (s.sortDirection != wanted) {
            f.ledger->SortBy(column);
        }
        QVERIFY(s.sortColumn == column);
        QVERIFY(s.sortDirection == wanted);
        QCOMPARE(evolution.count(), 0); // the account did not change: no chart read
        QVERIFY(reordered.count() >= 1);
        const QList<qint64> inMemory = ids(*f.ledger);
        QCOMPARE(grid.selectedOperationId(), selected);
        QCOMPARE(grid.line(grid.selectedRow())->Id, selected);
        QVERIFY(grid.data(grid.index(grid.selectedRow(), 0), LedgerGridModel::SelectedRole).toBool());

        f.reload(selected);
        QCOMPARE(inMemory, ids(*f.ledger));
        QCOMPARE(grid.selectedOperationId(), selected);
        QCOMPARE(grid.line(grid.selectedRow())->Id, selected);
    }

    // A column of thousands of texts, nearly all different (as references are), some repeated, some
    // alike in their first eight letters, with case and accents: every click gives the statement's
    // order, either way, whichever column was sorted before.
    void manyDistinctTextsSortAsTheStatement() {
        LedgerFixture f;
        {
            Transaction tr(f.db());
            for (int i = 0; i < 6000; ++i) {
                const QString n = QString::number((i * 7919) % 6000);
                const QString reference = i % 50 == 0  ? QStringLiteral("Commun")
                                          : i % 7 == 0 ? QStringLiteral("facture-2024-") + n
                                          : i % 3 == 0 ? QStringLiteral("Réf") + n
                                                       : QStringLiteral("ref") + n;
                f.addOperation(i % 2 ? QStringLiteral("Électricité") : QStringLiteral("eau %1").arg(i % 9),
                               QDate(2020, 1, 1).addDays(i % 900).toString(Qt::ISODate), -1 - i % 13, false, {}, {},
                               reference);
            }
            tr.commit();
        }
        f.reload();
        const auto sameAsStatement = [&f](const char* what) {
            const QList<qint64> inMemory = ids(*f.ledger);
            f.reload();
            QVERIFY2(inMemory == ids(*f.ledger), what);
        };
        f.ledger->SortBy(SortColumn::Reference);
        QVERIFY(f.session().sortDirection == SortDirection::Ascending);
        sameAsStatement("reference, ascending");
        f.ledger->SortBy(SortColumn::Reference);
        sameAsStatement("reference, descending");
        f.ledger->SortBy(SortColumn::Title);
        QVERIFY(f.session().sortDirection == SortDirection::Descending);
        sameAsStatement("title, descending");
        f.ledger->SortBy(SortColumn::Reference);
        sameAsStatement("reference again, descending");
    }

    // Titles sort case and accents aside: "Ébène" and "Électricité" among the "e", not after "Zoo".
    void textsSortCaseAndAccentsAside() {
        LedgerFixture f;
        bookSortLedger(f);
        f.reload();
        f.ledger->SortBy(SortColumn::Title);
        const QStringList expected{"", "alic", "alice", "Alice", "alice", "eau", "Ébène", "Électricité", "Zoo"};
        QCOMPARE(f.titles(), expected);
        f.reload();
        QCOMPARE(f.titles(), expected);
    }
};

CARTOVANEL_TEST(LedgerSortTest)
#include "LedgerSortTest.moc"
