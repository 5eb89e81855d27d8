// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/NumberWords.h"

#include "data/Money.h"

#include <QStringList>

#include <cmath>
#include <optional>

namespace NumberWords {

namespace {

const char* const unitWords[20] = {"zéro",   "un",       "deux",   "trois",    "quatre",   "cinq",     "six",
                                   "sept",   "huit",     "neuf",   "dix",      "onze",     "douze",    "treize",
                                   "quatorze", "quinze", "seize",  "dix-sept", "dix-huit", "dix-neuf"};
// By tens digit; 7 and 9 go on with the words of 10 to 19.
const char* const tensWords[10] = {"",          "dix",      "vingt",    "trente",       "quarante",
                                   "cinquante", "soixante", "soixante", "quatre-vingt", "quatre-vingt"};

QString unit(int v) { return QString::fromUtf8(unitWords[v]); }

struct Parts {
    int milliards = 0, millions = 0, thousands = 0, units = 0, cents = 0;
    qint64 whole() const {
        return ((static_cast<qint64>(milliards) * 1000 + millions) * 1000 + thousands) * 1000 + units;
    }
};

// The amount's groups of three digits and its cents; the cents are rounded, a round up to 100 carrying
// into the units. Nothing for what cannot be written.
std::optional<Parts> split(double amount) {
    if (!std::isfinite(amount)) {
        return std::nullopt;
    }
    const double a = std::fabs(amount);
    if (a >= limit) {
        return std::nullopt;
    }
    // Rounding the whole amount in cents is the same as rounding its fraction and carrying, without
    // the fraction's own representation error.
    const qint64 total = toCents(a);
    if (total >= static_cast<qint64>(limit) * 100) {
        return std::nullopt;
    }
    Parts p;
    p.cents = static_cast<int>(total % 100);
    qint64 whole = total / 100;
    p.units = static_cast<int>(whole % 1000);
    whole /= 1000;
    p.thousands = static_cast<int>(whole % 1000);
    whole /= 1000;
    p.millions = static_cast<int>(whole % 1000);
    p.milliards = static_cast<int>(whole / 1000);
    return p;
}

// The separator of the number words that make one number: a blank, or a hyphen in the 1990 spelling.
QChar joint(Spelling sp) { return sp == Spelling::Recommended ? QLatin1Char('-') : QLatin1Char(' '); }

// 1 to 99. plural: nothing but a noun (million, milliard, euros) follows, so that 80 is "quatre-vingts".
QString belowHundred(int r, bool plural, Spelling sp) {
    if (r < 20) {
        return unit(r); // "dix-sept" keeps its hyphen in both spellings
    }
    const int t = r / 10;
    const int u = r % 10;
    if (t == 8 && u == 0) {
        return QLatin1String(plural ? "quatre-vingts" : "quatre-vingt");
    }
    const QString tens = QString::fromUtf8(tensWords[t]);
    const int rest = (t == 7 || t == 9) ? 10 + u : u;
    if (rest == 0) {
        return tens;
    }
    // "et" joins one to the tens from twenty to seventy, never to eighty or ninety.
    if (u == 1 && t <= 7) {
        return tens + joint(sp) + QStringLiteral("et") + joint(sp) + unit(rest);
    }
    return tens + QLatin1Char('-') + unit(rest);
}

// One group of three digits, 1 to 999; plural as above ("deux cents", but "deux cent mille").
QString groupWords(int v, bool plural, Spelling sp) {
    QStringList w;
    const int h = v / 100;
    const int r = v % 100;
    if (h > 1) {
        w << unit(h);
    }
    if (h > 0) {
        w << QLatin1String(h > 1 && r == 0 && plural ? "cents" : "cent");
    }
    if (r > 0) {
        w << belowHundred(r, plural, sp);
    }
    return w.join(joint(sp));
}

QString capitalised(QString s) {
    if (!s.isEmpty() && s[0] >= QLatin1Char('a') && s[0] <= QLatin1Char('z')) {
        s[0] = s[0].toUpper();
    }
    return s;
}

} // namespace

QString amountInWords(double amount, Spelling spelling) {
    const std::optional<Parts> p = split(amount);
    if (!p) {
        return {};
    }
    // The nouns million and milliard stand apart with blanks in both spellings; what lies between them
    // is one run of number words.
    QStringList pieces;
    QStringList run;
    const auto endRun = [&] {
        if (!run.isEmpty()) {
            pieces << run.join(joint(spelling));
            run.clear();
        }
    };
    const auto noun = [&](int count, const char* singular) {
        run << groupWords(count, true, spelling);
        endRun();
        pieces << QLatin1String(singular) + QLatin1String(count > 1 ? "s" : "");
    };
    if (p->milliards != 0) {
        noun(p->milliards, "milliard");
    }
    if (p->millions != 0) {
        noun(p->millions, "million");
    }
    // "mille" is invariable and takes no "un" before it.
    if (p->thousands > 1) {
        run << groupWords(p->thousands, false, spelling);
    }
    if (p->thousands != 0) {
        run << QStringLiteral("mille");
    }
    if (p->units != 0) {
        run << groupWords(p->units, true, spelling);
    }
    const qint64 whole = p->whole();
    if (whole == 0) {
        run << unit(0);
    }
    endRun();
    if (whole != 0 && p->thousands == 0 && p->units == 0) {
        pieces << QStringLiteral("d'euros"); // "un million d'euros"
    } else {
        pieces << QLatin1String(whole > 1 ? "euros" : "euro");
    }
    QString s = pieces.join(QLatin1Char(' '));
    if (p->cents != 0) {
        s += QStringLiteral(" et ") + groupWords(p->cents, true, spelling) +
             QLatin1String(p->cents > 1 ? " centimes" : " centime");
    }
    return capitalised(s);
}

} // namespace NumberWords
