// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/BankIdentity.h"

#include <QStringList>

#include <algorithm>

namespace BankIdentity {

namespace {

// Checks and computes French RIB keys and checks IBANs, with both resting on the same remainder
// modulo 97 of a digit string. Input is first stripped of spaces and put in upper case by compact,
// so grouped or lower-case entries are accepted.
QString compact(const QString& s) {
    QString out;
    for (QChar c : s) {
        if (!c.isSpace()) {
            out += c.toUpper();
        }
    }
    return out;
}

// The remainder modulo 97 of a long string of digits.
int mod97(const QString& digits) {
    int r = 0;
    for (QChar c : digits) {
        // r stays below 97, so the value before the remainder is at most 969, however long the
        // string.
        r = (r * 10 + (c.unicode() - '0')) % 97;
    }
    return r;
}

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Returns a key from 1 to 97, or -1 when a part is empty, too long or holds other characters.
int ribKey(const QString& bankCode, const QString& counterNumber, const QString& accountNumber) {
    const QString bank = compact(bankCode);
    const QString counter = compact(counterNumber);
    QString account;
    for (QChar c : compact(accountNumber)) {
        if (c >= 'A' && c <= 'Z') {
            // A-I, J-R and S-Z each count 1..9, S starting at 2.
            static const char digits[] = "12345678912345678923456789";
            // K is at index 10, which gives 2.
            account += QLatin1Char(digits[c.unicode() - 'A']);
        } else {
            account += c;
        }
    }
    if (!allDigits(bank) || !allDigits(counter) || !allDigits(account) || bank.size() > 5 ||
        counter.size() > 5 || account.size() > 11) {
        return -1;
    }
    // Each part reduced modulo 97 first: the numbers themselves do not fit an integer.
    const int r = (89 * mod97(bank) + 15 * mod97(counter) + 3 * mod97(account)) % 97;
    return 97 - r;
}

bool ribKeyValid(const QString& bankCode, const QString& counterNumber, const QString& accountNumber,
                 const QString& key) {
    const QString k = compact(key);
    const int expected = ribKey(bankCode, counterNumber, accountNumber);
    // Compared as numbers: "07" matches 7.
    return expected >= 0 && allDigits(k) && k.toInt() == expected;
}

bool ibanValid(const QString& iban) {
    const QString s = compact(iban);
    // The size is tested first, so the indexing stays in range.
    if (s.size() < 15 || s.size() > 34 || !s[0].isLetter() || !s[1].isLetter() || !s[2].isDigit() ||
        !s[3].isDigit()) {
        return false;
    }
    if (s.startsWith(QLatin1String("FR")) && s.size() != 27) {
        return false;
    }
    QString digits;
    const QString moved = s.mid(4) + s.left(4);
    for (QChar c : moved) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c >= 'A' && c <= 'Z') {
            // A gives 10 and Z 35, so "FR76" becomes "152776".
            digits += QString::number(c.unicode() - 'A' + 10);
        } else {
            return false;
        }
    }
    return mod97(digits) == 1;
}

// Doesn't validate; the last group may be shorter.
QString groupIban(const QString& iban) {
    const QString s = compact(iban);
    QStringList groups;
    for (qsizetype i = 0; i < s.size(); i += 4) {
        groups << s.mid(i, 4);
    }
    return groups.join(QLatin1Char(' '));
}

} // namespace BankIdentity
