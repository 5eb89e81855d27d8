// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LedgerFixture.h"
#include "data/BankRows.h"
#include "ledger/Search.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

// Tests the ledger against a real database: which operations its lines hold, in what order, and
// with which balances and texts. A typical test books rows through LedgerFixture or with plain
// SQL, sets the session's account or filter, calls reload() and then compares titles, signals or
// balances. The session is the shared state: reload() reads the account from it, and sorting
// writes its column and direction there. Booking or updating a row only touches the table, so the
// ledger must be told through reload(), refreshLine() or placeOperation() before its lines are
// checked. The metatype declaration lets OperationCriteria travel as a column of test data.
Q_DECLARE_METATYPE(OperationCriteria)

namespace {

// The SQL that makes many operations at once names a day after 2020-01-01 and pads a number with
// zeros in each database's own words.
QString dayAfter2020(const char* days) {
    // The argument is an SQL expression spliced into the statement, not a bound value, so only
    // literals from this file belong here. In the second form the brackets around %1 matter:
    // SQLite's || binds tighter than /, so with "x/100" the sign would otherwise be glued to x
    // before the division.
    return Fixture::onServer() ? QStringLiteral("DATE '2020-01-01' + CAST(%1 AS integer)").arg(QLatin1String(days))
                               : QStringLiteral("date('2020-01-01', '+' || (%1) || ' days')").arg(QLatin1String(days));
}
// For x = 500 both forms give 397 zeros followed by 500. The second one is joined with + because
// arg() reads a percent sign followed by digits as a place marker, and the format itself contains
// one.
QString zeroPadded400(const char* number) {
    return Fixture::onServer() ? QStringLiteral("lpad(CAST(%1 AS text), 400, '0')").arg(QLatin1String(number))
                               : QStringLiteral("printf('%0400d', ") + QLatin1String(number) + QLatin1Char(')');
}

// A text that is not an ISO date gives an invalid QDate instead of an error, so a mistyped date
// shows up only through the comparison that uses it.
QDate iso(const char* d) { return QDate::fromString(QLatin1String(d), Qt::ISODate); }

// The filter table's ledger: seven operations of account A (date order) and one of account B.
void bookFilterLedger(LedgerFixture& f) {
    // Nine rows go to account A and one to account B. The expected lists and the total of ten in
    // filterSelectsRows depend on them, as do both search tests, so adding a row here means going
    // through those again.
    f.addOperation("Loyer", "2024-01-05", -500, true, "2024-01-10", "Prélèvement", "R1", "Maison");
    // This one title carries a quote and an accent, which lets the title rows test both. Its
    // category has a second level, so "Alimentation%" has something to match beyond plain
    // equality.
    f.addOperation("l'épicerie", "2024-02-03", -25.5, false, {}, "Carte", {}, "Alimentation/Courses");
    f.addOperation("Salaire", "2024-02-28", 1500, true, "2024-03-02", "Virement", {}, "Salaire");
    f.addOperation("Remboursement", "2024-03-15", 150, false, {}, "Chèque", "1234567");
    f.addOperation("Pharmacie", "2024-03-20", -45, true, "2024-03-25", "Carte", {}, "Santé");
    // Exactly 100, the lower end of the credit range 100-200, to prove that the bound is included.
    // The -10 of the next row does the same for the debit range 10-50.
    f.addOperation("Cadeau", "2024-04-02", 100, false, {}, "Virement");
    f.addOperation("Essence", "2024-04-10", -10, true, "2024-04-20", "Carte", {}, "Voiture");
    // The two titles differ only in the middle character: if _ acted as a wildcard, the pattern
    // "a_%" would find both instead of a_b alone.
    f.addOperation("a_b", "2024-05-01", -1, false);
    f.addOperation("axb", "2024-05-02", -1, false);
    // Same title, dates and type as the first row, so only the account keeps it out of account A's
    // lists. The amount differs to let the folder search tell the two apart.
    f.addOperation("Loyer", "2024-01-05", -700, true, "2024-01-10", "Prélèvement", {}, {}, f.accountB);
}

} // namespace

// Qt Test runs each private slot as a test and feeds a slot from the one of the same name ending
// in _data. Every test that needs rows builds its own fixture, so nothing booked or filtered in
// one is expected in the next.
class LedgerQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The lines after a full reload, told once with the operation asked for.
    void fullReloadRows() {
        LedgerFixture f;
        const qint64 first = f.addOperation("Un", "2024-01-01", -10);
        f.addOperation("Deux", "2024-01-02", 20);
        const qint64 third = f.addOperation("Trois", "2024-01-03", -30);
        QSignalSpy reset(f.ledger.get(), &Ledger::ledgerReset);

        f.reload();
        QCOMPARE(reset.count(), 1);
        // reload() without an argument passes -1 as the operation to select, and the signal hands
        // that value on unchanged.
        QCOMPARE(reset.at(0).at(0).toLongLong(), qint64(-1));
        QCOMPARE(f.titles(), (QStringList{"Un", "Deux", "Trois"}));
        QCOMPARE(f.ledger->operationCountText(), QStringLiteral("  3 Opérations >>"));
        QCOMPARE(f.ledger->linesAccount(), f.accountA);

        f.reload(first);
        // The spy is not cleared after the first reload, so the second signal is at index 1.
        QCOMPARE(reset.at(1).at(0).toLongLong(), first);
        QCOMPARE(f.ledger->indexOfLine(first), 0);
        QCOMPARE(f.ledger->indexOfLine(third), 2);
        // An id that is not among the lines gives -1, not an error or a nearby row.
        QCOMPARE(f.ledger->indexOfLine(987654), -1);

        const LedgerLine& l = f.ledger->lines()[0];
        QCOMPARE(l.OperationDate, iso("2024-01-01"));
        QCOMPARE(l.Amount, -10.0);
        QVERIFY(!l.Checked);
        // The fixture turned an empty text into an invalid date; it must come back from the
        // database still invalid, not as some default day.
        QVERIFY(!l.CheckedDate.isValid());
    }

    void emptyAndSingleLedger() {
        LedgerFixture f;
        f.reload();
        QVERIFY(f.ledger->lines().empty());
        // With no lines the count text is empty rather than a zero, and a single line takes the
        // singular word.
        QCOMPARE(f.ledger->operationCountText(), QString());

        f.addOperation("Seule", "2024-01-01", 5);
        f.reload();
        QCOMPARE(f.ledger->operationCountText(), QStringLiteral("  1 Opération >>"));

        // No current account: nothing is read, even though the account holds operations.
        f.session().setAccount(-1);
        // The line read for account A is still held at this point, so the reload has to clear it
        // and not merely skip the reading.
        f.reload();
        QVERIFY(f.ledger->lines().empty());
        QCOMPARE(f.ledger->operationCountText(), QString());
    }

    // Which rows a criteria record selects, through the ledger filter and a full reload.
    void filterSelectsRows_data() {
        QTest::addColumn<OperationCriteria>("criteria");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"Loyer", "l'épicerie", "Salaire", "Remboursement", "Pharmacie", "Cadeau", "Essence",
                              "a_b", "axb"};
        // The same record is reused for all the rows: c = {} starts afresh, and where it is absent
        // the next row keeps the earlier settings and changes only what is assigned. The expected
        // titles are in date order, the ledger's starting sort.
        OperationCriteria c;
        QTest::newRow("defaults: the whole account, not account B") << c << all;

        c = {};
        c.dateOn = true;
        // Both ends fall on a booked day: l'épicerie is dated 2024-02-03 and Remboursement
        // 2024-03-15, so an exclusive comparison would lose one of them.
        c.dateFrom = iso("2024-02-03");
        c.dateTo = iso("2024-03-15");
        QTest::newRow("date range, bounds included") << c << QStringList{"l'épicerie", "Salaire", "Remboursement"};

        c = {};
        c.checkedDateOn = true;
        // Salaire was booked on 2024-02-28 but checked on 2024-03-02, so it appears only if the
        // range is applied to the checked date. Loyer (January) and Essence (April) are checked
        // too, but outside the range.
        c.checkedDateFrom = iso("2024-03-01");
        c.checkedDateTo = iso("2024-03-31");
        c.uncheckedWanted = false;
        QTest::newRow("checked only with a checked-date range") << c << QStringList{"Salaire", "Pharmacie"};

        c = {};
        c.uncheckedWanted = false;
        QTest::newRow("checked only") << c << QStringList{"Loyer", "Salaire", "Pharmacie", "Essence"};

        c = {};
        c.checkedWanted = false;
        QTest::newRow("unchecked only") << c << QStringList{"l'épicerie", "Remboursement", "Cadeau", "a_b", "axb"};

        c = {};
        // Refusing both states could be read as "select nothing"; the rule here is that it lifts
        // the state condition, exactly like wanting both.
        c.checkedWanted = c.uncheckedWanted = false;
        QTest::newRow("neither state: no state condition") << c << all;

        c = {};
        // A text without % is compared as a whole, one with % as a pattern. The rows that follow
        // change only the title and check that both ways ignore case and accents and cope with a
        // quote.
        c.title = "Loyer";
        QTest::newRow("title equality") << c << QStringList{"Loyer"};
        c.title = "LOYER";
        QTest::newRow("title equality, case aside") << c << QStringList{"Loyer"};
        c.title = "L'EPICERIE";
        QTest::newRow("title equality, case and accents aside") << c << QStringList{"l'épicerie"};
        c.title = "%ÉPI%";
        QTest::newRow("like, case and accents aside") << c << QStringList{"l'épicerie"};
        c.title = "loy";
        QTest::newRow("equality is not a prefix") << c << QStringList{};
        c.title = "l'épicerie";
        QTest::newRow("title with a quote") << c << QStringList{"l'épicerie"};
        c.title = "l'%";
        QTest::newRow("like with a quote") << c << QStringList{"l'épicerie"};
        c.title = "%ai%";
        QTest::newRow("like inside") << c << QStringList{"Salaire"};
        // The text holds a % and so takes the pattern path. It must match no title, and the count
        // of ten rows in filterSelectsRows shows that the table was left alone.
        c.title = "%'); DELETE FROM BANKOPERATION; --";
        QTest::newRow("hostile text stays a value") << c << QStringList{};
        // The trailing % makes this a pattern, in which the underscore must still stand for
        // itself.
        c.title = "a_%";
        QTest::newRow("only % is a wildcard") << c << QStringList{"a_b"};

        c = {};
        c.reference = "1234567";
        QTest::newRow("reference") << c << QStringList{"Remboursement"};
        c = {};
        c.type = "Carte";
        QTest::newRow("type") << c << QStringList{"l'épicerie", "Pharmacie", "Essence"};
        c = {};
        c.category = "Alimentation%";
        QTest::newRow("category like") << c << QStringList{"l'épicerie"};
        c.category = "Santé";
        QTest::newRow("category equality") << c << QStringList{"Pharmacie"};
        c.category = "SANTE";
        QTest::newRow("category without its accent") << c << QStringList{"Pharmacie"};
        c = {};
        // Type follows the same rule as title and category: "prelevement" has to find
        // "Prélèvement". Account B has such a row as well, which the account condition leaves out.
        c.type = "prelevement";
        QTest::newRow("type without case or accent") << c << QStringList{"Loyer"};

        c = {};
        c.debitOn = true;
        // Debits are stored as negative amounts but asked for as positive ones: 10 to 50 selects
        // -25.5, -45 and -10, and leaves out -500 and -1.
        c.debitFrom = 10;
        c.debitTo = 50;
        QTest::newRow("debit 10-50, bounds included") << c << QStringList{"l'épicerie", "Pharmacie", "Essence"};

        c = {};
        c.creditOn = true;
        c.creditFrom = 100;
        c.creditTo = 200;
        QTest::newRow("credit 100-200") << c << QStringList{"Remboursement", "Cadeau"};

        // The credit range of the previous row is still set. With both ranges on, an operation
        // passes when it falls in either one, since no amount could be in both.
        c.debitOn = true;
        c.debitFrom = 10;
        c.debitTo = 50;
        QTest::newRow("debit 10-50 or credit 100-200")
            << c << QStringList{"l'épicerie", "Remboursement", "Pharmacie", "Cadeau", "Essence"};
        // Remboursement and Cadeau fit the credit range but are unchecked, so they must go. Were
        // the OR of the two ranges not grouped, the state condition would bind to one side only
        // and let the other side's rows through.
        c.uncheckedWanted = false;
        QTest::newRow("both ranges stay one group beside the state") << c << QStringList{"Pharmacie", "Essence"};

        // Each condition narrows the last: Carte gives l'épicerie, Pharmacie and Essence, the
        // dates drop l'épicerie of February, and both titles left contain an e.
        c = {};
        c.type = "Carte";
        c.dateOn = true;
        c.dateFrom = iso("2024-03-01");
        c.dateTo = iso("2024-12-31");
        c.title = "%e%";
        QTest::newRow("type, date and title together") << c << QStringList{"Pharmacie", "Essence"};
    }
    void filterSelectsRows() {
        QFETCH(OperationCriteria, criteria);
        QFETCH(QStringList, expected);
        LedgerFixture f;
        bookFilterLedger(f);
        // The filter is set before the reload because the reload is what applies it; the lines
        // already held would not change by themselves.
        f.session().ledgerFilter = criteria;
        f.reload();
        QCOMPARE(f.titles(), expected);
        // Reading must never alter the table: all ten booked rows are still there, whatever text
        // the criteria held.
        QCOMPARE(f.count("BANKOPERATION"), qint64(10));
    }

    // Looks at the condition text alone, without a database. Each value must travel as a bind, so
    // neither the title nor a year may appear in the SQL, and there must be one ? per bind, in the
    // same order.
    void filterConditionBindsEveryValue() {
        OperationCriteria c;
        c.dateOn = true;
        c.dateFrom = iso("2024-05-03");
        c.dateTo = iso("2024-06-30");
        c.title = "l'épi%";
        c.debitOn = c.creditOn = true;
        c.debitFrom = 10;
        c.debitTo = 50.5;
        const OperationFilter flt = BuildOperationFilter(42, c);
        QVERIFY(flt.condition.startsWith("BANKOPERATION.Id_Bank=?"));
        QVERIFY(!flt.condition.contains("épi"));
        QVERIFY(!flt.condition.contains("2024"));
        QCOMPARE(flt.condition.count('?'), flt.binds.size());
        // The account is the first condition and so the first bind; the date bounds follow as ISO
        // texts, lower bound first.
        QCOMPARE(flt.binds.value(0).toLongLong(), qint64(42));
        QCOMPARE(flt.binds.value(1).toString(), QStringLiteral("2024-05-03"));
        QCOMPARE(flt.binds.value(2).toString(), QStringLiteral("2024-06-30"));
    }

    // Header clicks: the column, its direction, the arrow and the resulting order.
    void sortByHeaders_data() {
        // Each row gives the clicks, then the column and direction expected in the session, the
        // one header that carries the arrow, and the titles from top to bottom.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("arrowHeader");
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("start") << QStringList{} << "OperationDate" << "ASC" << "Date" << "up"
                               << QStringList{"B1", "a2", "C3", "b4"};
        QTest::newRow("date again flips") << QStringList{"OperationDate"} << "OperationDate" << "DESC" << "Date"
                                          << "down" << QStringList{"b4", "C3", "a2", "B1"};
        // The references are R2, r1, R3 and R4. Were case to count, r1 would come after R4 and a2
        // would be last instead of first.
        QTest::newRow("reference") << QStringList{"Reference"} << "Reference" << "ASC" << "Reference" << "up"
                                   << QStringList{"a2", "B1", "C3", "b4"};
        QTest::newRow("reference twice") << QStringList{"Reference", "Reference"} << "Reference" << "DESC"
                                         << "Reference" << "down" << QStringList{"b4", "C3", "B1", "a2"};
        // Only a second click on the same column flips the direction. Moving to another column
        // keeps it, so Type starts descending: Virement, Dépôt, Chèque, Carte.
        QTest::newRow("then type keeps DESC")
            << QStringList{"Reference", "Reference", "OperationType"} << "OperationType" << "DESC" << "Type"
            << "down" << QStringList{"C3", "a2", "B1", "b4"};
        QTest::newRow("title ignores case, ties by id") << QStringList{"Title"} << "Title" << "ASC" << "Title"
                                                        << "up" << QStringList{"a2", "B1", "b4", "C3"};
        // One sort column serves two headers: ascending, the largest debit (-40) comes first and
        // the arrow is on Flow; descending, the largest credit (50) comes first and the arrow
        // moves to Credit.
        QTest::newRow("amount ASC on the debit header") << QStringList{"Amount"} << "Amount" << "ASC" << "Flow"
                                                        << "up" << QStringList{"C3", "B1", "a2", "b4"};
        QTest::newRow("amount DESC on the credit header") << QStringList{"Amount", "Amount"} << "Amount" << "DESC"
                                                          << "Credit" << "down" << QStringList{"b4", "a2", "B1", "C3"};
        // Checked date has no header of its own in this list, so its arrow is on Date, as
        // Category's is on Title. b4 has no checked date and sorts before every real one.
        QTest::newRow("checked date on the date header, none first") << QStringList{"CheckedDate"} << "CheckedDate" << "ASC"
                                                         << "Date" << "up" << QStringList{"b4", "a2", "C3", "B1"};
        QTest::newRow("category on the title header") << QStringList{"Category"} << "Category" << "ASC" << "Title"
                                                      << "up" << QStringList{"b4", "a2", "C3", "B1"};
        // sortColumnFromName gives no value for such a name, so SortBy is not called and the
        // starting sort stays.
        QTest::newRow("unknown column changes nothing") << QStringList{"Id; DROP TABLE BANKOPERATION"}
                                                        << "OperationDate" << "ASC" << "Date" << "up"
                                                        << QStringList{"B1", "a2", "C3", "b4"};
    }
    void sortByHeaders() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, column);
        QFETCH(QString, direction);
        QFETCH(QString, arrowHeader);
        QFETCH(QString, arrow);
        QFETCH(QStringList, order);
        LedgerFixture f;
        // Titles "B1" and "b4" tie without case; "Id" breaks ties of the sort column.
        f.addOperation("B1", "2024-01-01", -20, true, "2024-02-10", "Chèque", "R2", "Maison");
        f.addOperation("a2", "2024-01-02", 30, true, "2024-01-05", "Dépôt", "r1", "Banque");
        const qint64 c3 = f.addOperation("C3", "2024-01-03", -40, true, "2024-01-20", "Virement", "R3", "Impôts");
        f.addOperation("b4", "2024-01-04", 50, false, {}, "Carte", "R4", "Auto");
        f.reload(c3);
        for (const QString& c : clicks) {
            // A name the header menus could not carry never becomes a sort.
            if (const std::optional<SortColumn> sc = sortColumnFromName(c)) {
                // No reload follows: SortBy must put the lines in order itself, as the titles are
                // compared straight after the clicks.
                f.ledger->SortBy(*sc);
            }
        }
        QCOMPARE(columnName(f.session().sortColumn), column);
        QCOMPARE(f.session().sortDirection == SortDirection::Descending ? QStringLiteral("DESC")
                                                                         : QStringLiteral("ASC"),
                 direction);
        QCOMPARE(f.titles(), order);
        // All six headers are checked, not just the expected one, so an arrow left behind on the
        // previous column fails the test.
        for (const char* h : {"Date", "Title", "Reference", "Type", "Flow", "Credit"}) {
            const SortArrow expected = QLatin1String(h) != arrowHeader ? SortArrow::None
                                       : arrow == QLatin1String("up") ? SortArrow::Up
                                                                      : SortArrow::Down;
            QCOMPARE(f.ledger->sortArrow(QLatin1String(h)), expected);
        }
    }

    // A row refresh re-reads one row in place; a row that leaves the filtered ledger triggers a rebuild.
    void rowRefresh() {
        LedgerFixture f;
        f.addOperation("Un", "2024-01-01", -10);
        const qint64 two = f.addOperation("Deux", "2024-01-02", 20);
        f.addOperation("Trois", "2024-01-03", -30);
        // The first reload comes before the spies are attached, so their counts start from zero.
        f.reload(two);
        QSignalSpy reset(f.ledger.get(), &Ledger::ledgerReset);
        QSignalSpy changed(f.ledger.get(), &Ledger::lineChanged);

        // Written straight to the table, so the ledger still holds the old title until
        // refreshLine() reads the row again.
        f.db().execute("UPDATE BANKOPERATION SET Title='Deux bis', Checked=TRUE, CheckedDate='2024-02-01' WHERE Id=?",
                       {two});
        f.refreshLine(two);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toLongLong(), two);
        // The second argument is the line's amount, 20, which the update did not touch.
        QCOMPARE(changed.at(0).at(1).toDouble(), 20.0);
        QCOMPARE(f.titles(), (QStringList{"Un", "Deux bis", "Trois"}));
        QVERIFY(f.ledger->lines()[1].Checked);
        QCOMPARE(f.ledger->lines()[1].CheckedDate, iso("2024-02-01"));

        // After a line was dropped in place, a later row is still found and replaced where it now is.
        const qint64 three = f.ledger->lines()[2].Id;
        // Dropping the first line moves Trois from index 2 to 1. If the ledger kept positions by
        // id from before, the refresh below would miss the line or overwrite the wrong place.
        f.ledger->DeleteOperation(f.ledger->lines()[0].Id);
        f.db().execute("UPDATE BANKOPERATION SET Title='Trois bis' WHERE Id=?", {three});
        changed.clear();
        f.refreshLine(three);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toLongLong(), three);
        QCOMPARE(f.ledger->indexOfLine(three), 1);
        QCOMPARE(f.titles(), (QStringList{"Deux bis", "Trois bis"}));
        // Puts back an operation like the one deleted above, in the table only; the reload after
        // the filter change brings it into the lines.
        f.addOperation("Un", "2024-01-01", -10);

        // Filtered on unchecked operations, the now-checked row cannot stay.
        f.session().ledgerFilter.checkedWanted = false;
        f.reload();
        QCOMPARE(f.titles(), (QStringList{"Un", "Trois bis"}));
        const qint64 one = f.ledger->lines()[0].Id;
        f.db().execute("UPDATE BANKOPERATION SET Checked=TRUE WHERE Id=?", {one});
        reset.clear();
        // Un is now checked while the filter wants unchecked rows, so reading its row finds
        // nothing to put in place. The ledger answers with one full reset, and the line is gone.
        f.refreshLine(one);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(f.titles(), QStringList{"Trois bis"});
    }

    // The running balance: each line's balance after its operation in date order, either direction,
    // kept right by a line put in, taken out or changed, and not shown for another sort or a filter.
    void runningBalance() {
        LedgerFixture f;
        f.addOperation("A", "2024-01-01", 100);
        // B and C share a day, so their order, and with it the balance beside each, rests on the
        // id: B first gives 70 then 90.
        const qint64 b = f.addOperation("B", "2024-01-05", -30);
        f.addOperation("C", "2024-01-05", 20);
        f.addOperation("D", "2024-02-01", -10.5);
        const auto balances = [&] {
            QList<double> out;
            for (int r = 0; r < static_cast<int>(f.ledger->lines().size()); ++r) {
                out << f.ledger->runningBalance(r);
            }
            return out;
        };
        f.reload();
        QVERIFY(f.ledger->runningBalanceShown());
        QCOMPARE(balances(), (QList<double>{100, 70, 90, 79.5}));

        // Booked in the middle, changed, taken out: the balances under the line follow.
        const qint64 e = f.addOperation("E", "2024-01-03", 5);
        // E falls between A and B. The line above keeps 100, E shows 105, and each line below
        // gains 5: 70 becomes 75, 90 becomes 95, 79.5 becomes 84.5.
        f.ledger->placeOperation(e);
        QCOMPARE(balances(), (QList<double>{100, 105, 75, 95, 84.5}));
        f.db().execute("UPDATE BANKOPERATION SET Amount=-40 WHERE Id=?", {b});
        // B went from -30 to -40, so its own balance and those below drop by 10, while A and E
        // keep theirs.
        f.refreshLine(b);
        QCOMPARE(balances(), (QList<double>{100, 105, 65, 85, 74.5}));
        f.ledger->DeleteOperation(e);
        QCOMPARE(balances(), (QList<double>{100, 60, 80, 69.5}));

        // Newest first: the same balance beside each operation.
        f.ledger->SortBy(SortColumn::OperationDate);
        QCOMPARE(f.titles(), (QStringList{"D", "C", "B", "A"}));
        QCOMPARE(balances(), (QList<double>{69.5, 80, 60, 100}));
        // Reading again in descending order must give the same figures as flipping lines already
        // read, though the oldest operation now comes last.
        f.reload();
        QCOMPARE(balances(), (QList<double>{69.5, 80, 60, 100}));

        // In title order, neighbouring lines do not follow each other in time, so a balance beside
        // them would mean nothing. Under a filter the skipped operations would be missing from the
        // sum.
        f.ledger->SortBy(SortColumn::Title);
        QVERIFY(!f.ledger->runningBalanceShown());
        f.ledger->SortBy(SortColumn::OperationDate);
        QVERIFY(f.ledger->runningBalanceShown());
        f.session().ledgerFilter.title = QStringLiteral("A");
        f.reload();
        QVERIFY(!f.ledger->runningBalanceShown());
    }

    // Over many lines the running balances are counted in cents: a hundred thousand lines of 0,10 end on
    // 10 000,00 exactly, either way the ledger is sorted and after a line in the middle changed, where a
    // sum of doubles ends a few bits off.
    void runningBalanceKeepsCents() {
        LedgerFixture f;
        // One statement makes the rows, which is far quicker than booking them one by one. x/100
        // is a whole-number division, so about a hundred operations share each day and the id
        // orders them within it.
        f.db().execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<100000) "
                                      "INSERT INTO BANKOPERATION(Id_File, Id_Bank, Title, OperationDate, Amount, "
                                      "Checked) SELECT ?, ?, 'Op', ") + dayAfter2020("x/100") +
                                      QStringLiteral(", 0.1, FALSE FROM n"),
                       {f.folder, f.accountA});
        f.reload();
        const int last = static_cast<int>(f.ledger->lines().size()) - 1;
        QCOMPARE(last, 99999);
        // QCOMPARE accepts doubles that differ by about one part in 10^12, which is 1e-8 at 10
        // 000. Adding 0.1 a hundred thousand times as doubles drifts by nearly 2e-8, so the number
        // of lines is what makes this check bite.
        QCOMPARE(f.ledger->runningBalance(last), 10000.0);
        QCOMPARE(f.ledger->runningBalance(49999), 5000.0);
        const qint64 middle = f.ledger->lines()[50000].Id;
        f.db().execute("UPDATE BANKOPERATION SET Amount=0.3 WHERE Id=?", {middle});
        // The amount goes from 0.1 to 0.3, so every balance from this line on rises by 0.2 and the
        // last becomes 10000.2.
        f.refreshLine(middle);
        QCOMPARE(f.ledger->runningBalance(last), 10000.2);
        f.ledger->SortBy(SortColumn::OperationDate); // newest first
        QCOMPARE(f.ledger->runningBalance(0), 10000.2);
        // Newest first, the last row is the oldest operation, whose balance is its own amount.
        QCOMPARE(f.ledger->runningBalance(last), 0.1);
    }

    // A column of texts that never repeat (the references of an imported file) fills the reading's
    // pool of shared texts and is then read without it; the repeated titles stay shared. Every line
    // reads its own texts either way.
    void uniqueTextsPastThePool() {
        LedgerFixture f;
        // x % 3 spreads three titles evenly over 30000 rows, while 'R' || x makes every reference
        // different: one column worth sharing and one that is not.
        f.db().execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<30000) "
                                      "INSERT INTO BANKOPERATION(Id_File, Id_Bank, Title, Reference, OperationDate, "
                                      "Amount, Checked) SELECT ?, ?, CASE x % 3 WHEN 0 THEN 'Loyer' WHEN 1 THEN 'EDF' "
                                      "ELSE 'Épicerie' END, 'R' || x, ") + dayAfter2020("x/50") +
                                      QStringLiteral(", -1, FALSE FROM n"),
                       {f.folder, f.accountA});
        f.reload();
        QCOMPARE(f.ledger->lines().size(), size_t(30000));
        // The same rows read directly, in the ledger's starting order with the id breaking ties,
        // so both can be walked side by side.
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT Title, Reference FROM BANKOPERATION WHERE Id_Bank=? "
                                                 "ORDER BY OperationDate, Id"),
                                  {f.accountA});
        size_t i = 0;
        const QChar* sharedTitle = nullptr;
        for (const LedgerLine& l : f.ledger->lines()) {
            QVERIFY(q.next());
            QCOMPARE(l.Title, q.value(0).toString());
            QCOMPARE(l.Reference, q.value(1).toString());
            if (l.Title == QStringLiteral("Loyer")) {
                if (!sharedTitle) {
                    sharedTitle = l.Title.constData();
                }
                // Compares addresses, not texts: every "Loyer" must point to the same characters
                // as the first one, which proves that the buffer is shared. constData() is used
                // because it never makes a copy.
                QCOMPARE(l.Title.constData(), sharedTitle);
            }
            ++i;
        }
        QCOMPARE(i, size_t(30000));
    }

    // Texts read in bulk share buffers: accented and long ones read back whole, a copy changed apart
    // leaves its neighbours alone, and copies outlive the lines they came from.
    void bulkTextsReadBackAndOutliveTheLedger() {
        LedgerFixture f;
        // Each row has its own day, so row x is at index x - 1. Six references, at x = 500, 1000
        // and so on up to 3000, are 400 characters long among short ones.
        f.db().execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<3000) "
                                      "INSERT INTO BANKOPERATION(Id_File, Id_Bank, Title, Reference, OperationDate, "
                                      "Amount, Checked) SELECT ?, ?, 'Café n°' || x || ' – ½€', "
                                      "CASE WHEN x % 500 = 0 THEN ") + zeroPadded400("x") +
                                      QStringLiteral(" ELSE 'R' || x END, ") + dayAfter2020("x") +
                                      QStringLiteral(", -1, FALSE FROM n"),
                       {f.folder, f.accountA});
        f.reload();
        QCOMPARE(f.ledger->lines().size(), size_t(3000));
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT Title, Reference FROM BANKOPERATION WHERE Id_Bank=? "
                                                 "ORDER BY OperationDate, Id"),
                                  {f.accountA});
        QStringList titles, references;
        for (const LedgerLine& l : f.ledger->lines()) {
            QVERIFY(q.next());
            QCOMPARE(l.Title, q.value(0).toString());
            QCOMPARE(l.Reference, q.value(1).toString());
            // A text held inside a larger buffer must still end with a zero, as code that takes
            // utf16() reads up to it.
            QCOMPARE(l.Title.utf16()[l.Title.size()], u'\0');
            titles << q.value(0).toString();
            references << q.value(1).toString();
        }
        QCOMPARE(references.at(499).size(), 400);

        LedgerLine copy = f.ledger->lines()[10];
        copy.Title += QStringLiteral(" (modifié)");
        copy.Reference.append(QLatin1Char('X'));
        QCOMPARE(copy.Title, titles.at(10) + QStringLiteral(" (modifié)"));
        QCOMPARE(f.ledger->lines()[10].Title, titles.at(10));
        QCOMPARE(f.ledger->lines()[11].Title, titles.at(11));
        QCOMPARE(f.ledger->lines()[11].Reference, references.at(11));

        const QString kept = f.ledger->lines()[2999].Title;
        f.session().setAccount(f.accountB);
        // Account B has no operations, so this empties the lines. The texts kept apart are then
        // compared with those from the direct query, which do not depend on the ledger.
        f.reload();
        QVERIFY(f.ledger->lines().empty());
        QCOMPARE(kept, titles.at(2999));
        QCOMPARE(copy.Reference, references.at(10) + QLatin1Char('X'));
    }

    // Every account of the folder, not another folder's: each hit with its account, in date order.
    void searchEveryAccount() {
        LedgerFixture f;
        bookFilterLedger(f);
        const qint64 other = f.addFolder(QStringLiteral("Autre"));
        BankAccountRow a = f.bank().newBankAccount();
        a.Id_File = other;
        a.Title = QStringLiteral("Compte C");
        const qint64 c = BankRows(f.bank()).insertBankAccount(a);
        BankOperationRow o = f.bank().newBankOperation();
        o.Id_File = other;
        o.Id_Bank = c;
        o.Title = QStringLiteral("Loyer");
        // Earlier than both other Loyer rows, so if the folder were ignored this hit would come
        // first and upset every check below.
        o.OperationDate = iso("2024-01-01");
        o.Amount = -1;
        BankRows(f.bank()).insertBankOperation(o);

        OperationCriteria criteria;
        criteria.title = QStringLiteral("LOYER");
        const std::vector<FolderSearchLine> found = searchFolderOperations(f.db(), f.folder, criteria);
        QCOMPARE(found.size(), size_t(2));
        QCOMPARE(found[0].accountId, f.accountA);
        QCOMPARE(found[0].accountTitle, QStringLiteral("Compte A"));
        QCOMPARE(found[0].line.OperationAmount, -500.0);
        QCOMPARE(found[1].accountId, f.accountB);
        QCOMPARE(found[1].accountTitle, QStringLiteral("Compte B"));
        QCOMPARE(found[1].line.OperationAmount, -700.0);
        criteria.debitOn = true;
        criteria.debitFrom = 600;
        criteria.debitTo = 800;
        // The title is still set, so both conditions apply: 700 is within 600-800 and 500 is not,
        // which leaves account B's row alone.
        QCOMPARE(searchFolderOperations(f.db(), f.folder, criteria).size(), size_t(1));
        QVERIFY(searchFolderOperations(f.db(), -1, criteria).empty());
    }

    // The search covers the current account.
    void searchCurrentAccount() {
        LedgerFixture f;
        bookFilterLedger(f);
        OperationCriteria s;
        s.type = "Carte";
        // The ledger was not reloaded after the booking, so these hits have to come from the table
        // and not from lines already held.
        const std::vector<SearchLine> found = f.ledger->searchOperations(f.ledger->session().accountId(), s);
        QCOMPARE(found.size(), size_t(3));
        QCOMPARE(found[0].OperationTitle, QStringLiteral("l'épicerie"));
        QCOMPARE(found[0].OperationCategory, QStringLiteral("Alimentation/Courses"));
        QCOMPARE(found[0].OperationTotal, -25.5);
        QCOMPARE(found[1].OperationTitle, QStringLiteral("Pharmacie"));
        QVERIFY(found[1].OperationChecked);
        QCOMPARE(found[1].OperationCheckedDate, iso("2024-03-25"));

        s = {};
        s.title = "Inconnu";
        QVERIFY(f.ledger->searchOperations(f.ledger->session().accountId(), s).empty());
    }
};

// The class is declared in a .cpp file, so the code moc generates for Q_OBJECT has to be included
// here, after the class it refers to.
CARTOVANEL_TEST(LedgerQueryTest)
#include "LedgerQueryTest.moc"
