// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Amounts and dates as the files of banks and finance programs write them.
namespace Values {

// The decimal mark of a whole file, when its amounts show it.
enum class DecimalMark { Auto, Comma, Point };

// An amount: "-1234,50", "1234.50", "+20,00", "1 234,50" (blank, U+00A0, U+202F or a thin space
// between groups), "5,762.36", "1.234,50", "(12,50)" or "12,50-" for a debit, an exponent ("1,5E3"),
// a currency sign before or after. A single separator is the decimal mark; with both, the last one is,
// and the other must group by three. The one form that reads both ways, a single separator before
// exactly three digits ("1,234"), groups thousands when mark says the file's decimal mark is the other
// one. Nothing else is an amount.
std::optional<double> readAmount(QStringView text, DecimalMark mark = DecimalMark::Auto);

// The decimal mark an amount shows beyond doubt ("12,50", "5,762.36", "1.234.567"); Auto for "1,234",
// "12" and whatever is no amount.
DecimalMark decimalMarkOf(QStringView text);

// The decimal mark of a file: the one its amounts show, when none shows the other.
class DecimalMarkVote {
public:
    void add(QStringView amount);
    DecimalMark result() const;

private:
    qint64 commas_ = 0, points_ = 0;
};

enum class DateOrder { Auto, DayMonth, MonthDay };

// A date cut into its three numbers, before the order of day and month is known.
struct DateParts {
    int first = 0, second = 0, year = 0; // year with its century
    bool yearFirst = false;              // 2008-01-31: first is the month, second the day
    bool ownForm = false;                // exactly "dd/mm/yyyy", the form this program writes
    QString trailing;                    // text after the complete date, left out (a time of day is not)
};

// The numbers of a date written "31/01/2008", "1/31/95", "1/31'05" (a quote: the 2000s), " 1/ 5'04",
// "1/ 5' 0", "31.01.2008", "31-01-08", "2008-01-31" or "20080131", a time of day after it ignored.
// Two-digit years run from 1970 to 2069 (2000 to 2099 after a quote), three-digit years count from
// 1900 ("03/25/099" is in 1999). Text right after a complete date ("03/25/099Share Withdrawal") is not
// part of it: the date is read and the text given in trailing. nullopt when the text is no date of
// these forms.
std::optional<DateParts> dateParts(QStringView text);
// The date the parts make in that order (order Auto reads day first); invalid when it is no calendar
// date or its year is outside 1900..2099.
QDate toDate(const DateParts& parts, DateOrder order);

// The order of day and month over all the dates of a file: the one that reads more of them. When both
// read every date alike, a file whose dates are all of this program's own form is day first; for any
// other *ambiguous is set and DayMonth returned.
DateOrder detectDateOrder(const std::vector<DateParts>& dates, bool* ambiguous);

// detectDateOrder's votes counted as the dates come, for a file read by batches.
class DateOrderVote {
public:
    void add(const DateParts& p);
    DateOrder result(bool* ambiguous) const;

private:
    qint64 dayFirst_ = 0, monthFirst_ = 0, votes_ = 0;
    bool allOwn_ = true;
};

} // namespace Values
