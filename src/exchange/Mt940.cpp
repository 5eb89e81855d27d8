// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Mt940.h"

#include "data/Format.h"
#include "exchange/StatementText.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace Statement {

namespace {

// A field's text is bounded: a ":86:" runs on over at most a few lines of 65 characters, so one of
// more than this is no statement.
constexpr qsizetype maxFieldLength = 64 * 1024;
// The width of an unstructured ":86:" line and of a "?2x" part: a part that fills it was cut in the
// middle of a word and goes on without a blank.
constexpr qsizetype freeLineWidth = 65, subfieldWidth = 27;

struct Field {
    int line = 0;
    QString tag;   // "61", "60F"...
    QString value; // its lines joined by "\n"
};

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// ":61:", ":60F:", ":28C:" at the start of a line: the tag, else empty.
QString tagOf(const QString& line) {
    if (line.size() < 4 || line[0] != QLatin1Char(':') || !isDigit(line[1]) || !isDigit(line[2])) {
        return {};
    }
    if (line[3] == QLatin1Char(':')) {
        return line.mid(1, 2);
    }
    if (line.size() >= 5 && line[3].isLetter() && line[4] == QLatin1Char(':')) {
        return line.mid(1, 3);
    }
    return {};
}

// "1234,56" and "100," (SWIFT writes the comma even without decimals).
std::optional<double> swiftAmount(QStringView text) {
    if (text.isEmpty() || !text.contains(QLatin1Char(','))) {
        return std::nullopt;
    }
    qint64 whole = 0;
    double fraction = 0, scale = 0.1;
    bool afterComma = false, anyDigit = false;
    for (QChar c : text) {
        if (c == QLatin1Char(',')) {
            if (afterComma) {
                return std::nullopt;
            }
            afterComma = true;
        } else if (isDigit(c)) {
            anyDigit = true;
            if (afterComma) {
                fraction += scale * (c.unicode() - '0');
                scale /= 10;
            } else {
                if (whole > 99999999999999LL) {
                    return std::nullopt;
                }
                whole = whole * 10 + (c.unicode() - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    return double(whole) + fraction;
}

// ":60F:C240131EUR1234,56": the mark, the date, the currency and the amount.
std::optional<Balance> balanceOf(const QString& value, QString* currency) {
    const QString v = value.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (v.size() < 11 || (v[0] != QLatin1Char('C') && v[0] != QLatin1Char('D'))) {
        return std::nullopt;
    }
    const QDate d = sixDigitDate(QStringView(v).mid(1, 6), false);
    const std::optional<double> a = swiftAmount(QStringView(v).mid(10));
    if (!d.isValid() || !a) {
        return std::nullopt;
    }
    *currency = v.mid(7, 3);
    return Balance{true, d, v[0] == QLatin1Char('D') ? -*a : *a};
}

// The account of ":25:": an IBAN (a French one also gives its RIB parts), "bank/account",
// "bank/branch/account", or a number alone.
void readAccount(const QString& value, Account& a) {
    QString v = value.section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString compact = QString(v).remove(QLatin1Char(' '));
    static const QRegularExpression iban(QStringLiteral("^([A-Z]{2}[0-9]{2}[A-Z0-9]{10,30})([/ ].*)?$"));
    if (const QRegularExpressionMatch m = iban.match(compact); m.hasMatch()) {
        a.iban = m.captured(1);
        if (a.iban.startsWith(QLatin1String("FR")) && a.iban.size() == 27) {
            a.bankCode = a.iban.mid(4, 5);
            a.branchCode = a.iban.mid(9, 5);
            a.accountNumber = a.iban.mid(14, 11);
        }
        return;
    }
    const QStringList parts = v.split(QLatin1Char('/'));
    if (parts.size() == 3) {
        a.bankCode = parts[0].trimmed();
        a.branchCode = parts[1].trimmed();
        a.accountNumber = parts[2].trimmed();
    } else if (parts.size() == 2) {
        a.bankCode = parts[0].trimmed();
        a.accountNumber = parts[1].trimmed();
    } else {
        a.accountNumber = v;
    }
}

// Joins the pieces of a text cut at a fixed width: after a piece that filled the width (cut in the
// middle of a word) the next goes on without a blank.
struct Joined {
    QString text;
    qsizetype lastLength = 0;
    void add(const QString& piece, qsizetype width) {
        if (!text.isEmpty() && lastLength < width) {
            text += QLatin1Char(' ');
        }
        text += piece;
        lastLength = piece.size();
    }
};

QString simplified(const QString& s) { return s.simplified(); }

// The details of a movement (":86:"): structured by "?NN" subfields (the German form: ?00 the kind,
// ?20..?29 and ?60..?63 the purpose, ?32 and ?33 the other party), or free text.
void readDetails(const QString& value, Line& line) {
    static const QRegularExpression structured(QStringLiteral("^(?:[0-9]{3})?\\?[0-9]{2}"));
    const QRegularExpressionMatch form = structured.match(value);
    if (!form.hasMatch()) {
        Joined text;
        for (const QString& l : value.split(QLatin1Char('\n'))) {
            text.add(l, freeLineWidth);
        }
        line.label = simplified(text.text);
        return;
    }
    // The line ends of a structured text fall anywhere, even inside a subfield.
    const QString flat = QString(value).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QChar mark = QLatin1Char('?');
    Joined purpose, party;
    qsizetype at = flat.indexOf(mark);
    while (at >= 0 && at + 2 < flat.size()) {
        if (!isDigit(flat[at + 1]) || !isDigit(flat[at + 2])) {
            at = flat.indexOf(mark, at + 1);
            continue;
        }
        const int code = flat.mid(at + 1, 2).toInt();
        qsizetype next = at + 3;
        while (next < flat.size() &&
               !(flat[next] == mark && next + 2 < flat.size() && isDigit(flat[next + 1]) &&
                 isDigit(flat[next + 2]))) {
            ++next;
        }
        const QString part = flat.mid(at + 3, next - at - 3);
        if ((code >= 20 && code <= 29) || (code >= 60 && code <= 63)) {
            purpose.add(part, subfieldWidth);
        } else if (code == 32 || code == 33) {
            party.add(part, subfieldWidth);
        } else if (code == 0) {
            line.type = part.trimmed();
        }
        at = next < flat.size() ? next : -1;
    }
    line.label = simplified(purpose.text);
    line.counterparty = simplified(party.text);
}

// One movement (":61:"): value date, entry date (MMDD, optional), C / D / RC / RD, an optional
// funds code, the amount, the kind (N + 3 characters), the account owner's reference, "//" and the
// bank's reference, then on the next line further details.
bool readMovement(const Field& f, Line& line, QString* why) {
    const QString first = f.value.section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString more = f.value.section(QLatin1Char('\n'), 1).simplified();
    const QDate value = sixDigitDate(QStringView(first).left(6), false);
    if (!value.isValid()) {
        *why = QStringLiteral("date de valeur illisible %1").arg(quotedText(first.left(6)));
        return false;
    }
    qsizetype at = 6;
    QDate entry;
    if (first.size() >= at + 4 && isDigit(first[at]) && isDigit(first[at + 1]) && isDigit(first[at + 2]) &&
        isDigit(first[at + 3])) {
        const int month = first.mid(at, 2).toInt(), day = first.mid(at + 2, 2).toInt();
        int year = value.year();
        // An entry booked across the year's end from its value date.
        if (month - value.month() > 6) {
            --year;
        } else if (value.month() - month > 6) {
            ++year;
        }
        entry = QDate(year, month, day);
        if (!entry.isValid()) {
            *why = QStringLiteral("date comptable illisible %1").arg(quotedText(first.mid(at, 4)));
            return false;
        }
        at += 4;
    }
    int sign = 0;
    if (first.mid(at, 2) == QLatin1String("RC")) {
        // The reversal of a credit takes the money back out; that of a debit brings it back.
        sign = -1;
        line.reversal = true;
        at += 2;
    } else if (first.mid(at, 2) == QLatin1String("RD")) {
        sign = 1;
        line.reversal = true;
        at += 2;
    } else if (first.mid(at, 1) == QLatin1String("C")) {
        sign = 1;
        ++at;
    } else if (first.mid(at, 1) == QLatin1String("D")) {
        sign = -1;
        ++at;
    } else {
        *why = QStringLiteral("sens (C, D, RC ou RD) absent %1").arg(quotedText(first.mid(at, 2)));
        return false;
    }
    if (at < first.size() && first[at].isLetter()) {
        ++at; // the funds code, the currency's third letter
    }
    qsizetype end = at;
    while (end < first.size() && (isDigit(first[end]) || first[end] == QLatin1Char(','))) {
        ++end;
    }
    const std::optional<double> amount = swiftAmount(QStringView(first).mid(at, end - at));
    if (!amount) {
        *why = QStringLiteral("montant illisible %1").arg(quotedText(first.mid(at, end - at)));
        return false;
    }
    line.date = entry.isValid() ? entry : value;
    line.valueDate = value;
    line.amount = sign * *amount;
    const QString rest = first.mid(end);
    // The kind: a letter and three characters ("NTRF", "NMSC").
    const QString kind = rest.left(4);
    if (line.type.isEmpty()) {
        line.type = kind;
    }
    const QString refs = rest.mid(4);
    const qsizetype slashes = refs.indexOf(QLatin1String("//"));
    const QString own = (slashes < 0 ? refs : refs.left(slashes)).trimmed();
    const QString bank = slashes < 0 ? QString() : refs.mid(slashes + 2).trimmed();
    line.bankReference = !bank.isEmpty() ? bank : own == QLatin1String("NONREF") ? QString() : own;
    line.memo = more;
    if (own != QLatin1String("NONREF") && !own.isEmpty() && own != line.bankReference) {
        line.memo = line.memo.isEmpty() ? own : own + QLatin1String(" ; ") + line.memo;
    }
    return true;
}

} // namespace

bool looksLikeMt940(const QByteArray& head) {
    const QString t = headText(head);
    if (t.trimmed().startsWith(QLatin1String("{1:"))) {
        return true;
    }
    static const QRegularExpression reference(QStringLiteral("(^|\\n)\\s*:20:"));
    static const QRegularExpression other(QStringLiteral("(^|\\n)\\s*:(25|60F|60M|61|28C|28):"));
    return reference.match(t).hasMatch() && other.match(t).hasMatch();
}

File readMt940(const QByteArray& bytes) {
    const QStringList lines = textLines(bytes);
    // The fields of the file in order, a statement's end ("-") as a field of tag "-".
    std::vector<Field> fields;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        // The SWIFT blocks around the text: "{1:...}{2:...}{4:" before it, "-}" after.
        while (l.startsWith(QLatin1Char('{'))) {
            if (l.startsWith(QLatin1String("{4:"))) {
                l = l.mid(3);
                break;
            }
            const qsizetype close = l.indexOf(QLatin1Char('}'));
            l = close < 0 ? QString() : l.mid(close + 1);
        }
        const QString trimmed = l.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        if (trimmed == QLatin1String("-") || trimmed.startsWith(QLatin1String("-}"))) {
            fields.push_back({int(i) + 1, QStringLiteral("-"), {}});
            continue;
        }
        const QString tag = tagOf(trimmed);
        if (!tag.isEmpty()) {
            fields.push_back({int(i) + 1, tag, trimmed.mid(tag.size() + 2)});
            continue;
        }
        if (fields.empty() || fields.back().tag == QLatin1String("-")) {
            continue; // text outside any field: a bank's own title lines
        }
        Field& f = fields.back();
        if (f.value.size() + l.size() > maxFieldLength) {
            throw StatementError(QStringLiteral("Ligne %1 : le champ :%2: commencé ligne %3 dépasse %4 caractères : "
                                                "ce n'est pas un relevé MT940.")
                                     .arg(i + 1)
                                     .arg(f.tag)
                                     .arg(f.line)
                                     .arg(maxFieldLength));
        }
        f.value += QLatin1Char('\n') + l;
    }

    File file;
    file.format = Format::Mt940;
    QHash<QString, std::size_t> accountIndex;
    // The statement being read.
    bool open = false;
    QString accountText, number;
    Account statementAccount;
    Balance opening, closing;
    std::vector<Line> lines61;
    int statementLine = 0;
    bool lastWasMovement = false;

    auto flush = [&] {
        if (!open) {
            return;
        }
        open = false;
        if (accountText.isEmpty() && lines61.empty() && !opening.known && !closing.known) {
            return;
        }
        const QString key = accountText.isEmpty() ? QStringLiteral("?") : accountText;
        std::size_t ai;
        if (const auto it = accountIndex.constFind(key); it != accountIndex.cend()) {
            ai = *it;
        } else {
            file.accounts.push_back(statementAccount);
            ai = file.accounts.size() - 1;
            accountIndex.insert(key, ai);
        }
        Account& a = file.accounts[ai];
        const std::size_t start = a.lines.size();
        for (Line& l : lines61) {
            a.lines.push_back(std::move(l));
        }
        if (!a.opening.known) {
            a.opening = opening;
        }
        if (closing.known) {
            a.closing = closing;
        }
        if (a.currency.isEmpty()) {
            a.currency = statementAccount.currency;
        }
        QString where = QStringLiteral("Compte %1").arg(accountText.isEmpty() ? QStringLiteral("sans numéro") : accountText);
        if (!number.isEmpty()) {
            where += QStringLiteral(", relevé %1").arg(number);
        }
        if (!opening.known || !closing.known) {
            file.warnings << QStringLiteral("%1 (ligne %2) : le relevé n'indique pas son solde %3.")
                                 .arg(where)
                                 .arg(statementLine)
                                 .arg(opening.known ? QStringLiteral("final") : QStringLiteral("initial"));
        } else {
            checkBalances(file, opening, closing, a.lines, start, where);
        }
        lines61.clear();
    };
    auto begin = [&](int line) {
        flush();
        open = true;
        accountText.clear();
        number.clear();
        statementAccount = Account{};
        opening = closing = Balance{};
        statementLine = line;
        lastWasMovement = false;
    };

    for (const Field& f : fields) {
        if (f.tag == QLatin1String("-")) {
            flush();
            continue;
        }
        if (f.tag == QLatin1String("20")) {
            begin(f.line);
            continue;
        }
        if (!open) {
            begin(f.line);
        }
        const bool movementDetails = f.tag == QLatin1String("86") && lastWasMovement;
        lastWasMovement = false;
        QString currency;
        if (f.tag == QLatin1String("25")) {
            accountText = f.value.section(QLatin1Char('\n'), 0, 0).trimmed();
            readAccount(f.value, statementAccount);
        } else if (f.tag == QLatin1String("28C") || f.tag == QLatin1String("28")) {
            number = f.value.trimmed();
        } else if (f.tag.startsWith(QLatin1String("60"))) {
            if (const auto b = balanceOf(f.value, &currency)) {
                opening = *b;
                statementAccount.currency = currency;
            } else {
                file.unreadable.push_back({f.line, QStringLiteral("solde initial illisible %1").arg(quotedText(f.value))});
            }
        } else if (f.tag.startsWith(QLatin1String("62"))) {
            if (const auto b = balanceOf(f.value, &currency)) {
                closing = *b;
            } else {
                file.unreadable.push_back({f.line, QStringLiteral("solde final illisible %1").arg(quotedText(f.value))});
            }
        } else if (f.tag == QLatin1String("61")) {
            Line line;
            line.sourceLine = f.line;
            QString why;
            if (readMovement(f, line, &why)) {
                lines61.push_back(std::move(line));
                lastWasMovement = true;
            } else {
                file.unreadable.push_back({f.line, why});
            }
        } else if (movementDetails) {
            Line& line = lines61.back();
            const QString ownType = line.type;
            line.type.clear();
            readDetails(f.value, line);
            if (line.type.isEmpty()) {
                line.type = ownType;
            }
            if (line.label.isEmpty()) {
                line.label = !line.counterparty.isEmpty() ? line.counterparty : line.memo;
            }
        }
    }
    flush();
    for (Account& a : file.accounts) {
        for (Line& l : a.lines) {
            if (l.label.isEmpty()) {
                l.label = !l.memo.isEmpty() ? l.memo : l.type;
            }
        }
    }
    if (file.accounts.empty()) {
        throw StatementError(QStringLiteral("Ce fichier ne contient aucun relevé MT940 (champs :20:, :25:, :61:)."));
    }
    return file;
}

} // namespace Statement
