// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>

#include <vector>

// The calendar of a standing order: a fixed day of the month, every `frequency` months, from `begin`
// up to the day before `end`. Dates are compared as calendar dates only.

// date plus n months; a day past the end of the resulting month becomes its last day (31 January plus
// one month is 28 or 29 February). n is a count of months, 0 or more.
QDate AddMonths(int n, const QDate& date);

// The given day of date's month, or the month's last day when the month is shorter.
QDate onDayOfMonth(const QDate& date, int day);

struct StandingOrderTerms {
    QDate begin, end;
    int day = 1;       // day of the month of each occurrence
    int frequency = 1; // months between occurrences

    // The dates read as dates, the day is a day of a month and the frequency moves forward; anything
    // else would give no calendar (a frequency of 0 would repeat the same date for ever).
    bool usable() const;
};

// The occurrences on or before today and before the end date, in date order; none unless the order is
// usable. An order that ended since the last pass still has the occurrences of its period that no pass
// booked.
std::vector<QDate> dueOccurrences(const StandingOrderTerms& terms, const QDate& today);

// The first occurrence after today that a later pass will book (it falls before the end date); an
// invalid date when there is none.
QDate nextOccurrence(const StandingOrderTerms& terms, const QDate& today);

// The occurrences after `after` and on or before `until` that later passes will book, each on its own
// day (so before the end date), in date order; none unless the order is usable.
std::vector<QDate> occurrencesBetween(const StandingOrderTerms& terms, const QDate& after, const QDate& until);
