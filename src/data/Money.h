// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <cmath>
#include <limits>

// Amounts are stored as REAL, but money is a count of cents: two amounts are the same when they round
// to the same cent, and a sum of many amounts is made in exact fixed-point steps (MoneySum), so that a
// million operations add up to the cent whatever the doubles' last bits. This is the one rounding rule
// of the program.

// The amount in whole cents, half a cent rounding away from zero (0,005 is one cent, -0,005 minus one),
// from the double's exact value, so that the cent is the one Format::amount shows: 0,015 is stored a
// little under its half cent and counts, as it shows, 0,01, although amount * 100 rounds to 1,5.
// A NaN is no money; an amount beyond what a 64-bit count holds is held at its ends.
inline qint64 toCents(double amount) {
    const double c = amount * 100.0;
    if (!(c == c)) {
        return 0;
    }
    // 2^63 as a double: the first value llround cannot return.
    constexpr double limit = 9223372036854775808.0;
    if (c >= limit) {
        return std::numeric_limits<qint64>::max();
    }
    if (c <= -limit) {
        return std::numeric_limits<qint64>::min();
    }
    // Only a product that landed on a half can have crossed it; the exact rest of the product says
    // on which side the amount lies.
    if (std::fabs(c - std::trunc(c)) == 0.5) {
        const double rest = std::fma(amount, 100.0, -c);
        if (rest != 0) {
            return static_cast<qint64>(rest < 0 ? std::floor(c) : std::ceil(c));
        }
    }
    return static_cast<qint64>(std::llround(c));
}

// The double nearest to so many cents; zero cents is +0, never -0.
inline double fromCents(qint64 cents) {
    return static_cast<double>(cents) / 100.0;
}

// The amount rounded to the cent by toCents' rule.
inline double roundMoney(double amount) {
    return fromCents(toCents(amount));
}

inline bool sameMoney(double a, double b) {
    return toCents(a) == toCents(b);
}

// Less than half a cent either way.
inline bool isZeroMoney(double amount) {
    return toCents(amount) == 0;
}

// Sums count millionths. An amount of whole cents is an exact number of them, so a million
// operations add up to the cent whatever the doubles' last bits; and an account kept in a currency
// with finer parts (a Bitcoin wallet's 0,125 and 0,125) adds up to what was booked, 0,25, where
// rounding each amount to its cent first would make 0,26. A count of millionths holds nine thousand
// billion either way.
inline qint64 toMicros(double amount) {
    const double m = amount * 1e6;
    if (!(m == m)) {
        return 0;
    }
    constexpr double limit = 9223372036854775808.0;
    if (m >= limit) {
        return std::numeric_limits<qint64>::max();
    }
    if (m <= -limit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(std::llround(m));
}

inline double fromMicros(qint64 micros) {
    return static_cast<double>(micros) / 1e6;
}

// A sum of amounts made in millionths (see toMicros); its cents are those of the sum, by toCents' rule,
// so that they are the ones Format::amount shows for value().
class MoneySum {
public:
    MoneySum() = default;
    explicit MoneySum(double start) : micros_(toMicros(start)) {}
    MoneySum& operator+=(double amount) {
        add(toMicros(amount));
        return *this;
    }
    MoneySum& operator-=(double amount) {
        const qint64 m = toMicros(amount);
        add(m == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -m);
        return *this;
    }
    qint64 micros() const { return micros_; }
    qint64 cents() const { return toCents(value()); }
    double value() const { return fromMicros(micros_); }

private:
    // A sum past the 64-bit range (no real account comes near) stays at its end rather than wrapping.
    void add(qint64 m) {
        if (__builtin_add_overflow(micros_, m, &micros_)) {
            micros_ = m > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        }
    }

    qint64 micros_ = 0;
};
