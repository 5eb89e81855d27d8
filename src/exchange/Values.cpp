// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Values.h"

#include <cmath>
#include <cstdlib>

namespace Values {

namespace {

// Turns the text of amounts and dates into numbers and calendar dates, returning an empty or
// invalid result for text it cannot read. Some texts have two readings, such as "1,234" or
// "01/02/2024", so both halves work in two passes: a vote gathers evidence from a file's values,
// then the conversion applies the outcome. For amounts, DecimalMarkVote collects what
// decimalMarkOf finds and readAmount takes the resulting mark. For dates, dateParts splits the
// text without choosing day or month, DateOrderVote tries both orders through toDate, and the
// caller converts with the winning order.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x00A0) || c == QChar(0x202F) ||
           c == QChar(0x2009) || c == QChar(0x2007);
}

bool isCurrency(QChar c) { return c.category() == QChar::Symbol_Currency; }

// Digits grouped by three after the first group of one to three: "1", "12", "1.234", "12.345.678".
bool groupsByThree(QStringView digits, QChar group) {
    // run counts the digits since the last mark. "12.345" passes with runs of 2 and 3, "12.34"
    // fails on its last run, and digits without a mark pass at any length.
    qsizetype run = 0;
    bool first = true;
    for (const QChar c : digits) {
        if (c == group) {
            if ((first && (run < 1 || run > 3)) || (!first && run != 3)) {
                return false;
            }
            first = false;
            run = 0;
        } else {
            ++run;
        }
    }
    return first ? run >= 1 : run == 3;
}

} // namespace

namespace {

// An amount's text without its blanks, currency signs and sign: the digits, separators and exponent
// left in *s, the sign in *negative. False when the exponent is no number.
bool normalise(QStringView text, QString* out, bool* negativeOut, QString* exponentOut) {
    QString& s = *out;
    s.clear();
    s.reserve(text.size());
    // Blanks go wherever they stand, so "1 234,50" and "- 12" need no rule of their own later.
    for (const QChar c : text) {
        if (!isBlank(c)) {
            s.append(c);
        }
    }
    bool negative = false;
    // Parentheses are the accounting form of a negative amount: "(12,50)" is -12.50.
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        negative = true;
        s = s.mid(1, s.size() - 2);
    }
    // This must come before the search for an exponent, which would take the E of "EUR" for one.
    if (s.endsWith(QLatin1String("EUR"), Qt::CaseInsensitive)) {
        s.chop(3);
    }
    while (!s.isEmpty() && isCurrency(s.back())) {
        s.chop(1);
    }
    // A minus may follow the number, as in "12,50-". Inside parentheses it is left in place, and
    // countMarks then refuses the text.
    if (!s.isEmpty() && s.back() == QLatin1Char('-') && !negative) {
        negative = true;
        s.chop(1);
    }
    // Currency signs are removed both before and after the leading sign, so "€-12" and "-€12" read
    // alike.
    while (!s.isEmpty() && isCurrency(s.front())) {
        s.remove(0, 1);
    }
    if (!s.isEmpty() && (s.front() == QLatin1Char('-') || s.front() == QLatin1Char('+'))) {
        if (s.front() == QLatin1Char('-')) {
            // The sign is flipped, not set: "(-12)" reads as 12.
            negative = !negative;
        }
        s.remove(0, 1);
    }
    while (!s.isEmpty() && isCurrency(s.front())) {
        s.remove(0, 1);
    }
    *negativeOut = negative;

    // Mantissa and exponent.
    QString& exponent = *exponentOut;
    exponent.clear();
    const qsizetype e = s.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e >= 0) {
        exponent = s.mid(e + 1);
        s.truncate(e);
        QStringView ex(exponent);
        if (!ex.isEmpty() && (ex.front() == QLatin1Char('+') || ex.front() == QLatin1Char('-'))) {
            ex = ex.mid(1);
        }
        // One to three digits are required after the optional sign. An exponent too large for a
        // double still passes here and is refused by readAmount after conversion.
        if (ex.isEmpty() || ex.size() > 3) {
            return false;
        }
        for (const QChar c : ex) {
            if (!c.isDigit() || c.unicode() > '9') {
                return false;
            }
        }
    }
    return true;
}

// Counts the digits and separators of a normalised mantissa; false when it holds anything else.
bool countMarks(const QString& s, int* digits, int* commas, int* points) {
    *digits = *commas = *points = 0;
    // A letter, sign or symbol that normalise left behind makes the text no amount. An empty
    // mantissa passes with zero counts, so callers test digits themselves.
    for (const QChar c : s) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++*digits;
        } else if (c == QLatin1Char(',')) {
            ++*commas;
        } else if (c == QLatin1Char('.')) {
            ++*points;
        } else {
            return false;
        }
    }
    return true;
}

// One separator with up to three digits before it (not a lone 0) and exactly three after: "1,234"
// is a thousand and more or one and a bit, as the file's other amounts tell; so is ",300", which a
// file of point decimals writes with a stray grouping mark.
bool groupOrDecimal(const QString& s, QChar sep) {
    const qsizetype at = s.indexOf(sep);
    // "1,234" and ",300" can be read both ways. "0,234", "1234,567" and "12,34" cannot be
    // groupings, so their mark is a decimal one.
    return at >= 0 && at <= 3 && s.size() - at - 1 == 3 && s[0] != QLatin1Char('0');
}

} // namespace

std::optional<double> readAmount(QStringView text, DecimalMark mark) {
    QString s, exponent;
    bool negative = false;
    if (!normalise(text, &s, &negative, &exponent)) {
        return std::nullopt;
    }
    int digits = 0, commas = 0, points = 0;
    if (!countMarks(s, &digits, &commas, &points)) {
        return std::nullopt;
    }
    // The count covers the mantissa, leading zeros included, not the exponent.
    if (digits == 0 || digits > 18) {
        return std::nullopt;
    }
    QChar decimal, group;
    if (commas > 0 && points > 0) {
        // With both marks present, the last one is the decimal mark and may occur once: "1.234,56"
        // is 1234.56, while "1.234,56,78" is refused.
        const bool commaLast = s.lastIndexOf(QLatin1Char(',')) > s.lastIndexOf(QLatin1Char('.'));
        decimal = commaLast ? QLatin1Char(',') : QLatin1Char('.');
        group = commaLast ? QLatin1Char('.') : QLatin1Char(',');
        if ((commaLast ? commas : points) != 1) {
            return std::nullopt;
        }
    } else if (commas > 1 || points > 1) {
        // A repeated mark cannot be decimal, so "1.234.567" is a whole number.
        group = commas > 1 ? QLatin1Char(',') : QLatin1Char('.');
    } else if (commas == 1 || points == 1) {
        decimal = commas == 1 ? QLatin1Char(',') : QLatin1Char('.');
        const bool otherMark = (mark == DecimalMark::Point && decimal == QLatin1Char(',')) ||
                               (mark == DecimalMark::Comma && decimal == QLatin1Char('.'));
        // A lone mark is decimal unless the file is known to use the other one: "1,234" is 1234
        // under Point, and 1.234 under Comma or Auto. An exponent keeps it decimal.
        if (otherMark && exponent.isEmpty() && groupOrDecimal(s, decimal)) {
            group = decimal;
            decimal = QChar();
        }
    }
    // Some banks write a grouping mark before the first digit of amounts under a thousand
    // (",300.00", "-,109.59" beside "-1,222.33"): it groups nothing.
    if (!group.isNull() && s.front() == group) {
        // One mark at most is dropped; a second one leaves an empty first group, which
        // groupsByThree refuses.
        s.remove(0, 1);
    }
    QString plain;
    plain.reserve(s.size() + 8);
    if (negative) {
        plain.append(QLatin1Char('-'));
    }
    QStringView intPart = s;
    QStringView fraction;
    if (!decimal.isNull()) {
        const qsizetype d = s.indexOf(decimal);
        intPart = QStringView(s).left(d);
        fraction = QStringView(s).mid(d + 1);
    }
    if (!group.isNull()) {
        if (!groupsByThree(intPart, group)) {
            return std::nullopt;
        }
        for (const QChar c : intPart) {
            if (c != group) {
                plain.append(c);
            }
        }
    } else {
        plain.append(intPart.isEmpty() ? QStringView(u"0") : intPart);
    }
    if (!fraction.isEmpty()) {
        plain.append(QLatin1Char('.'));
        plain.append(fraction);
    }
    if (!exponent.isEmpty()) {
        plain.append(QLatin1Char('e'));
        plain.append(exponent);
    }
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // Overflow and magnitudes from 1e15 up are refused here, whether they come from the digits or
    // the exponent.
    if (!ok || !std::isfinite(v) || std::abs(v) >= 1e15) {
        return std::nullopt;
    }
    return v;
}

// Returns a mark when this text alone proves it: "12,50" gives Comma, "1.234.567" gives Comma too,
// since its points group. Auto means no evidence, which covers unreadable text, plain digits and
// "1,234".
DecimalMark decimalMarkOf(QStringView text) {
    QString s, exponent;
    bool negative = false;
    int digits = 0, commas = 0, points = 0;
    if (!normalise(text, &s, &negative, &exponent) || !countMarks(s, &digits, &commas, &points) || digits == 0) {
        return DecimalMark::Auto;
    }
    if (commas > 0 && points > 0) {
        return s.lastIndexOf(QLatin1Char(',')) > s.lastIndexOf(QLatin1Char('.')) ? DecimalMark::Comma
                                                                                 : DecimalMark::Point;
    }
    // Several marks of one kind group the digits: the decimal mark is the other one.
    if (commas > 1 || points > 1) {
        return commas > 1 ? DecimalMark::Point : DecimalMark::Comma;
    }
    if (commas + points == 1) {
        const QChar sep = commas == 1 ? QLatin1Char(',') : QLatin1Char('.');
        if (!groupOrDecimal(s, sep)) {
            return sep == QLatin1Char(',') ? DecimalMark::Comma : DecimalMark::Point;
        }
    }
    return DecimalMark::Auto;
}

// The votes must be unanimous. With evidence for both marks the result is Auto, and readAmount
// then takes a lone mark as decimal.
DecimalMark DecimalMarkVote::result() const {
    if (points_ > 0 && commas_ == 0) {
        return DecimalMark::Point;
    }
    if (commas_ > 0 && points_ == 0) {
        return DecimalMark::Comma;
    }
    return DecimalMark::Auto;
}

void DecimalMarkVote::add(QStringView amount) {
    switch (decimalMarkOf(amount)) {
    case DecimalMark::Point:
        ++points_;
        break;
    case DecimalMark::Comma:
        ++commas_;
        break;
    default:
        break;
    }
}

namespace {

bool isDateSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('\'');
}

// QChar::isDigit also accepts digits of other scripts, which the subtraction of '0' in dateParts
// would turn into wrong numbers.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A time of day after a date: "00:00:00", "T10:30", "10:30:00.000".
bool isTimeOfDay(QStringView t) {
    if (!t.isEmpty() && (t.front() == QLatin1Char('T') || t.front() == QLatin1Char('t'))) {
        t = t.mid(1);
    }
    // The search for a colon comes first, so front() is not reached on an empty view, as after a
    // lone "T".
    if (!t.contains(QLatin1Char(':')) || !isAsciiDigit(t.front())) {
        return false;
    }
    for (const QChar c : t) {
        if (!isAsciiDigit(c) && c != QLatin1Char(':') && c != QLatin1Char('.')) {
            return false;
        }
    }
    return true;
}

} // namespace

// Reads up to three numbers and the separators between them, then decides the form from their
// lengths. Which of first and second is the day stays open, and the calendar is not checked:
// toDate does both.
std::optional<DateParts> dateParts(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty()) {
        return std::nullopt;
    }
    DateParts p;
    int numbers[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    QChar seps[2];
    int count = 0;
    bool inNumber = false;
    qsizetype end = t.size(); // where the date stops and what follows it begins
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isAsciiDigit(c)) {
            if (!inNumber) {
                inNumber = true;
                ++count;
            }
            // Eight digits are enough for "20080131" and keep the number within an int.
            if (++lengths[count - 1] > 8) {
                return std::nullopt;
            }
            numbers[count - 1] = numbers[count - 1] * 10 + (c.unicode() - '0');
            continue;
        }
        // The end of the third number (or of the eight digits of "20080131") completes the date.
        if (inNumber && (count == 3 || (count == 1 && lengths[0] == 8 && !isDateSeparator(c)))) {
            if (isDateSeparator(c)) {
                return std::nullopt; // "1/2/3/4": no date of three numbers
            }
            // In "31/01/2024 10:30" the date stops at index 10, and the time is what follows.
            // Stopping at the third number also keeps count within the arrays.
            end = i;
            break;
        }
        if (isDateSeparator(c)) {
            // A separator must directly follow a number, so a leading or doubled one is refused.
            if (count == 0 || !seps[count - 1].isNull() || !inNumber) {
                return std::nullopt;
            }
            seps[count - 1] = c;
            inNumber = false;
        } else if (c == QLatin1Char(' ')) {
            // Quicken pads one-digit days and months with a blank: "1/ 5'04", and writes 2000 "' 0".
            if (inNumber && seps[count - 1].isNull()) {
                return std::nullopt;
            }
            inNumber = false;
        } else {
            return std::nullopt;
        }
    }
    const QStringView rest = t.mid(end).trimmed();
    // A time of day is dropped silently; other text is kept, up to 60 characters, so the caller
    // can tell that something followed the date.
    if (!rest.isEmpty() && !isTimeOfDay(rest)) {
        p.trailing = rest.left(60).toString();
    }
    const QStringView date = t.left(end).trimmed();
    if (count == 1 && lengths[0] == 8) {
        // 20080131
        const int v = numbers[0];
        p.yearFirst = true;
        // 20080131 splits into 2008, 1 and 31. With yearFirst set, first is the month and second
        // the day.
        p.year = v / 10000;
        p.first = v / 100 % 100;
        p.second = v % 100;
        return p;
    }
    if (count != 3 || seps[0].isNull() || seps[1].isNull()) {
        return std::nullopt;
    }
    // True for the shape "31/01/2024". DateOrderVote uses it to settle a tie without calling it
    // ambiguous.
    p.ownForm = date.size() == 10 && date[2] == QLatin1Char('/') && date[5] == QLatin1Char('/');
    if (lengths[0] == 4) {
        if (lengths[1] > 2 || lengths[2] > 2 || seps[0] != seps[1] || seps[0] == QLatin1Char('\'')) {
            return std::nullopt;
        }
        p.yearFirst = true;
        p.year = numbers[0];
        p.first = numbers[1];
        p.second = numbers[2];
        return p;
    }
    if (lengths[0] > 2 || lengths[1] > 2) {
        return std::nullopt;
    }
    // The quote before the year is how Quicken writes the years from 2000 on.
    const bool quote = seps[1] == QLatin1Char('\'');
    // Both separators must match, except that a quote may stand before the year: "1/5'04" passes,
    // "1/5-04" does not.
    if (seps[0] == QLatin1Char('\'') || (!quote && seps[0] != seps[1])) {
        return std::nullopt;
    }
    p.first = numbers[0];
    p.second = numbers[1];
    switch (lengths[2]) {
    case 4:
        p.year = numbers[2];
        break;
    case 3:
        // Years counted from 1900, as a C library's tm_year: "099" is 1999, "124" is 2024.
        p.year = 1900 + numbers[2];
        break;
    case 1:
    case 2: {
        const int yy = numbers[2];
        // "1/5'75" is 2075 because of the quote, while "1/5/75" is 1975 and "1/5/04" is 2004.
        p.year = quote ? 2000 + yy : (yy < 70 ? 2000 + yy : 1900 + yy);
        break;
    }
    default:
        return std::nullopt;
    }
    return p;
}

QDate toDate(const DateParts& p, DateOrder order) {
    if (p.year < 1900 || p.year > 2099) {
        return {};
    }
    int day = p.first, month = p.second;
    // A date that starts with its year has the month next, whatever order the caller passes.
    // Otherwise "01/02/2024" is 1 February under DayMonth and 2 January under MonthDay.
    if (p.yearFirst || order == DateOrder::MonthDay) {
        std::swap(day, month);
    }
    if (month < 1 || month > 12 || day < 1) {
        return {};
    }
    // QDate checks the day against the length of the month, leap years included.
    const QDate d(p.year, month, day);
    return d.isValid() ? d : QDate();
}

void DateOrderVote::add(const DateParts& p) {
    // The order of such a date is already known, so it is no evidence for the others.
    if (p.yearFirst) {
        return;
    }
    ++votes_;
    allOwn_ = allOwn_ && p.ownForm;
    // "31/01/2024" is valid in one order and tips the vote; "05/04/2024" is valid in both, adds
    // one to each side and leaves the balance unchanged.
    dayFirst_ += toDate(p, DateOrder::DayMonth).isValid() ? 1 : 0;
    monthFirst_ += toDate(p, DateOrder::MonthDay).isValid() ? 1 : 0;
}

DateOrder DateOrderVote::result(bool* ambiguous) const {
    *ambiguous = false;
    if (monthFirst_ > dayFirst_) {
        return DateOrder::MonthDay;
    }
    // Without votes, or with a tie among dates all of the ownForm shape, day first is taken as
    // certain. Other ties give the same order but set *ambiguous, so the caller can ask or warn.
    // The pointer must not be null.
    if (dayFirst_ > monthFirst_ || votes_ == 0 || allOwn_) {
        return DateOrder::DayMonth;
    }
    *ambiguous = true;
    return DateOrder::DayMonth;
}

// Runs the vote over dates already held in memory; a caller reading in batches can feed a
// DateOrderVote itself and get the same answer.
DateOrder detectDateOrder(const std::vector<DateParts>& dates, bool* ambiguous) {
    DateOrderVote vote;
    for (const DateParts& p : dates) {
        vote.add(p);
    }
    return vote.result(ambiguous);
}

} // namespace Values
