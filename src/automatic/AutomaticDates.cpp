// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/AutomaticDates.h"

#include <algorithm>

QDate AddMonths(int n, const QDate& date) {
    if (!date.isValid() || n < 0) {
        return date;
    }
    // Whole years first, then the months left; a month past December rolls into the next year.
    int year = date.year() + n / 12;
    int month = date.month() + n % 12;
    if (month > 12) {
        month -= 12;
        ++year;
    }
    const int last = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, std::min(date.day(), last));
}

QDate onDayOfMonth(const QDate& date, int day) {
    if (!date.isValid()) {
        return date;
    }
    return QDate(date.year(), date.month(), std::clamp(day, 1, date.daysInMonth()));
}

bool StandingOrderTerms::usable() const {
    return begin.isValid() && end.isValid() && day >= 1 && frequency >= 1;
}

namespace {

// The first occurrence: the order's day in the month of its beginning, or in the next month when that
// day is already past on the beginning date.
QDate firstOccurrence(const StandingOrderTerms& t) {
    const QDate start = t.begin.day() > t.day ? AddMonths(1, t.begin) : t.begin;
    return onDayOfMonth(start, t.day);
}

QDate following(const StandingOrderTerms& t, const QDate& d) {
    return onDayOfMonth(AddMonths(t.frequency, d), t.day);
}

} // namespace

std::vector<QDate> dueOccurrences(const StandingOrderTerms& terms, const QDate& today) {
    std::vector<QDate> dates;
    if (!terms.usable() || terms.begin > today) {
        return dates;
    }
    const QDate last = std::min(today, terms.end.addDays(-1));
    for (QDate d = firstOccurrence(terms); d <= last; d = following(terms, d)) {
        dates.push_back(d);
    }
    return dates;
}

QDate nextOccurrence(const StandingOrderTerms& terms, const QDate& today) {
    if (!terms.usable() || terms.end <= today) {
        return {};
    }
    QDate d = firstOccurrence(terms);
    while (d <= today) {
        d = following(terms, d);
    }
    // An occurrence is booked by the pass of its own day or later, and the pass stops once the end
    // date has come.
    return d < terms.end ? d : QDate();
}

std::vector<QDate> occurrencesBetween(const StandingOrderTerms& terms, const QDate& after, const QDate& until) {
    std::vector<QDate> dates;
    if (!terms.usable() || !after.isValid() || !until.isValid()) {
        return dates;
    }
    const QDate last = std::min(until, terms.end.addDays(-1));
    for (QDate d = firstOccurrence(terms); d <= last; d = following(terms, d)) {
        if (d > after) {
            dates.push_back(d);
        }
    }
    return dates;
}
