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
// Reads a typed amount: comma or point as decimal mark, blanks and French group separators ignored,
// a trailing currency sign tolerated. An empty text is 0; a text without a number sets *ok to false.
double parseAmount(const QString& text, bool* ok = nullptr);
// The shortest decimal form with a point ("12.5"), for condition texts.
QString plainNumber(double value);

// The system currency symbol turned into the one shown: "FF", "FR", "F" (any case) and an empty
// symbol become the euro sign.
QString currencySymbol(const QString& systemSymbol);
QString systemCurrencySymbol();

// Dates typed and shown as dd/MM/yyyy.
QString date(const QDate& d);
// Valid: exactly 10 characters, a real dd/MM/yyyy date, year 1900..2099.
bool isValidDateText(const QString& text);
QDate parseDate(const QString& text); // invalid QDate when not valid by the rule above

// The error texts of a field that does not read as a date or as an amount, quoting what was typed.
QString invalidDateText(const QString& typed);
QString invalidAmountText(const QString& typed);

} // namespace Format
