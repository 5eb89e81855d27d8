// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Format.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Format {

QString amount(double value) {
    QString s = QString::number(value, 'f', 2).trimmed();
    s.replace('.', ',');
    // A value that rounds to zero is shown without a sign.
    if (s == QLatin1String("-0,00")) {
        s = QStringLiteral("0,00");
    }
    return s;
}

QString money(double value, const QString& symbol) { return amount(value) + ' ' + symbol; }

namespace {

bool isGroupBlank(QChar c) { return c == QChar(' ') || c == QChar(0x00A0) || c == QChar(0x202F); }
bool isAsciiDigit(QChar c) { return c >= QChar('0') && c <= QChar('9'); }

// The digits of a typed number from pos: its whole part (group blanks dropped) and its decimals; pos
// moves past what was read. Blanks stand only between groups of three digits ("1 234 567"), never
// inside one nor at its ends.
struct Digits {
    QString whole, decimals;
    bool hasMark = false;
};
std::optional<Digits> readDigits(const QString& s, qsizetype& pos) {
    Digits d;
    QString group;
    int groups = 0;
    const auto endGroup = [&] {
        // Every group after the first holds exactly three digits, the first one to three.
        if (group.isEmpty() || (groups > 0 && group.size() != 3) || (groups == 0 && group.size() > 3)) {
            return false;
        }
        d.whole += group;
        group.clear();
        ++groups;
        return true;
    };
    bool grouped = false;
    while (pos < s.size()) {
        const QChar c = s[pos];
        if (isAsciiDigit(c)) {
            group += c;
            ++pos;
        } else if (isGroupBlank(c) && pos + 1 < s.size() && isAsciiDigit(s[pos + 1]) && !group.isEmpty()) {
            if (!endGroup()) {
                return std::nullopt;
            }
            grouped = true;
            ++pos;
        } else {
            break;
        }
    }
    if (grouped) {
        if (!endGroup()) {
            return std::nullopt;
        }
    } else {
        if (group.isEmpty()) {
            return std::nullopt;
        }
        d.whole = group;
    }
    if (pos < s.size() && (s[pos] == QChar(',') || s[pos] == QChar('.'))) {
        d.hasMark = true;
        ++pos;
        while (pos < s.size() && isAsciiDigit(s[pos])) {
            d.decimals += s[pos];
            ++pos;
        }
        if (d.decimals.isEmpty()) {
            return std::nullopt;
        }
    }
    return d;
}

QString trimmedBlanks(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && (isGroupBlank(text[b]) || text[b] == QChar('\t'))) {
        ++b;
    }
    while (e > b && (isGroupBlank(text[e - 1]) || text[e - 1] == QChar('\t'))) {
        --e;
    }
    return text.mid(b, e - b);
}

// A currency typed after the amount: one currency sign, or the euro's or the system's code.
bool isCurrencyTail(const QString& tail) {
    if (tail.size() == 1 && tail[0].category() == QChar::Symbol_Currency) {
        return true;
    }
    if (tail.compare(QLatin1String("EUR"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QLocale system = QLocale::system();
    for (const QString& own : {system.currencySymbol(QLocale::CurrencyIsoCode), systemCurrencySymbol()}) {
        if (!own.isEmpty() && tail.compare(own, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

double refused(bool* ok) {
    if (ok) {
        *ok = false;
    }
    return 0.0;
}

} // namespace

double parseAmount(const QString& text, bool* ok, AmountSign sign) {
    const QString s = trimmedBlanks(text);
    if (s.isEmpty()) {
        // An empty field is a zero amount.
        if (ok) {
            *ok = true;
        }
        return 0.0;
    }
    qsizetype pos = 0;
    const bool negative = sign == AmountSign::Signed && s[0] == QChar('-');
    if (negative) {
        ++pos;
    }
    const std::optional<Digits> d = readDigits(s, pos);
    if (!d || d->decimals.size() > 2) {
        return refused(ok);
    }
    const QString tail = trimmedBlanks(s.mid(pos));
    if (!tail.isEmpty() && !isCurrencyTail(tail)) {
        return refused(ok);
    }
    // Counted in whole cents, so that "0,10" is exactly what 0.10 is and the bound is exact.
    QString whole = d->whole;
    while (whole.size() > 1 && whole[0] == QChar('0')) {
        whole.remove(0, 1);
    }
    if (whole.size() > 12) {
        return refused(ok);
    }
    const qint64 cents = whole.toLongLong() * 100 + QString(d->decimals + QStringLiteral("00")).left(2).toLongLong();
    const double value = static_cast<double>(cents) / 100.0;
    if (value > maxAmount) {
        return refused(ok);
    }
    if (ok) {
        *ok = true;
    }
    return negative && cents != 0 ? -value : value;
}

double parseNumber(const QString& text, bool* ok) {
    const QString s = trimmedBlanks(text);
    qsizetype pos = 0;
    const std::optional<Digits> d = readDigits(s, pos);
    if (!d || pos != s.size()) {
        return refused(ok);
    }
    bool good = false;
    const double v = (d->whole + QChar('.') + (d->decimals.isEmpty() ? QStringLiteral("0") : d->decimals))
                         .toDouble(&good);
    if (!good || !std::isfinite(v)) {
        return refused(ok);
    }
    if (ok) {
        *ok = true;
    }
    return v;
}

QString plainNumber(double value) { return QString::number(value, 'g', 15); }

QString currencySymbol(const QString& systemSymbol) {
    const QString up = systemSymbol.trimmed().toUpper();
    if (up.isEmpty() || up == QLatin1String("FF") || up == QLatin1String("FR") || up == QLatin1String("F")) {
        return QStringLiteral("€");
    }
    return systemSymbol.trimmed();
}

QString systemCurrencySymbol() { return currencySymbol(QLocale::system().currencySymbol()); }

QString currencySymbolOfCode(const QString& code) {
    // Only signs that name one currency without doubt: "$" alone would not tell a Canadian dollar from
    // an American one, so those keep their code.
    static const QHash<QString, QString> signs = {
        {QStringLiteral("EUR"), QStringLiteral("€")}, {QStringLiteral("USD"), QStringLiteral("$")},
        {QStringLiteral("GBP"), QStringLiteral("£")}, {QStringLiteral("JPY"), QStringLiteral("¥")},
        {QStringLiteral("INR"), QStringLiteral("₹")}, {QStringLiteral("KRW"), QStringLiteral("₩")},
        {QStringLiteral("ILS"), QStringLiteral("₪")}, {QStringLiteral("UAH"), QStringLiteral("₴")},
        {QStringLiteral("RUB"), QStringLiteral("₽")}, {QStringLiteral("TRY"), QStringLiteral("₺")},
        {QStringLiteral("VND"), QStringLiteral("₫")}, {QStringLiteral("NGN"), QStringLiteral("₦")},
        {QStringLiteral("PHP"), QStringLiteral("₱")}, {QStringLiteral("THB"), QStringLiteral("฿")},
        {QStringLiteral("XBT"), QStringLiteral("₿")}, {QStringLiteral("BTC"), QStringLiteral("₿")},
    };
    const QString up = code.trimmed().toUpper();
    return signs.value(up, up);
}

QString accountSymbol(const QString& stored) {
    const QString s = stored.trimmed();
    return s.isEmpty() ? QStringLiteral("€") : s;
}

QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QDate parseDate(const QString& text) {
    if (text.size() != 10 || text[2] != '/' || text[5] != '/') {
        return {};
    }
    // Only the ten digits: a blank or a sign inside a part would still read as a number.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i != 2 && i != 5 && !isAsciiDigit(text[i])) {
            return {};
        }
    }
    bool okD = false, okM = false, okY = false;
    const int d = text.mid(0, 2).toInt(&okD);
    const int m = text.mid(3, 2).toInt(&okM);
    const int y = text.mid(6, 4).toInt(&okY);
    if (!okD || !okM || !okY || y < 1900 || y > 2099 || m < 1 || m > 12) {
        return {};
    }
    const QDate result(y, m, d);
    return result.isValid() ? result : QDate();
}

bool isValidDateText(const QString& text) { return parseDate(text).isValid(); }

bool isBlankDateText(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == QChar('/') || c == QChar('_') || c.isSpace(); });
}

QString invalidDateText() { return QStringLiteral("La date saisie n'est pas valide."); }

QString invalidAmountText() { return QStringLiteral("Le montant saisi n'est pas valide."); }

} // namespace Format
