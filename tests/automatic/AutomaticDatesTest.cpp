// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/AutomaticDates.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// Takes the day first, so the rows below read in the same order as the dd/MM/yyyy text built by
// joined(); QDate itself wants the year first.
QDate d(int day, int month, int year) { return QDate(year, month, day); }

// Keeps the order of the vector, so comparing the text checks the sequence as well as the dates.
// An empty vector gives an empty string, which is what the rows expecting no occurrence compare
// with.
QString joined(const std::vector<QDate>& dates) {
    QStringList s;
    for (const QDate& x : dates) {
        s << x.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return s.join(QLatin1Char(' '));
}

} // namespace

// Checks the calendar arithmetic of standing orders with plain dates, without database or clock:
// today is a column like the others. Qt Test runs each slot once per row of the _data method
// bearing its name, and the slot fetches its columns by name and type, so both must match the
// addColumn calls. The rows pin month addition first, then the list of occurrences due up to a
// day, then the single one that follows it.
class AutomaticDatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addMonths_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("one month") << 1 << d(15, 1, 2024) << d(15, 2, 2024);
        // A day the target month lacks falls back to that month's last day: 31 January plus one
        // month is 29 February in 2024, and 28 February in 2023.
        QTest::newRow("31 January to a leap February") << 1 << d(31, 1, 2024) << d(29, 2, 2024);
        QTest::newRow("31 January to a common February") << 1 << d(31, 1, 2023) << d(28, 2, 2023);
        QTest::newRow("across the year") << 3 << d(30, 11, 2023) << d(29, 2, 2024);
        QTest::newRow("twelve months") << 12 << d(10, 12, 2023) << d(10, 12, 2024);
        QTest::newRow("fourteen months from January") << 14 << d(5, 1, 2024) << d(5, 3, 2025);
        // Crosses two year ends: two months lead from November 2024 to January 2025, and the other
        // twelve to January 2026.
        QTest::newRow("fourteen months from November") << 14 << d(5, 11, 2024) << d(5, 1, 2026);
        QTest::newRow("twenty-five months") << 25 << d(31, 12, 2023) << d(31, 1, 2026);
        QTest::newRow("29 February plus a year") << 12 << d(29, 2, 2024) << d(28, 2, 2025);
        QTest::newRow("none") << 0 << d(31, 3, 2024) << d(31, 3, 2024);
    }
    void addMonths() {
        QFETCH(int, n);
        QFETCH(QDate, from);
        QFETCH(QDate, expected);
        QCOMPARE(AddMonths(n, from), expected);
    }

    void occurrences_data() {
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("expected");
        // The 29 February occurrence must not pull the later ones down: March returns to the 31st,
        // so each date is worked out from day 31 and not from the shortened date before it. On 15
        // May, 31 May is still to come.
        QTest::newRow("day 31 keeps the month's last day")
            << d(15, 1, 2024) << d(1, 1, 2030) << 31 << 1 << d(15, 5, 2024)
            << "31/01/2024 29/02/2024 31/03/2024 30/04/2024";
        // 10 January lies before the beginning on 20 January, so the first occurrence is 10
        // February. The one falling on today, 10 March, is included.
        QTest::newRow("day 10 begun on the 20th starts the next month")
            << d(20, 1, 2024) << d(1, 1, 2030) << 10 << 1 << d(10, 3, 2024) << "10/02/2024 10/03/2024";
        QTest::newRow("begun on the day itself") << d(5, 1, 2024) << d(1, 1, 2030) << 5 << 1 << d(4, 3, 2024)
                                                 << "05/01/2024 05/02/2024";
        // The frequency is a number of months between occurrences, so 12 repeats the same date
        // each year.
        QTest::newRow("frequency 12: once a year")
            << d(1, 3, 2020) << d(1, 1, 2030) << 1 << 12 << d(1, 6, 2023)
            << "01/03/2020 01/03/2021 01/03/2022 01/03/2023";
        // Fourteen months after January 2024 is March 2025: the step must carry the year and not
        // just wrap the month number.
        QTest::newRow("frequency 14 from January: March of the next year")
            << d(1, 1, 2024) << d(1, 1, 2030) << 15 << 14 << d(1, 6, 2025) << "15/01/2024 15/03/2025";
        // The end date is exclusive. 1 April is both today and the end, so the list stops at 1
        // March, whereas an end on 2 April lets 1 April in.
        QTest::newRow("end date today: the occurrences before it")
            << d(1, 1, 2024) << d(1, 4, 2024) << 1 << 1 << d(1, 4, 2024) << "01/01/2024 01/02/2024 01/03/2024";
        QTest::newRow("ended since: its whole period, never the end date")
            << d(1, 1, 2024) << d(1, 4, 2024) << 1 << 1 << d(20, 9, 2024) << "01/01/2024 01/02/2024 01/03/2024";
        QTest::newRow("quarterly, ended between two passes")
            << d(1, 1, 2024) << d(1, 12, 2024) << 1 << 3 << d(1, 3, 2025)
            << "01/01/2024 01/04/2024 01/07/2024 01/10/2024";
        QTest::newRow("end date tomorrow: everything so far")
            << d(1, 1, 2024) << d(2, 4, 2024) << 1 << 1 << d(1, 4, 2024)
            << "01/01/2024 01/02/2024 01/03/2024 01/04/2024";
        QTest::newRow("not begun yet") << d(2, 4, 2024) << d(1, 1, 2030) << 1 << 1 << d(1, 4, 2024) << "";
        QTest::newRow("begun today, its day later this month")
            << d(1, 4, 2024) << d(1, 1, 2030) << 20 << 1 << d(1, 4, 2024) << "";
        // A step of zero months could not move past its first date, so the expected answer is an
        // empty list.
        QTest::newRow("frequency 0 gives no calendar")
            << d(1, 1, 2024) << d(1, 1, 2030) << 1 << 0 << d(1, 4, 2024) << "";
        QTest::newRow("day 0 gives no calendar") << d(1, 1, 2024) << d(1, 1, 2030) << 0 << 1 << d(1, 4, 2024)
                                                 << "";
        QTest::newRow("unreadable begin date") << QDate() << d(1, 1, 2030) << 1 << 1 << d(1, 4, 2024) << "";
    }
    void occurrences() {
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(int, day);
        QFETCH(int, frequency);
        QFETCH(QDate, today);
        QFETCH(QString, expected);
        const StandingOrderTerms terms{begin, end, day, frequency};
        // The terms are filled by position: begin, end, day, frequency. The last two are both int,
        // so swapping them would still compile.
        QCOMPARE(joined(dueOccurrences(terms, today)), expected);
    }

    void next_data() {
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("this month") << d(1, 1, 2024) << d(1, 1, 2030) << 20 << 1 << d(10, 4, 2024)
                                    << d(20, 4, 2024);
        // The search is strictly after today: an occurrence dated 10 April is passed over on 10
        // April, giving 10 May.
        QTest::newRow("today's was booked: next month")
            << d(1, 1, 2024) << d(1, 1, 2030) << 10 << 1 << d(10, 4, 2024) << d(10, 5, 2024);
        // 10 May comes before the beginning on 20 May, so the first is 10 June. The three-month
        // step counts from that first occurrence and does not delay it.
        QTest::newRow("not begun: its first") << d(20, 5, 2024) << d(1, 1, 2030) << 10 << 3 << d(10, 4, 2024)
                                              << d(10, 6, 2024);
        // After 10 April the next candidate is 1 May, which equals the exclusive end date. A null
        // date stands for no further occurrence, and two null dates compare equal.
        QTest::newRow("next one on the end date is never booked")
            << d(1, 1, 2024) << d(1, 5, 2024) << 1 << 1 << d(10, 4, 2024) << QDate();
        QTest::newRow("ended") << d(1, 1, 2024) << d(1, 3, 2024) << 1 << 1 << d(10, 4, 2024) << QDate();
    }
    void next() {
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(int, day);
        QFETCH(int, frequency);
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        QCOMPARE(nextOccurrence(StandingOrderTerms{begin, end, day, frequency}, today), expected);
    }
};

CARTOVANEL_TEST(AutomaticDatesTest)
#include "AutomaticDatesTest.moc"
