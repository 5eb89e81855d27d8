// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Statement.h"
#include "exchange/Values.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The CSV files that French banks' sites give: a few account lines, a header in the bank's words, one
// operation per line, the amount signed or in separate debit and credit columns. The header is found by
// its words; the exports of the main banks are recognised by content (builtInProfiles()), including
// those without a header; any other layout is mapped by the user once (a Mapping) and kept as a named
// profile (CsvProfileStore) proposed for the next file of the same shape.
namespace Statement {

// Which column holds what, by 0-based index (-1: none), and how many lines come before the first line
// of operations (the header included).
struct CsvMapping {
    int date = -1, valueDate = -1, label = -1, memo = -1, amount = -1, debit = -1, credit = -1, category = -1,
        subCategory = -1, reference = -1, cheque = -1, type = -1, account = -1, accountName = -1;
    int skip = 0;
    Values::DateOrder order = Values::DateOrder::Auto;
    // A card payment is dated by the day its label writes ("CARTE X7527 15/11"), the day the card was
    // used, rather than by the day the bank booked it.
    bool cardDate = false;
    QString separator; // empty: found from the file

    bool hasAmount() const { return amount >= 0 || debit >= 0 || credit >= 0; }
    bool usable() const { return date >= 0 && hasAmount(); }
    bool operator==(const CsvMapping&) const = default;
};

// A bank's export as the reader recognises it.
struct CsvBankProfile {
    const char* bank;
    // The header's cells as the bank writes them, folded (case, accents and punctuation aside); empty
    // for an export without a header, which is then told by its layout.
    std::vector<const char*> header;
    // Lines that describe the account before the header, as the bank writes them (the header itself is
    // found by its words), or before the first operation of an export without a header.
    int accountLines = 0;
    // For an export without a header: where its columns are.
    CsvMapping layout;
    // The bank writes the card's own date in the label of a card payment.
    bool cardDate = false;
};
const std::vector<CsvBankProfile>& builtInProfiles();

// What the reader finds of a file's layout before reading its lines.
struct CsvLayout {
    QString separator;
    int headerLine = -1; // 0-based line of the header, -1 when the file has none
    CsvMapping mapping;  // found from the header's words or the lines' content; usable() false if not
    QString bank;        // the built-in profile recognised, or empty
    QStringList header;  // the header's cells as written, or the first operation's for a file without one
};

// The layout of the lines of a file, found from its content.
CsvLayout detectCsvLayout(const QStringList& lines);

// A delimited text with a line of operations in the head: a header in banks' words, or a line with a
// date and an amount among its first lines.
bool looksLikeBankCsv(const QByteArray& head);

// The accounts and operations of a bank's CSV file, with the layout found from its content or with the
// mapping given (the user's, or a saved profile's). A column naming the account splits the file into
// one account per value; a line that holds no operation is in unreadable with its line. Throws
// StatementError for a file past the bounds of a text file or whose layout is not found (the message
// says to map its columns).
// cardDate, when given, overrides the mapping's.
File readBankCsv(const QByteArray& bytes, const CsvMapping* mapping = nullptr, std::optional<bool> cardDate = std::nullopt);

// The day a card payment's label says the card was used ("CARTE X7527 15/11", "CB CARREFOUR 12/03",
// "PAIEMENT CB 1503 PARIS", "FACTURE CARTE DU 040124 ..."), for a line booked on the day given: without
// a year the latest such day not after the booking (a December payment booked in January is of the
// year before). Invalid when the label names no card or writes no such day, or a day after the
// booking or more than a year before it.
QDate cardPaymentDate(const QString& label, const QDate& booked);

// The shape a mapping sees in a file (its separator, the number of columns and the header's words), so
// that a profile saved for one file is proposed for the next of the same shape.
QString csvShape(const QStringList& lines, const CsvMapping& mapping);

// The lines of a CSV file as readBankCsv decodes them (for the mapping dialog and the shape).
QStringList csvLines(const QByteArray& bytes);

// The mapping of "date=1,titre=3,debit=4,credit=5" (1-based columns; keys date, valeur, titre,
// memo, montant, debit, credit, categorie, souscategorie, reference, cheque, type, compte) with the lines
// to skip; nullopt and *error in French for a key or a column that is not one.
std::optional<CsvMapping> parseCsvColumns(const QString& columns, int skip, QString* error);
// The same text for a mapping, the form profiles are kept in.
QString csvColumnsText(const CsvMapping& mapping);

} // namespace Statement
