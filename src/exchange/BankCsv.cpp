// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/BankCsv.h"

#include "data/TextFold.h"
#include "exchange/Fields.h"
#include "exchange/StatementText.h"
#include "exchange/TextCodec.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Statement {

namespace {

// The lines the reader looks at for the header and the account lines; a bank puts a few lines of
// account details before its header, never pages of them.
constexpr int headLines = 40;
// The lines of operations that tell the columns of a file without a header.
constexpr int sampleLines = 50;

// What a header cell says of its column. None is a word the reader does not know, whereas Ignored
// and Currency are known words without a column in the mapping; they still count as recognised
// when findHeader() judges whether a line is a header.
enum class Role {
    None, Date, ValueDate, Label, Memo, Amount, Debit, Credit, Category, ParentCategory, SubCategory,
    Reference, Cheque, Type, Account, AccountName, Currency, Ignored
};

// A cell folded for the comparison of words: lower case, no accents, punctuation as blanks.
QString folded(const QString& cell) {
    // Each sign that is neither letter nor digit becomes a blank, and runs of blanks become one:
    // "Date d'opération" gives "date d operation" and "Débit (€)" gives "debit".
    QString f = TextFold::fold(cell.trimmed());
    for (QChar& c : f) {
        if (!c.isLetterOrNumber()) {
            c = QLatin1Char(' ');
        }
    }
    return f.simplified();
}

// The header words of French banks (and the English ones of some exports), folded.
Role roleOfWords(const QString& f) {
    // Built once, at the first call. The keys must be written in the form folded() produces, since
    // a key with a capital, an accent or an apostrophe would never be met.
    static const QHash<QString, Role> words = [] {
        QHash<QString, Role> w;
        auto add = [&w](Role r, std::initializer_list<const char*> list) {
            for (const char* s : list) {
                w.insert(QString::fromUtf8(s), r);
            }
        };
        add(Role::Date, {"date", "date operation", "date d operation", "date de l operation", "dateop", "date op",
                         "date comptable", "date de comptabilisation", "date compta", "date de l ecriture",
                         "date ecriture", "booking date", "transaction date", "date operation bancaire"});
        add(Role::ValueDate, {"date de valeur", "date valeur", "dateval", "date val", "valeur", "value date"});
        add(Role::Label, {"libelle", "libelle operation", "libelle de l operation", "label", "libelle simplifie",
                          "intitule", "description", "libelle court", "designation", "nature de l operation",
                          "libelle operation bancaire", "operation"});
        add(Role::Memo, {"detail", "detail de l ecriture", "details", "informations complementaires",
                         "information complementaire", "comment", "commentaire", "complement", "libelle long",
                         "libelle complementaire", "memo", "suppliername", "supplierfound"});
        add(Role::Amount, {"montant", "montant euros", "montant eur", "montant en euros", "montant de l operation",
                           "montant operation", "amount", "somme", "montant en eur"});
        add(Role::Debit, {"debit", "debit euros", "debit eur", "debit en euros", "montant debit", "debits",
                          "debit eur"});
        add(Role::Credit, {"credit", "credit euros", "credit eur", "credit en euros", "montant credit", "credits"});
        add(Role::Category, {"categorie", "category", "categorie operation", "rubrique"});
        add(Role::ParentCategory, {"categoryparent", "categorie parent", "categorie principale"});
        add(Role::SubCategory, {"sous categorie", "sous categorie operation", "subcategory"});
        add(Role::Reference, {"reference", "ref", "numero d operation", "n d operation", "numero operation",
                              "n operation", "reference de l operation", "numero de piece", "reference operation"});
        add(Role::Cheque, {"numero de cheque", "n de cheque", "cheque", "n cheque", "numero cheque"});
        add(Role::Type, {"type", "type operation", "type d operation", "type de l operation", "mode de paiement",
                         "moyen de paiement", "nature"});
        add(Role::Account, {"accountnum", "numero de compte", "n de compte", "compte", "account", "numero compte",
                            "iban", "rib"});
        add(Role::AccountName, {"accountlabel", "libelle du compte", "intitule du compte", "nom du compte"});
        add(Role::Currency, {"devise", "currency", "monnaie"});
        add(Role::Ignored, {"solde", "accountbalance", "balance", "pointage operation", "pointage", "categorie parent id"});
        return w;
    }();
    // The exact words go before the prefixes below: "libelle long" is a memo here, though by its
    // first word alone it would be a label.
    if (const auto it = words.constFind(f); it != words.cend()) {
        return *it;
    }
    // The forms the list misses, by their first word: "Date de l'opération bancaire", "Débit (€)".
    if (f.contains(QLatin1String("franc"))) {
        return Role::Ignored; // the francs column of older exports, beside the euros
    }
    if (f.startsWith(QLatin1String("date"))) {
        // Told by a word anywhere in the cell, so "date de valeur en compte" is still a value
        // date.
        return f.contains(QLatin1String("valeur")) ? Role::ValueDate : Role::Date;
    }
    // Comes after the test for francs: "montant en francs" starts with the same word and must not
    // become the amount.
    if (f.startsWith(QLatin1String("montant"))) {
        return Role::Amount;
    }
    if (f.startsWith(QLatin1String("debit"))) {
        return Role::Debit;
    }
    if (f.startsWith(QLatin1String("credit"))) {
        return Role::Credit;
    }
    if (f.startsWith(QLatin1String("libelle"))) {
        return Role::Label;
    }
    if (f.startsWith(QLatin1String("solde"))) {
        return Role::Ignored;
    }
    return Role::None;
}

// The mapping a header's cells make: the first column of each role; a second label is the memo, a
// second date the value date.
CsvMapping mappingOfHeader(const QStringList& cells, int* recognised) {
    CsvMapping m;
    *recognised = 0;
    // Takes a column only for an empty slot, so the first one wins, and tells whether it did; the
    // cases below use that answer to send a second column of the same role elsewhere.
    auto set = [](int& slot, int column) {
        if (slot < 0) {
            slot = column;
            return true;
        }
        return false;
    };
    for (int i = 0; i < cells.size(); ++i) {
        const Role r = roleOfWords(folded(cells[i]));
        if (r != Role::None) {
            // Counts cells, not filled slots: a repeated or ignored column adds to the evidence
            // that this line is a header.
            ++*recognised;
        }
        switch (r) {
        case Role::Date:
            if (!set(m.date, i)) {
                set(m.valueDate, i);
            }
            break;
        case Role::ValueDate: set(m.valueDate, i); break;
        case Role::Label:
            if (!set(m.label, i)) {
                set(m.memo, i);
            }
            break;
        case Role::Memo: set(m.memo, i); break;
        case Role::Amount: set(m.amount, i); break;
        case Role::Debit: set(m.debit, i); break;
        case Role::Credit: set(m.credit, i); break;
        case Role::Category:
            if (!set(m.category, i)) {
                set(m.subCategory, i);
            }
            break;
        case Role::ParentCategory:
            // Boursorama: "category" is the child of "categoryParent".
            if (m.category >= 0 && m.subCategory < 0) {
                // With the child in column 3 and the parent in column 4, column 3 moves to
                // subCategory and 4 becomes the category. When the parent comes first it takes the
                // category slot, and the child then lands in subCategory through the case above.
                m.subCategory = m.category;
                m.category = i;
            } else {
                set(m.category, i);
            }
            break;
        case Role::SubCategory: set(m.subCategory, i); break;
        case Role::Reference: set(m.reference, i); break;
        case Role::Cheque: set(m.cheque, i); break;
        case Role::Type: set(m.type, i); break;
        case Role::Account: set(m.account, i); break;
        case Role::AccountName: set(m.accountName, i); break;
        case Role::Currency:
        case Role::Ignored:
        case Role::None: break;
        }
    }
    // A file whose only text column is named like a memo ("Détail") takes it as the label.
    if (m.label < 0 && m.memo >= 0) {
        // A label is thus present whenever the header has a text column of either kind, and the
        // memo becomes empty.
        std::swap(m.label, m.memo);
    }
    return m;
}

// "04 Nov 2009", "4 nov. 2009", "4 novembre 2009", "04-nov-09".
QDate monthNameDate(const QString& text) {
    // Matched against folded text, so a to z is enough for the month. The anchors demand that the
    // whole cell be the date: "4 nov. 2009" gives 4, "nov" and 2009, while "4 nov. 2009 CB" gives
    // nothing.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})[ \\-]+([a-z]+)\\.?[ \\-]+([0-9]{4}|[0-9]{2})$"));
    const QRegularExpressionMatch m = form.match(TextFold::fold(text.simplified()));
    if (!m.hasMatch()) {
        return {};
    }
    const QString w = m.captured(2);
    // French and English names and their shortenings, told apart by their first letters.
    static const std::pair<const char*, int> starts[] = {
        {"janv", 1}, {"jan", 1}, {"fev", 2}, {"feb", 2}, {"mars", 3}, {"mar", 3}, {"avr", 4}, {"apr", 4},
        {"mai", 5},  {"may", 5}, {"juin", 6}, {"jun", 6}, {"juil", 7}, {"jul", 7}, {"aou", 8}, {"aug", 8},
        {"sep", 9},  {"oct", 10}, {"nov", 11}, {"dec", 12}};
    int month = 0;
    for (const auto& [start, number] : starts) {
        // Only the beginning is compared, so "nov" covers "novembre" and "november" alike. The
        // entries for March and May, and for June and July, differ within the letters listed, so
        // they are not confused.
        if (w.startsWith(QLatin1String(start))) {
            month = number;
            break;
        }
    }
    // The longest month names, "septembre" and "september", have nine letters; a longer word only
    // happens to begin like a month.
    if (month == 0 || w.size() > 9) {
        return {};
    }
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        year = fullYear(year);
    }
    // A day the month does not have, such as 31 February, makes an invalid date, the same answer
    // as text that does not match. Callers test isValid().
    return QDate(year, month, m.captured(1).toInt());
}

bool looksLikeDate(const QString& cell) {
    const QString t = cell.trimmed();
    // A cheap bound before the parsing: dates fit between 6 and 20 characters here, and long
    // labels are turned away at once.
    if (t.size() < 6 || t.size() > 20) {
        return false;
    }
    // Either order is accepted because the file's own order is not known yet: 12/25/2024 is a date
    // only with the month first, 25/12/2024 only with the day first, and 31/31/2024 with neither.
    // A cell with text after the date is refused here.
    if (const auto p = Values::dateParts(t); p && p->trailing.isEmpty()) {
        return Values::toDate(*p, Values::DateOrder::DayMonth).isValid() ||
               Values::toDate(*p, Values::DateOrder::MonthDay).isValid();
    }
    return monthNameDate(t).isValid();
}

// An amount as the lines of operations write it: with a decimal mark, never a date or a number alone
// (a reference, an account number).
bool looksLikeAmount(const QString& cell) {
    const QString t = cell.trimmed();
    // Dates are ruled out first, since one written with dots contains the mark that is looked for
    // below.
    if (t.isEmpty() || t.size() > 24 || looksLikeDate(t)) {
        return false;
    }
    return (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('.'))) && Values::readAmount(t).has_value();
}

// The number of separators, one less than the number of fields; 0 means that the separator does
// not cut the line at all.
int countOf(const QString& line, const QString& sep) { return Fields::countSeparators(line, sep); }

// The separator of a file without a header: the one that cuts most of its first lines into the same
// number of fields, weighed by that number (a decimal comma also comes once a line), the semicolon
// first when they tie.
QString separatorByCounts(const QStringList& lines) {
    static const QStringList candidates = {QStringLiteral(";"), QStringLiteral("\t"), QStringLiteral(","),
                                           QStringLiteral("|")};
    QString best = candidates.first();
    qint64 bestScore = -1;
    for (const QString& sep : candidates) {
        // How many of the lines have each number of separators.
        QHash<int, int> counts;
        for (int i = 0; i < std::min<int>(lines.size(), headLines); ++i) {
            if (!lines[i].trimmed().isEmpty()) {
                ++counts[countOf(lines[i], sep)];
            }
        }
        qint64 score = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.key() > 0) {
                // Ten lines with four semicolons and one decimal comma each score 10 x 4 = 40 for
                // the semicolon and 10 x 1 = 10 for the comma. Only the best single count matters,
                // so irregular lines do not add up. Lines without the separator are left out.
                score = std::max<qint64>(score, qint64(it.value()) * it.key());
            }
        }
        // Strictly greater, so that an equal score keeps the earlier candidate; the order of the
        // list is therefore the order of preference.
        if (score > bestScore) {
            bestScore = score;
            best = sep;
        }
    }
    return best;
}

// Splits a line and bounds its width. The line number is counted from 1 and serves the message
// only. The exception ends readBankCsv(), whereas looksLikeBankCsv() turns it into a plain no.
QStringList cellsOf(const QString& line, const QString& sep, int lineNumber) {
    QStringList cells = Fields::split(line, sep);
    if (cells.size() > Fields::maxFields) {
        throw StatementError(QStringLiteral("Ligne %1 : %2 colonnes, au plus %3 sont permises : "
                                            "ce n'est pas un relevé bancaire.")
                                 .arg(lineNumber)
                                 .arg(cells.size())
                                 .arg(Fields::maxFields));
    }
    return cells;
}

// The columns of a file without a header, from its first lines of operations: the first column of
// dates is the date, a second the value date; a column of amounts on every line is the amount (the
// first, a later one is the balance), two that are never filled together the debit and the credit; the
// longest text is the label.
CsvMapping mappingOfContent(const std::vector<QStringList>& rows) {
    CsvMapping m;
    if (rows.empty()) {
        return m;
    }
    int columns = 0;
    for (const QStringList& r : rows) {
        // The widest row sets the size of the tallies; a shorter row simply leaves its last
        // columns unfilled.
        columns = std::max<int>(columns, r.size());
    }
    std::vector<int> dates(columns), amounts(columns), filled(columns);
    std::vector<qint64> length(columns);
    for (const QStringList& r : rows) {
        for (int c = 0; c < r.size(); ++c) {
            const QString t = r[c].trimmed();
            if (t.isEmpty()) {
                continue;
            }
            ++filled[c];
            length[c] += t.size();
            // A cell counts once, as a date before an amount. Amounts are taken more loosely than
            // in looksLikeAmount(): "1250" without a decimal mark counts as well, provided it is
            // under 16 characters, because the whole column is judged afterwards and not the
            // single cell.
            if (looksLikeDate(t)) {
                ++dates[c];
            } else if (looksLikeAmount(t) || (Values::readAmount(t) && t.size() < 16)) {
                ++amounts[c];
            }
        }
    }
    const int n = int(rows.size());
    for (int c = 0; c < columns; ++c) {
        // Nine rows in ten are enough: of 20 rows, 18 dates pass (180 >= 180) and 17 do not (170 <
        // 180). One odd line thus does not cost a longer file its date column.
        if (dates[c] * 10 >= n * 9) {
            if (m.date < 0) {
                m.date = c;
            } else if (m.valueDate < 0) {
                m.valueDate = c;
            }
        }
    }
    std::vector<int> full, partial;
    for (int c = 0; c < columns; ++c) {
        // A column of amounts may have empty cells, but each filled one must read as an amount; a
        // single word among them rules the column out.
        if (c == m.date || c == m.valueDate || filled[c] == 0 || amounts[c] != filled[c]) {
            continue;
        }
        (filled[c] == n ? full : partial).push_back(c);
    }
    // The place decides when both kinds exist. Debit in 2, credit in 3 and balance in 4 give
    // partial {2, 3} and full {4}: the full column comes later, so it is a balance and the pair is
    // taken. With amount in 2 and balance in 3, both full, column 2 is the amount.
    if (!full.empty() && (partial.size() < 2 || full.front() < partial.front())) {
        m.amount = full.front();
    } else if (partial.size() >= 2) {
        m.debit = partial[0];
        m.credit = partial[1];
    }
    double longest = 0;
    for (int c = 0; c < columns; ++c) {
        // Columns already given a role are passed over, and so is any other column of amounts,
        // such as a balance.
        if (c == m.date || c == m.valueDate || c == m.amount || c == m.debit || c == m.credit || filled[c] == 0 ||
            amounts[c] == filled[c]) {
            continue;
        }
        // Averaged over the filled cells only, so a column that is often empty is not held back by
        // its gaps. On equal averages the leftmost column stays.
        const double average = double(length[c]) / filled[c];
        if (average > longest) {
            longest = average;
            m.label = c;
        }
    }
    return m;
}

// What the lines before the header say of the account: "Numéro de compte : 123", an IBAN, the title
// line `="0123456789";01/01/2024;31/01/2024;` of Société Générale, or a first line describing it.
void readAccountLines(const QStringList& lines, int count, const QString& sep, Account& a) {
    // Two capitals and two digits, then groups of four with or without a blank between them and a
    // shorter last group; the blanks are removed when the value is stored.
    static const QRegularExpression iban(QStringLiteral("\\b([A-Z]{2}[0-9]{2}(?: ?[A-Z0-9]{4}){3,7}(?: ?[A-Z0-9]{1,4})?)\\b"));
    // Needs at least four digits in a row, so small numbers in a title do not pass for an account.
    // Stars or X before them, as in a masked number, are kept.
    static const QRegularExpression number(QStringLiteral("([0-9*X]{0,12}[0-9]{4,}[0-9A-Z*]*)"));
    // The caller passes the number of lines above the header or the first operation; with 0 the
    // loop does nothing.
    for (int i = 0; i < count && i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (const QRegularExpressionMatch m = iban.match(line); m.hasMatch() && a.iban.isEmpty()) {
            a.iban = m.captured(1).remove(QLatin1Char(' '));
        }
        // "Label : value" in one cell, or "Label ;value" in two.
        QStringList cells = Fields::split(line, sep);
        // Each cell is tried as a label in turn. A colon inside it cuts label from value; without
        // one the next cell is the value, so "Devise;EUR" reads like "Devise : EUR".
        for (int c = 0; c < cells.size(); ++c) {
            QString label = cells[c], value;
            const qsizetype colon = label.indexOf(QLatin1Char(':'));
            // A colon in first place leaves no label before it, so such a cell is not cut.
            if (colon > 0) {
                value = label.mid(colon + 1).trimmed();
                label = label.left(colon);
            } else if (c + 1 < cells.size()) {
                value = cells[c + 1].trimmed();
            }
            const QString f = folded(label);
            if (value.isEmpty()) {
                continue;
            }
            // The label is compared in folded form, where "N° de compte" begins with "n ". The
            // word for account alone is not enough, because other labels contain it too, such as
            // the account's type.
            if ((f.contains(QLatin1String("compte")) && (f.startsWith(QLatin1String("numero")) || f.startsWith(QLatin1String("n ")))) ||
                f == QLatin1String("compte") || f == QLatin1String("numero compte")) {
                // The first number found stays; later lines do not overwrite it.
                if (a.accountNumber.isEmpty()) {
                    a.accountNumber = value.simplified();
                }
            } else if (f.contains(QLatin1String("code")) && f.contains(QLatin1String("banque"))) {
                a.bankCode = value;
            } else if (f.contains(QLatin1String("code")) && (f.contains(QLatin1String("guichet")) || f.contains(QLatin1String("agence")))) {
                a.branchCode = value;
            } else if (f.contains(QLatin1String("type de compte")) || f == QLatin1String("type")) {
                if (a.name.isEmpty()) {
                    a.name = value;
                }
            } else if (f.startsWith(QLatin1String("solde")) && !f.contains(QLatin1String("franc"))) {
                // The first balance that reads is kept here. readBankCsv() replaces it when a
                // balance line follows the operations of a single account.
                if (const auto b = Values::readAmount(value); b && !a.closing.known) {
                    a.closing = Balance{true, {}, *b};
                }
            } else if (f == QLatin1String("devise")) {
                // Brought to three capital letters: "Euros" gives "EUR" and "eur" gives "EUR".
                a.currency = value.toUpper() == QLatin1String("EUROS") ? QStringLiteral("EUR") : value.left(3).toUpper();
            }
        }
        // Société Générale: the account number written as a formula, ="0123456789".
        if (!cells.isEmpty() && cells[0].startsWith(QLatin1String("=\"")) && a.accountNumber.isEmpty()) {
            a.accountNumber = QString(cells[0]).remove(QLatin1Char('=')).remove(QLatin1Char('"')).trimmed();
        }
    }
    // A first line that only describes the account: its name and the number it shows.
    if (a.accountNumber.isEmpty() && a.iban.isEmpty() && count > 0) {
        const QStringList cells = Fields::split(lines[0], sep);
        for (const QString& c : cells) {
            const QRegularExpressionMatch m = number.match(c);
            // Dates and amounts also hold digits, so they are ruled out before a cell's digits are
            // taken for the account number.
            if (m.hasMatch() && !looksLikeDate(c) && !looksLikeAmount(c)) {
                a.accountNumber = m.captured(1);
                break;
            }
        }
        if (a.name.isEmpty() && !cells.isEmpty()) {
            a.name = cells[0].trimmed();
        }
    }
}

// What findHeader() returns: the header's index counted from 0, its columns and its cells as read.
// A headerLine of -1 means that none was found, and the other two are then empty.
struct Found {
    int headerLine = -1;
    CsvMapping mapping;
    QStringList header;
};

Found findHeader(const QStringList& lines, const QString& sep) {
    Found found;
    for (int i = 0; i < std::min<int>(lines.size(), headLines); ++i) {
        // A line the separator does not cut cannot be a header in this separator; the search is
        // repeated with the next candidate.
        if (countOf(lines[i], sep) == 0) {
            continue;
        }
        const QStringList cells = cellsOf(lines[i], sep, i + 1);
        int recognised = 0;
        const CsvMapping m = mappingOfHeader(cells, &recognised);
        // Both tests are needed: the mapping must be usable, and two known words are asked for so
        // that a single familiar word in an account line does not pass for a header. The first
        // line that passes ends the search.
        if (m.usable() && recognised >= 2) {
            found.headerLine = i;
            found.mapping = m;
            found.header = cells;
            return found;
        }
    }
    return found;
}

// Compares the leading columns only, in order: a header with more columns after the profile's
// words still matches, one with a column inserted among them does not.
bool headerIs(const QStringList& cells, const std::vector<const char*>& words) {
    if (cells.size() < qsizetype(words.size())) {
        return false;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (folded(cells[qsizetype(i)]) != QLatin1String(words[i])) {
            return false;
        }
    }
    return true;
}

// Writes down the columns of an export without a header, counted from 0, with -1 for a column it
// lacks. cols(0, 4, 1, 2, -1, 3) is date 0, label 4, amount 1, type 2, no value date and cheque 3.
CsvMapping cols(int date, int label, int amount, int type = -1, int valueDate = -1, int cheque = -1) {
    CsvMapping m;
    m.date = date;
    m.label = label;
    m.amount = amount;
    m.type = type;
    m.valueDate = valueDate;
    m.cheque = cheque;
    return m;
}

} // namespace

// Searched in order, and the first match wins. As headers are compared by their leading words, a
// profile whose words begin another's has to stand after the longer one. The list is static
// because headerlessProfile() returns pointers into it.
const std::vector<CsvBankProfile>& builtInProfiles() {
    // Each bank's export as its site documents it. Those with a header are told by their header's words
    // (the columns then come from the words themselves); those without by the layout of their lines.
    static const std::vector<CsvBankProfile> profiles = {
        {"Boursorama", {"dateop", "dateval", "label", "category", "categoryparent", "supplierfound", "amount"}, 0, {}, true},
        {"BNP Paribas", {"date operation", "libelle court", "type operation", "libelle operation", "montant operation"}, 0, {}, true},
        // The older export: one line naming the account and its balance, then date; type; label; amount.
        {"BNP Paribas", {}, 1, cols(0, 2, 3, 1)},
        {"Caisse d'Épargne", {"date", "numero d operation", "libelle", "debit", "credit", "detail"}, 4, {}},
        {"Caisse d'Épargne", {"date de comptabilisation", "libelle simplifie", "libelle operation", "reference",
                              "informations complementaires", "type operation", "categorie", "sous categorie", "debit",
                              "credit", "date operation", "date de valeur", "pointage operation"}, 0, {}, true},
        {"Société Générale", {"date de l operation", "libelle", "detail de l ecriture", "montant de l operation", "devise"}, 1, {}, true},
        {"La Banque Postale", {"date", "libelle", "montant euros"}, 6, {}, true},
        {"Crédit Agricole", {"date", "libelle", "debit euros", "credit euros"}, 9, {}, true},
        // LCL: no header; date; amount; kind; cheque number; label.
        {"LCL", {}, 0, cols(0, 4, 1, 2, -1, 3), true},
        {"Crédit Mutuel", {"date d operation", "date de valeur", "debit", "credit", "libelle", "solde"}, 0, {}, true},
        {"CIC", {"date", "date de valeur", "debit", "credit", "libelle", "solde"}, 0, {}, true},
        {"Banque Populaire", {"date", "libelle", "reference", "date valeur", "debit", "credit"}, 0, {}},
    };
    return profiles;
}

namespace {

// The built-in export without a header whose layout the lines fit: its date, amount and label
// columns read as such on the first lines of operations, and nothing of its account lines does.
const CsvBankProfile* headerlessProfile(const QStringList& lines, const QString& sep, int firstData) {
    for (const CsvBankProfile& p : builtInProfiles()) {
        // The number of account lines must equal the index of the first operation: a file whose
        // operations begin at index 1 is tried only against profiles with one account line.
        if (!p.header.empty() || p.accountLines != firstData) {
            continue;
        }
        // A line without a date (a balance at the end) says nothing of the layout.
        bool fits = true;
        // At most five dated lines are examined, and a single one that does not fit rejects the
        // profile.
        int seen = 0;
        for (int i = firstData; i < lines.size() && seen < 5 && fits; ++i) {
            const QStringList c = Fields::split(lines[i], sep);
            const CsvMapping& m = p.layout;
            if (c.value(m.date).trimmed().isEmpty()) {
                continue;
            }
            // The width is tested first, and the rest is skipped when it fails; the cells below
            // are indexed directly and a short line would be read past its end. The label must not
            // look like a date or an amount, which tells a layout from one with its columns in
            // another order.
            fits = c.size() > std::max({m.date, m.amount, m.label}) && looksLikeDate(c[m.date]) &&
                   Values::readAmount(c[m.amount].trimmed()).has_value() && !looksLikeAmount(c[m.label]) &&
                   !looksLikeDate(c[m.label]);
            ++seen;
        }
        // A profile that met no dated line has proved nothing and must not match.
        if (fits && seen > 0) {
            return &p;
        }
    }
    return nullptr;
}

} // namespace

// Looks for a header first, with each separator in turn, and keeps the first that gives one. Only
// without a header are the separator and columns worked out from the lines themselves. A line with
// too many columns throws StatementError; when nothing is found, the layout comes back with a
// separator but no columns filled in.
CsvLayout detectCsvLayout(const QStringList& lines) {
    CsvLayout layout;
    static const QStringList candidates = {QStringLiteral(";"), QStringLiteral("\t"), QStringLiteral(","),
                                           QStringLiteral("|")};
    for (const QString& sep : candidates) {
        Found f = findHeader(lines, sep);
        if (f.headerLine >= 0) {
            layout.separator = sep;
            layout.headerLine = f.headerLine;
            layout.mapping = f.mapping;
            // The number of lines before the first operation: a header at index 6 makes it 7.
            layout.mapping.skip = f.headerLine + 1;
            layout.header = f.header;
            for (const CsvBankProfile& p : builtInProfiles()) {
                // The profile adds only the bank's name and its habit of writing card dates; the
                // columns come from the header's words, so a header from no listed bank works as
                // well.
                if (!p.header.empty() && headerIs(f.header, p.header)) {
                    layout.bank = QString::fromUtf8(p.bank);
                    layout.mapping.cardDate = p.cardDate;
                    break;
                }
            }
            return layout;
        }
    }
    // No header: the operations begin at the first line with a date and an amount that has as many
    // fields as most such lines (a line describing the account may show a date and a balance too).
    layout.separator = separatorByCounts(lines);
    // The indexes of the lines that have both a date and an amount; widths counts how many of them
    // share each number of separators.
    std::vector<int> starts;
    QHash<int, int> widths;
    // Reads 90 lines, 40 where the operations may begin and 50 more, so that even a late start
    // leaves enough lines to compare.
    for (int i = 0; i < std::min<int>(lines.size(), headLines + sampleLines); ++i) {
        const QStringList cells = cellsOf(lines[i], layout.separator, i + 1);
        bool date = false, amount = false;
        for (const QString& c : cells) {
            date = date || looksLikeDate(c);
            amount = amount || looksLikeAmount(c);
        }
        if (date && amount) {
            starts.push_back(i);
            ++widths[countOf(lines[i], layout.separator)];
        }
    }
    // Ties go to the later lines' width: account lines come first.
    int usual = -1, most = 0;
    for (int i : starts) {
        const int w = countOf(lines[i], layout.separator);
        // With one account line of 3 separators followed by one operation of 4, both widths count
        // 1, and the later line makes 4 the usual width.
        if (widths[w] >= most) {
            most = widths[w];
            usual = w;
        }
    }
    int first = -1;
    for (int i : starts) {
        // The operations must begin within the first 40 lines; those read beyond only help to
        // settle the usual width.
        if (countOf(lines[i], layout.separator) == usual && i < headLines) {
            first = i;
            break;
        }
    }
    if (first < 0) {
        return layout;
    }
    // Without a header this holds the cells of the first operation, which still show what each
    // column contains.
    layout.header = Fields::split(lines[first], layout.separator);
    // A known layout is preferred to the guess below, because it also tells columns such as the
    // type and the cheque number, which the contents do not reveal.
    if (const CsvBankProfile* p = headerlessProfile(lines, layout.separator, first)) {
        layout.bank = QString::fromUtf8(p->bank);
        layout.mapping = p->layout;
        layout.mapping.cardDate = p->cardDate;
    } else {
        // The lines of operations tell the columns: those with a date and an amount.
        std::vector<QStringList> rows;
        for (int i : starts) {
            // The lines before the first operation are left out even when they show a date and an
            // amount, so an account line does not disturb the column tallies.
            if (i >= first && int(rows.size()) < sampleLines) {
                rows.push_back(cellsOf(lines[i], layout.separator, i + 1));
            }
        }
        layout.mapping = mappingOfContent(rows);
    }
    // Set after the branches, since both replace the whole mapping. There is no header to pass
    // over, so the first operation's index is the number of lines to skip.
    layout.mapping.skip = first;
    return layout;
}

QStringList csvLines(const QByteArray& bytes) { return textLines(bytes); }

bool looksLikeBankCsv(const QByteArray& head) {
    const QString text = headText(head);
    QStringList lines = TextCodec::splitLines(text);
    // The last line of a head may be cut anywhere.
    if (lines.size() > 1 && !text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r'))) {
        lines.removeLast();
    }
    // Too many columns only means here that the file is something else, so the exception becomes a
    // no and another format can be tried.
    try {
        const CsvLayout l = detectCsvLayout(lines);
        return l.mapping.usable();
    } catch (const StatementError&) {
        return false;
    }
}

namespace {

// An absent column (-1) and a line too short to reach it both give an empty text, so callers need
// no bounds check.
QString cell(const QStringList& cells, int column) {
    return column >= 0 && column < cells.size() ? cells[column].trimmed() : QString();
}

// A date whose day and month cannot be told apart until the file has been read through. The
// operation is designated by indexes, because the vectors grow and move their elements meanwhile;
// the text is kept for the message.
struct PendingDate {
    std::size_t account, line;
    Values::DateParts parts;
    QString text;
};

} // namespace

// Reads the file in one pass and settles afterwards what needs the whole of it: the decimal mark,
// the order of day and month, and then the card dates, which depend on the booked dates. An
// operation that cannot be read goes to the unreadable list with its line number and the rest is
// kept; StatementError is for a file whose columns are unknown or too many. A given mapping
// replaces the detection, and cardDate, when set, overrides the mapping's own choice.
File readBankCsv(const QByteArray& bytes, const CsvMapping* given, std::optional<bool> cardDate) {
    const QStringList raw = textLines(bytes);
    CsvLayout layout;
    if (given) {
        layout.mapping = *given;
        // Only the separator is taken from the detection here; the detected columns, header and
        // bank are dropped in favour of the given mapping.
        layout.separator = given->separator.isEmpty() ? detectCsvLayout(raw).separator : given->separator;
    } else {
        layout = detectCsvLayout(raw);
    }
    const CsvMapping& m = layout.mapping;
    if (!m.usable()) {
        throw StatementError(QStringLiteral("Les colonnes de ce fichier n'ont pas été reconnues (ni en-tête de banque, "
                                            "ni date et montant sur ses premières lignes) : indiquez quelle colonne "
                                            "tient la date, le libellé et le montant."));
    }
    File file;
    file.format = Format::BankCsv;
    Account described;
    // The header is left out of the account lines: with 7 lines to skip and the header among them,
    // the first 6 are read.
    readAccountLines(raw, std::min<int>(m.skip, int(raw.size())) - (layout.headerLine >= 0 ? 1 : 0), layout.separator,
                     described);
    // The bank's name serves only when the account lines gave none.
    if (described.name.isEmpty() && !layout.bank.isEmpty()) {
        described.name = layout.bank;
    }

    // The lines of operations, a value cut by a line break inside quotes joined again; the number of
    // each line in the file is kept for the messages.
    QStringList body = raw.mid(std::min<qsizetype>(m.skip, raw.size()));
    std::vector<int> numbers;
    {
        QStringList joined;
        const QStringList withHeader = (layout.headerLine >= 0 ? QStringList{raw[layout.headerLine]} : QStringList{}) + body;
        const QStringList rejoined = Fields::rejoinBrokenLines(withHeader, layout.separator);
        // The header went in first, so it is taken off again before the operations are counted.
        joined = layout.headerLine >= 0 ? rejoined.mid(1) : rejoined;
        // The file's line of each joined line: the lines each took in order.
        int at = m.skip + 1;
        for (const QString& l : joined) {
            numbers.push_back(at);
            at += int(l.count(QLatin1Char('\n'))) + 1;
        }
        body = joined;
    }

    // The decimal mark of the amounts is the one the file shows; it only changes how "1,234" reads, so
    // the lines are read once and those few amounts read again once the whole file has voted.
    Values::DecimalMarkVote vote;
    // An amount to be read again: where its operation is, by index, and the three texts as they
    // stood in the file.
    struct Recheck {
        std::size_t account, line;
        QString amount, debit, credit;
    };
    std::vector<Recheck> recheck;
    // True for a text with a comma or dot that does not show by itself which mark is the decimal
    // one, like "1,234". A whole number without either needs no second reading.
    auto ambiguous = [](const QString& t) {
        return Values::decimalMarkOf(t) == Values::DecimalMark::Auto &&
               (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('.')));
    };
    // The amount of a line: one signed column, or separate columns where a debit takes money out
    // whether the bank writes it "12,50" or "-12,50" and a credit brings it in whether written "3500,00"
    // or "+3500,00". The French reason when it does not read.
    auto amountOf = [&m](const QString& a, const QString& d, const QString& k, Values::DecimalMark mark,
                         QString* why) -> std::optional<double> {
        // When a signed column is mapped, the debit and credit texts are not looked at.
        if (m.amount >= 0) {
            const std::optional<double> v = Values::readAmount(a, mark);
            if (!v) {
                *why = a.isEmpty() ? QStringLiteral("montant absent") : QStringLiteral("montant illisible %1").arg(quotedText(a));
            }
            return v;
        }
        // An empty side counts as zero, since a bank fills only one of the two; both empty is
        // refused below, so a missing amount does not become an operation of 0.
        const std::optional<double> da = d.isEmpty() ? std::optional<double>(0.0) : Values::readAmount(d, mark);
        const std::optional<double> ka = k.isEmpty() ? std::optional<double>(0.0) : Values::readAmount(k, mark);
        if (!da || !ka) {
            *why = QStringLiteral("montant illisible %1").arg(quotedText(!da ? d : k));
            return std::nullopt;
        }
        if (d.isEmpty() && k.isEmpty()) {
            *why = QStringLiteral("ni débit ni crédit");
            return std::nullopt;
        }
        // A debit of "12,50" or "-12,50" gives 0 - 12.5 = -12.5, and a credit of "+3500,00" gives
        // 3500. A line with credit 100 and debit 30 gives 70.
        return std::abs(*ka) - std::abs(*da);
    };

    QHash<QString, std::size_t> accounts;
    // Finds the account of a line, or creates it at its first line; without an account column the
    // key is empty and every line shares one account. Accounts stand in the order they first
    // appear.
    auto accountFor = [&](const QStringList& cells) -> std::size_t {
        const QString key = m.account >= 0 ? cell(cells, m.account) : QString();
        if (const auto it = accounts.constFind(key); it != accounts.cend()) {
            return *it;
        }
        // Starts from what the account lines said, so each account has the same bank details. The
        // number, IBAN and name are replaced when the line names its own account, as those above
        // describe one account only.
        Account a = described;
        if (!key.isEmpty()) {
            a.accountNumber = key;
            a.iban.clear();
            const QString name = cell(cells, m.accountName);
            a.name = name.isEmpty() ? key : name;
        }
        if (m.account < 0) {
            // Room for the whole file is set aside only when all its lines go to one account.
            a.lines.reserve(std::size_t(body.size()));
        }
        file.accounts.push_back(std::move(a));
        accounts.insert(key, file.accounts.size() - 1);
        return file.accounts.size() - 1;
    };

    std::vector<PendingDate> pending;
    pending.reserve(std::size_t(body.size()));
    Balance closing;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QStringList c = cellsOf(body[i], layout.separator, numbers[std::size_t(i)]);
        const int lineNo = numbers[std::size_t(i)];
        // A line of separators alone, as spreadsheets leave at the end, is passed over without
        // being reported.
        bool blank = true;
        for (const QString& v : c) {
            blank = blank && v.trimmed().isEmpty();
        }
        if (blank) {
            continue;
        }
        const QString dateText = cell(c, m.date);
        std::optional<Values::DateParts> parts = Values::dateParts(dateText);
        QDate named;
        // After this a line has either date parts, to be ordered later, or a date with a named
        // month, which is complete at once; when it has neither, the balance forms are tried.
        if (!parts || !parts->trailing.isEmpty()) {
            parts.reset();
            named = monthNameDate(dateText);
        }
        if (!parts && !named.isValid()) {
            // "Solde en fin de période;;;;1234,56" after the operations: the balance the bank states.
            if (const QString first = folded(c.value(0)); first.startsWith(QLatin1String("solde"))) {
                // The first cell after the label that reads as an amount is the balance; empty
                // cells between them are passed over.
                for (int k = 1; k < c.size(); ++k) {
                    if (const auto b = Values::readAmount(c[k].trimmed())) {
                        closing = Balance{true, {}, *b};
                        break;
                    }
                }
                if (closing.known) {
                    continue;
                }
            }
            // ";1234,56;;;" after the operations (LCL): a line with nothing but an amount, no date and
            // no label, is the balance too.
            if (dateText.isEmpty() && cell(c, m.label).isEmpty()) {
                int filled = 0;
                std::optional<double> only;
                for (const QString& v : c) {
                    if (!v.trimmed().isEmpty()) {
                        ++filled;
                        only = Values::readAmount(v.trimmed());
                    }
                }
                // Exactly one filled cell, and it must read as an amount; a second filled cell
                // makes the line an operation without a date, which is reported.
                if (filled == 1 && only) {
                    closing = Balance{true, {}, *only};
                    continue;
                }
            }
            file.unreadable.push_back({lineNo, dateText.isEmpty() ? QStringLiteral("date absente")
                                                                  : QStringLiteral("date illisible %1").arg(quotedText(dateText))});
            continue;
        }
        const QString amountText = cell(c, m.amount), debitText = cell(c, m.debit), creditText = cell(c, m.credit);
        // Each dated line takes part in the vote, even one whose amount then proves unreadable.
        // Columns that are not mapped give empty texts.
        for (const QString* t : {&amountText, &debitText, &creditText}) {
            vote.add(*t);
        }
        QString why;
        // Read now without a settled mark, so that unreadable amounts are reported here; ambiguous
        // ones are noted below for the second reading.
        const std::optional<double> amount =
            amountOf(amountText, debitText, creditText, Values::DecimalMark::Auto, &why);
        if (!amount) {
            file.unreadable.push_back({lineNo, why});
            continue;
        }
        Line line;
        line.sourceLine = lineNo;
        // Empty for a date still waiting for its order; the loop over the pending dates fills it
        // in.
        line.date = named;
        line.amount = *amount;
        line.label = cell(c, m.label);
        line.memo = cell(c, m.memo);
        if (line.label.isEmpty()) {
            // The memo stands in for a missing label, so an operation has a title whenever the
            // bank gave one of the two texts.
            std::swap(line.label, line.memo);
        }
        line.bankReference = cell(c, m.reference);
        line.chequeNumber = cell(c, m.cheque);
        line.type = cell(c, m.type);
        const QString cat = cell(c, m.category), sub = cell(c, m.subCategory);
        // Both levels are joined by a slash, "Alimentation" and "Courses" giving
        // "Alimentation/Courses"; when one is missing the other stands alone, without a slash.
        line.category = sub.isEmpty() ? cat : cat.isEmpty() ? sub : cat + QLatin1Char('/') + sub;
        if (m.valueDate >= 0) {
            const QString v = cell(c, m.valueDate);
            if (const auto vp = Values::dateParts(v); vp && vp->trailing.isEmpty()) {
                line.valueDate = Values::toDate(*vp, m.order == Values::DateOrder::Auto ? Values::DateOrder::DayMonth : m.order);
            } else {
                line.valueDate = monthNameDate(v);
            }
        }
        // Asked for only once the line has been read, so a line that is refused does not create an
        // account.
        const std::size_t ai = accountFor(c);
        file.accounts[ai].lines.push_back(std::move(line));
        // The line has just been moved into the account, so its index is the last one there; the
        // texts, not the line, are needed for the second reading.
        if (ambiguous(amountText) || ambiguous(debitText) || ambiguous(creditText)) {
            recheck.push_back({ai, file.accounts[ai].lines.size() - 1, amountText, debitText, creditText});
        }
        if (parts) {
            pending.push_back({ai, file.accounts[ai].lines.size() - 1, *parts, dateText});
        }
    }

    const Values::DecimalMark mark = vote.result();
    for (const Recheck& r : recheck) {
        QString why;
        // If the settled mark does not suit this text, the amount of the first reading stays.
        if (const std::optional<double> a = amountOf(r.amount, r.debit, r.credit, mark, &why)) {
            file.accounts[r.account].lines[r.line].amount = *a;
        }
    }

    // The order of day and month is the file's, found from all its dates unless the mapping says it.
    Values::DateOrder order = m.order;
    if (order == Values::DateOrder::Auto) {
        // The dates of all the accounts decide together; those with a month name are not among
        // them, since they leave no doubt.
        std::vector<Values::DateParts> all;
        all.reserve(pending.size());
        for (const PendingDate& p : pending) {
            all.push_back(p.parts);
        }
        bool ambiguous = false;
        order = Values::detectDateOrder(all, &ambiguous);
        if (ambiguous) {
            file.warnings << QStringLiteral("Les dates de ce fichier se lisent jour puis mois comme mois puis jour : "
                                            "elles ont été lues jour puis mois.");
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> drop;
    for (const PendingDate& p : pending) {
        Line& l = file.accounts[p.account].lines[p.line];
        l.date = Values::toDate(p.parts, order);
        // Parts may look like a date and still name a day that does not exist in the chosen order,
        // so some lines are refused only here.
        if (!l.date.isValid()) {
            file.unreadable.push_back({l.sourceLine, QStringLiteral("date illisible %1").arg(quotedText(p.text))});
            // Noted and erased after the loop: erasing at once would shift the indexes that the
            // remaining pending dates hold.
            drop.emplace_back(p.account, p.line);
        }
    }
    std::sort(drop.rbegin(), drop.rend());
    for (const auto& [a, l] : drop) {
        file.accounts[a].lines.erase(file.accounts[a].lines.begin() + qsizetype(l));
    }
    // Done once the booked dates are final, because cardPaymentDate() measures the day in the
    // label against them.
    if (cardDate.value_or(m.cardDate)) {
        for (Account& a : file.accounts) {
            for (Line& l : a.lines) {
                QDate used = cardPaymentDate(l.label, l.date);
                if (!used.isValid()) {
                    // The memo is tried only when the label gives no day; if neither does, the
                    // booked date stays.
                    used = cardPaymentDate(l.memo, l.date);
                }
                if (used.isValid()) {
                    l.date = used;
                }
            }
        }
    }
    // The list was filled in two passes, first while reading and then while ordering the dates, so
    // it is put back in the file's order.
    std::sort(file.unreadable.begin(), file.unreadable.end(),
              [](const Exchange::Unreadable& a, const Exchange::Unreadable& b) { return a.line < b.line; });
    // A file without one readable operation still returns the account that its first lines
    // describe.
    if (file.accounts.empty()) {
        file.accounts.push_back(described);
    }
    // A balance line does not say whose it is, so with several accounts it is not given to any of
    // them.
    if (closing.known && file.accounts.size() == 1) {
        file.accounts[0].closing = closing;
    }
    return file;
}

namespace {

// "dd/mm", "dd.mm" or "dd-mm", with a year of two or four digits after the same mark or none.
bool separatedDay(QStringView w, int& day, int& month, int& year) {
    // The three numbers and how many digits each has. The year starts at -1, to be told from a
    // year of 0, and n is the part being read, which is also the number of marks met.
    int parts[3] = {0, 0, -1}, widths[3] = {0, 0, 0}, n = 0;
    QChar mark;
    for (const QChar c : w) {
        // isDigit() accepts the digits of other scripts as well, while the subtraction below is
        // right only for ASCII ones.
        if (c.isDigit() && c.unicode() < 128) {
            if (n > 2 || widths[n] >= 4) {
                return false;
            }
            parts[n] = (parts[n] < 0 ? 0 : parts[n]) * 10 + (c.unicode() - '0');
            ++widths[n];
        } else if ((c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-')) && n < 2 && widths[n] > 0 &&
                   (mark.isNull() || c == mark)) {
            // The first mark fixes the one expected next, so "12/03-24" is refused.
            mark = c;
            ++n;
        } else {
            return false;
        }
    }
    // Refuses a number alone ("12"), a first part of three digits ("123/4"), a mark with no year
    // after it ("12/03/") and a year of three digits. Only the form is judged; 45/13 passes here
    // and is refused when the caller makes a date of it.
    if (n == 0 || widths[0] > 2 || widths[1] == 0 || widths[1] > 2 || (n == 2 && widths[2] != 2 && widths[2] != 4)) {
        return false;
    }
    day = parts[0];
    month = parts[1];
    // 0 tells the caller that no year was written.
    year = n == 2 ? parts[2] : 0;
    return true;
}

// "ddmm" or "ddmmyy".
bool digitsDay(QStringView w, int& day, int& month, int& year) {
    // Any four or six digits have this form, so the caller must choose which words to try; "1203"
    // gives 12 and 3 without a year, "120324" the same day with year 24.
    if (w.size() != 4 && w.size() != 6) {
        return false;
    }
    for (const QChar c : w) {
        if (!c.isDigit() || c.unicode() >= 128) {
            return false;
        }
    }
    const auto two = [&](int at) { return (w[at].unicode() - '0') * 10 + (w[at + 1].unicode() - '0'); };
    day = two(0);
    month = two(2);
    year = w.size() == 6 ? two(4) : 0;
    return true;
}

// A card's number as banks print it: "X7527", "XXXX7527", "4974XXXX7527".
bool cardNumber(QStringView w) {
    // An X is required, or a plain number would pass for a card. The text must be in upper case
    // already, which cardPaymentDate() sees to.
    const qsizetype x = w.indexOf(QLatin1Char('X'));
    if (x < 0 || w.size() < 5) {
        return false;
    }
    for (const QChar c : w) {
        if (c != QLatin1Char('X') && !(c.isDigit() && c.unicode() < 128)) {
            return false;
        }
    }
    // The last digits of a card are the ones shown, so a word ending in X is not a card number.
    return w.back().isDigit();
}

} // namespace

QDate cardPaymentDate(const QString& label, const QDate& booked) {
    // A quick refusal for the many labels without a card. It finds the letters even inside another
    // word; the search by whole words below is the one that decides. An empty date tells the
    // caller to keep the booked one.
    if (!booked.isValid() || (!label.contains(QLatin1String("CB"), Qt::CaseInsensitive) &&
                              !label.contains(QLatin1String("CARTE"), Qt::CaseInsensitive))) {
        return {};
    }
    QString upper = label.toUpper();
    for (QChar& c : upper) {
        // Tabs and non-breaking spaces become ordinary blanks, the only character the words are
        // split on below.
        if (c.isSpace()) {
            c = QLatin1Char(' ');
        }
    }
    // These are views into upper, which must not change or go away while they are in use.
    std::vector<QStringView> words;
    for (const QStringView w : QStringView(upper).tokenize(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        words.push_back(w.trimmed());
    }
    // The card's word, then the day after it: "dd/mm", "dd.mm", "dd-mm" with or without a year anywhere
    // after it, or the digits "ddmm" / "ddmmyy" just after the card's word, its number or "DU".
    size_t card = words.size();
    for (size_t i = 0; i < words.size() && card == words.size(); ++i) {
        const QStringView w = words[i];
        if (w == QLatin1String("CB") || w == QLatin1String("CARTE") || w == QLatin1String("CARTE:") ||
            w.startsWith(QLatin1String("CB*"))) {
            card = i;
        }
    }
    if (card == words.size()) {
        return {};
    }
    int day = 0, month = 0, year = 0;
    bool found = false;
    // This form is looked for in every word after the card before the bare digits are tried, since
    // its marks make it much less likely to be something else.
    for (size_t i = card + 1; i < words.size() && !found; ++i) {
        found = separatedDay(words[i], day, month, year);
    }
    for (size_t i = card + 1; i < words.size() && !found; ++i) {
        const QStringView before = words[i - 1];
        // Four digits may be a shop's number or part of an address, hence the limited places: in
        // "CB X7527 1203" the word before is a card number, so 1203 is read as 12 March.
        if (i == card + 1 || before == QLatin1String("DU") || before == QLatin1String("FACT") || cardNumber(before)) {
            found = digitsDay(words[i], day, month, year);
        }
    }
    if (!found) {
        return {};
    }
    if (year > 0 && year < 100) {
        year += 2000;
    }
    QDate used;
    if (year > 0) {
        used = QDate(year, month, day);
    } else {
        used = QDate(booked.year(), month, day);
        // Booked on 3 January 2025, a payment of "30/12" would fall in December 2025, after its
        // booking, so it is taken as 30 December 2024. The same step gives 29 February another
        // chance when the booked year has none.
        if (!used.isValid() || used > booked) {
            used = QDate(booked.year() - 1, month, day);
        }
    }
    // A payment cannot follow its booking, and one more than 366 days older is taken for a misread
    // number; both leave the booked date in place.
    if (!used.isValid() || used > booked || used.daysTo(booked) > 366) {
        return {};
    }
    return used;
}

// Sums up a file's layout as one text, so that files of the same export can be matched: with one
// line to skip, "Date;Libellé;Montant" above lines of three fields gives ";|3|date libelle
// montant".
QString csvShape(const QStringList& lines, const CsvMapping& mapping) {
    const QString sep = mapping.separator.isEmpty() ? detectCsvLayout(lines).separator : mapping.separator;
    // The mapping may come from another, longer file, so the count is held to the lines there are.
    const int skip = std::min<int>(mapping.skip, int(lines.size()));
    QString header;
    if (skip > 0) {
        // The last skipped line is taken as the header. Folding removes case, accents and
        // separators, so small differences in spelling do not change the result.
        header = folded(lines[skip - 1]);
    }
    int columns = 0;
    for (int i = skip; i < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty()) {
            // Only the first line that is not blank counts, and its width is the number of
            // separators plus one.
            columns = countOf(lines[i], sep) + 1;
            break;
        }
    }
    return QStringLiteral("%1|%2|%3").arg(sep == QLatin1String("\t") ? QStringLiteral("tab") : sep).arg(columns).arg(header);
}

namespace {

// Ties a column's name in the text form to the member of the mapping that holds its index.
struct Key {
    const char* name;
    int CsvMapping::*slot;
};
// Used both to read and to write the text form, so a column added here works in both directions;
// the order of the entries is the order csvColumnsText() writes them in.
constexpr Key keys[] = {{"date", &CsvMapping::date},         {"valeur", &CsvMapping::valueDate},
                        {"titre", &CsvMapping::label},        {"memo", &CsvMapping::memo},
                        {"montant", &CsvMapping::amount},     {"debit", &CsvMapping::debit},
                        {"credit", &CsvMapping::credit},      {"categorie", &CsvMapping::category},
                        {"souscategorie", &CsvMapping::subCategory}, {"reference", &CsvMapping::reference},
                        {"cheque", &CsvMapping::cheque},      {"type", &CsvMapping::type},
                        {"compte", &CsvMapping::account}};

} // namespace

// Reads a text such as "date=1,titre=3,montant=4", where columns count from 1, into indexes from
// 0: date 0, label 2, amount 3. On failure it returns nothing and writes the reason to error,
// which must not be null.
std::optional<CsvMapping> parseCsvColumns(const QString& columns, int skip, QString* error) {
    CsvMapping m;
    m.skip = std::max(0, skip);
    for (const QString& part : columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // Without an equals sign left() returns the whole part, so a bare word is compared too.
        // Folding and removing blanks let "Sous-catégorie" match "souscategorie".
        const QString key = folded(part.left(eq)).remove(QLatin1Char(' '));
        if (eq < 0 && key == QLatin1String("datecarte")) {
            m.cardDate = true;
            continue;
        }
        bool ok = false;
        // With no equals sign ok stays false, so a known column without its number is refused
        // below.
        const int column = eq < 0 ? 0 : part.mid(eq + 1).trimmed().toInt(&ok);
        const Key* found = nullptr;
        for (const Key& k : keys) {
            // "libelle" is accepted as a second name for the label, though it is written back as
            // "titre".
            if (key == QLatin1String(k.name) || (key == QLatin1String("libelle") && k.slot == &CsvMapping::label)) {
                found = &k;
            }
        }
        if (!found) {
            *error = QStringLiteral("Colonne inconnue %1 : les colonnes sont date, valeur, titre, memo, montant, "
                                    "debit, credit, categorie, souscategorie, reference, cheque, type et compte "
                                    "(et datecarte pour dater un paiement par carte du jour écrit dans son libellé).")
                         .arg(quotedText(part.left(eq).trimmed()));
            return std::nullopt;
        }
        // The upper limit is the one cellsOf() sets for a line, so a column beyond it could not be
        // read anyway.
        if (!ok || column < 1 || column > Fields::maxFields) {
            *error = QStringLiteral("Numéro de colonne illisible dans %1 : les colonnes se comptent à partir de 1.")
                         .arg(quotedText(part.trimmed()));
            return std::nullopt;
        }
        // A column named twice keeps the last number given.
        m.*(found->slot) = column - 1;
    }
    if (!m.usable()) {
        *error = QStringLiteral("Il faut au moins la colonne de la date et celle du montant (ou du débit et du crédit).");
        return std::nullopt;
    }
    return m;
}

// The reverse of parseCsvColumns(): indexes are raised by one and unmapped columns left out.
// Separator and number of lines to skip are not part of the text, so a caller that needs them has
// to keep them apart.
QString csvColumnsText(const CsvMapping& mapping) {
    QStringList parts;
    for (const Key& k : keys) {
        if (mapping.*(k.slot) >= 0) {
            parts << QStringLiteral("%1=%2").arg(QLatin1String(k.name)).arg(mapping.*(k.slot) + 1);
        }
    }
    // Written as a bare word, the form in which parseCsvColumns() recognises it.
    if (mapping.cardDate) {
        parts << QStringLiteral("datecarte");
    }
    return parts.join(QLatin1Char(','));
}

} // namespace Statement
