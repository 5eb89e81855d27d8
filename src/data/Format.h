// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>

// Amounts, dates and the currency rule shared by every subsystem.
namespace Format {

// "1234,56", "-12,50": two decimals, no thousands separator, comma as decimal mark; a value that
// rounds to zero is "0,00", never "-0,00".
QString amount(double value);
// amount(value) + " " + symbol.
QString money(double value, const QString& symbol);
// Whether a typed amount may carry a sign: the debit and credit fields take none, the signed amount of
// the operation dialog and an opening balance may start with "-".
enum class AmountSign { Unsigned, Signed };
// The largest amount anyone may type: 999 999 999 999,99.
inline constexpr double maxAmount = 999999999999.99;
// Reads a typed amount, the one rule of every amount field: digits with at most two decimals after a
// comma or a point, blanks (U+0020, U+00A0, U+202F) between groups of three digits, an optional currency
// sign or code after, at most maxAmount. An empty text is 0. Anything else (exponents, a third decimal,
// two decimal marks, a sign where none is allowed) sets *ok to false and returns 0, so no non-finite or
// out-of-range value ever leaves this function.
double parseAmount(const QString& text, bool* ok = nullptr, AmountSign sign = AmountSign::Unsigned);
// A typed number that is not an amount (a rate, a count): the same digits, marks and group blanks, any
// number of decimals, no sign, no currency. An empty text sets *ok to false.
double parseNumber(const QString& text, bool* ok = nullptr);
// The shortest decimal form with a point ("12.5"), for condition texts.
QString plainNumber(double value);

// The system currency symbol turned into the one shown: "FF", "FR", "F" (any case) and an empty
// symbol become the euro sign.
QString currencySymbol(const QString& systemSymbol);
QString systemCurrencySymbol();
// The symbol an account kept in a currency shows, from the currency's ISO 4217 code: "GBP" gives "£",
// "XBT" and "BTC" give "₿". A code without a sign of its own is shown as it stands ("CHF", "SEK").
QString currencySymbolOfCode(const QString& code);
// Where an account has no symbol of its own (a row read before it had one): the euro sign.
QString accountSymbol(const QString& stored);

// Dates typed and shown as dd/MM/yyyy.
QString date(const QDate& d);
// Valid: exactly "dd/mm/yyyy" with ten ASCII digits and slashes, a real date, year 1900..2099.
bool isValidDateText(const QString& text);
QDate parseDate(const QString& text); // invalid QDate when not valid by the rule above
// A date field in which nothing was typed: only blanks, slashes and the mask's "_" (a masked field that
// was left alone reads "//").
bool isBlankDateText(const QString& text);

// The messages of a field that does not read as a date or as an amount.
QString invalidDateText();
QString invalidAmountText();

} // namespace Format
