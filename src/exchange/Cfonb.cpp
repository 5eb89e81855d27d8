// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Cfonb.h"

#include "data/Format.h"
#include "exchange/StatementText.h"

#include <QHash>

#include <cmath>
#include <optional>

namespace Statement {

namespace {

// Reads fixed-width bank records into accounts, each record's two-digit code saying what it is. An
// 01 opens a statement with its balance, the 04 records after it are movements, 05 records add
// text to the movement just before them, and 07 closes the statement and has its sum checked. The
// order of records therefore carries meaning, and readCfonb keeps it in a few variables: the open
// statement, where its lines began and the last movement. Unreadable records are listed and passed
// over; a file without a readable 01 is refused.
constexpr int recordLength = 120;

// The fields of the records, by their 1-based first column and their width, as the bank's layout
// gives them.
struct Field {
    // Columns count from 1, as in the layout; field() subtracts the 1.
    int column, width;
};
constexpr Field recordCode{1, 2}, bankCode{3, 5}, operationCode{8, 4}, branchCode{12, 5}, currency{17, 3},
    decimals{20, 1}, accountNumber{22, 11}, date{35, 6}, valueDate{43, 6}, label{49, 31}, entryNumber{82, 7},
    amount{91, 14}, reference{105, 16};
// A 05 record: the kind of what it adds (LIB, REF, NPY...) and the text.
constexpr Field extraKind{46, 3}, extraText{49, 70};

// Returns a view into the record, which must outlive it. Columns past the end of a short record
// give an empty or shortened view rather than an error, so a short 05 can be read without a length
// test.
QStringView field(const QString& record, Field f) { return QStringView(record).mid(f.column - 1, f.width); }
QString text(const QString& record, Field f) { return field(record, f).trimmed().toString(); }

// An amount whose last character carries the last digit and the sign: "{" and A to I for 0 to 9
// positive, "}" and J to R for 0 to 9 negative; the decimals field tells where the comma goes.
std::optional<double> signedAmount(QStringView digits, QChar decimalsDigit) {
    digits = digits.trimmed();
    // isDigit() also accepts digits of other scripts, hence the second test against '9'.
    if (digits.isEmpty() || !decimalsDigit.isDigit() || decimalsDigit.unicode() > '9') {
        return std::nullopt;
    }
    const char16_t last = digits.back().unicode();
    int lastDigit = 0;
    bool negative = false;
    if (last == '{') {
        lastDigit = 0;
    } else if (last == '}') {
        lastDigit = 0;
        negative = true;
    } else if (last >= 'A' && last <= 'I') {
        lastDigit = last - 'A' + 1;
    } else if (last >= 'J' && last <= 'R') {
        lastDigit = last - 'J' + 1;
        negative = true;
    } else if (last >= '0' && last <= '9') {
        // Some banks write the last digit plain for a positive amount.
        lastDigit = last - '0';
    } else {
        return std::nullopt;
    }
    qint64 value = 0;
    for (QChar c : digits.chopped(1)) {
        if (c.unicode() < '0' || c.unicode() > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    value = value * 10 + lastDigit;
    const double scaled = double(value) / std::pow(10.0, decimalsDigit.unicode() - '0');
    return negative ? -scaled : scaled;
}

// ASCII digits, at least one: an empty field is not a number.
bool isDigits(QStringView s) {
    for (QChar c : s) {
        if (c.unicode() < '0' || c.unicode() > '9') {
            return false;
        }
    }
    return !s.isEmpty();
}

// The records of the file: its lines, blank ones left out and the blanks after the 120th column
// allowed; a file written without line ends is cut every 120 characters.
struct Record {
    // 1-based line in the file, or the record's rank when the file is one uncut line; messages
    // quote it.
    int line;
    QString text;
};

// An over-long line is cut when it is the file's sole line. Among several lines it is kept whole,
// and readCfonb then refuses the file for its length.
std::vector<Record> recordsOf(const QStringList& lines) {
    std::vector<Record> records;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        while (!l.isEmpty() && l.back().isSpace()) {
            l.chop(1);
        }
        if (l.isEmpty()) {
            continue;
        }
        if (l.size() > recordLength && lines.size() == 1) {
            for (qsizetype at = 0; at < l.size(); at += recordLength) {
                // A single line of 360 characters gives records 1, 2 and 3, taken at offsets 0,
                // 120 and 240.
                records.push_back({int(at / recordLength) + 1, l.mid(at, recordLength)});
            }
            continue;
        }
        records.push_back({int(i) + 1, l});
    }
    return records;
}

// Identifies an account by bank, branch, number and currency, so two currencies under one number
// stay separate accounts. The slashes keep trimmed fields apart: "1" and "23" do not read like
// "12" and "3".
QString accountKey(const QString& r) {
    return text(r, bankCode) + QLatin1Char('/') + text(r, branchCode) + QLatin1Char('/') + text(r, accountNumber) +
           QLatin1Char('/') + text(r, currency);
}

QString accountName(const Account& a) {
    return QStringLiteral("Compte %1 %2 %3").arg(a.bankCode, a.branchCode, a.accountNumber);
}

} // namespace

bool looksLikeCfonb(const QByteArray& head) {
    const QString t = headText(head);
    qsizetype start = 0;
    while (start < t.size() && t[start].isSpace()) {
        ++start;
    }
    const qsizetype end = t.indexOf(QLatin1Char('\n'), start);
    // Takes up to 40 characters more than a record so that trailing blanks can be trimmed, while a
    // line with real text past column 120 is still seen as too long. Without a line end in the
    // head, the first 120 characters are taken as the record.
    QString first = t.mid(start, end < 0 ? recordLength : std::min<qsizetype>(end - start, recordLength + 40));
    while (!first.isEmpty() && first.back().isSpace()) {
        first.chop(1);
    }
    // An 01 record: its code, a bank code, a decimals digit and a date in their columns.
    return first.size() >= amount.column + amount.width - 1 && first.size() <= recordLength &&
           field(first, recordCode) == QLatin1String("01") && isDigits(field(first, bankCode).trimmed()) &&
           isDigits(field(first, decimals)) && isDigits(field(first, date));
}

File readCfonb(const QByteArray& bytes) {
    const QStringList lines = textLines(bytes);
    File file;
    file.format = Format::Cfonb;
    // Accounts and movements are remembered by index, not by pointer or reference, because the
    // vectors holding them can move their elements as they grow.
    QHash<QString, std::size_t> accountIndex;
    // The account of the statement being read (from its 01 to its 07), and where its lines began.
    std::optional<std::size_t> current;
    std::size_t statementStart = 0;
    Balance statementOpening;
    // The movement the next 05 records belong to (account and line index), when it was read.
    std::optional<std::pair<std::size_t, std::size_t>> lastMovement;
    QString lastMovementKey;
    bool sawOpening = false;

    // Finds the record's account or creates it, so several statements of one account share one
    // entry, and accounts stay in order of first appearance.
    auto accountOf = [&](const QString& r) -> std::size_t {
        const QString key = accountKey(r);
        if (const auto it = accountIndex.constFind(key); it != accountIndex.cend()) {
            return *it;
        }
        Account a;
        a.bankCode = text(r, bankCode);
        a.branchCode = text(r, branchCode);
        a.accountNumber = text(r, accountNumber);
        a.currency = text(r, currency);
        file.accounts.push_back(std::move(a));
        accountIndex.insert(key, file.accounts.size() - 1);
        return file.accounts.size() - 1;
    };

    for (const Record& rec : recordsOf(lines)) {
        const QString& r = rec.text;
        if (r.size() > recordLength) {
            throw StatementError(QStringLiteral("Ligne %1 : un enregistrement CFONB compte %2 caractères, "
                                                "au plus %3 sont permis : ce n'est pas un relevé CFONB 120.")
                                     .arg(rec.line)
                                     .arg(r.size())
                                     .arg(recordLength));
        }
        const QString code = field(r, recordCode).toString();
        if (code == QLatin1String("05")) {
            // A 05 may leave its account blank; when it names one, it must be that of the movement
            // before it, or the text would be added to another account's operation.
            if (!lastMovement || (!text(r, accountNumber).isEmpty() && accountKey(r) != lastMovementKey)) {
                file.unreadable.push_back({rec.line, QStringLiteral("complément (05) sans mouvement (04) avant lui")});
                continue;
            }
            const QString kind = text(r, extraKind);
            const QString extra = text(r, extraText);
            if (extra.isEmpty()) {
                continue;
            }
            Line& movement = file.accounts[lastMovement->first].lines[lastMovement->second];
            auto append = [](QString& to, const QString& what, QLatin1String glue) {
                to = to.isEmpty() ? what : to + glue + what;
            };
            // Repeated records add up: a label "VIR" followed by LIB records "LOYER" and "MARS"
            // becomes "VIR LOYER MARS". Kinds not named here go to the memo, separated by
            // semicolons.
            if (kind == QLatin1String("LIB")) {
                append(movement.label, extra, QLatin1String(" "));
            } else if (kind == QLatin1String("NPY") || kind == QLatin1String("NBE")) {
                // The payer's or the beneficiary's name: the other party of the movement.
                append(movement.counterparty, extra, QLatin1String(" "));
            } else {
                append(movement.memo, extra, QLatin1String(" ; "));
            }
            continue;
        }
        // Reset for each record other than a 05, before any check can skip it. The 05 records
        // after an unreadable 04 are then reported instead of being added to an earlier movement.
        lastMovement.reset();
        // The amount ends at column 104; the reference after it may be missing, since trailing
        // blanks were trimmed.
        if (r.size() < amount.column + amount.width - 1) {
            file.unreadable.push_back({rec.line, QStringLiteral("enregistrement trop court (%1 caractères)").arg(r.size())});
            continue;
        }
        const std::optional<double> value = signedAmount(field(r, amount), field(r, decimals).isEmpty()
                                                                                ? QChar()
                                                                                : field(r, decimals).front());
        const QDate when = sixDigitDate(field(r, date), true);
        if (code == QLatin1String("01") || code == QLatin1String("07")) {
            if (!value || !when.isValid()) {
                file.unreadable.push_back(
                    {rec.line, QStringLiteral("solde %1 illisible").arg(code == QLatin1String("01") ? "initial" : "final")});
                // An unreadable 07 still ends its statement; the movements read stay, without a
                // balance check.
                if (code == QLatin1String("07")) {
                    current.reset();
                }
                continue;
            }
            const std::size_t ai = accountOf(r);
            Account& a = file.accounts[ai];
            const Balance b{true, when, *value};
            if (code == QLatin1String("01")) {
                // Set by a readable 01 alone; the refusals of unknown records and of the whole
                // file depend on it.
                sawOpening = true;
                current = ai;
                // The account may already hold lines from an earlier statement; the check at the
                // 07 starts from this index so that they are not counted again.
                statementStart = a.lines.size();
                statementOpening = b;
                // Over several statements, the account keeps the first opening and the last
                // closing in file order.
                if (!a.opening.known) {
                    a.opening = b;
                }
            } else {
                // An empty optional equals no index, so a 07 with no open statement, or for
                // another account, sets the closing balance without a check.
                if (current == ai) {
                    checkBalances(file, statementOpening, b, a.lines, statementStart,
                                  QStringLiteral("%1, relevé du %2").arg(accountName(a), ::Format::date(when)));
                }
                a.closing = b;
                current.reset();
            }
            continue;
        }
        // Before the first opening balance, an unknown code means the file is of another kind and
        // is refused. Afterwards it costs that one record.
        if (code != QLatin1String("04")) {
            if (!sawOpening) {
                throw StatementError(QStringLiteral("Ligne %1 : enregistrement de type %2 inconnu : "
                                                    "ce n'est pas un relevé CFONB 120.")
                                         .arg(rec.line)
                                         .arg(quotedText(code)));
            }
            file.unreadable.push_back({rec.line, QStringLiteral("enregistrement de type %1 inconnu").arg(quotedText(code))});
            continue;
        }
        if (!value) {
            file.unreadable.push_back({rec.line, QStringLiteral("montant illisible %1").arg(quotedText(field(r, amount).toString()))});
            continue;
        }
        if (!when.isValid()) {
            file.unreadable.push_back({rec.line, QStringLiteral("date illisible %1").arg(quotedText(field(r, date).toString()))});
            continue;
        }
        const std::size_t ai = accountOf(r);
        if (current != ai) {
            // A movement outside its account's 01 ... 07: read, but no balance check covers it.
            current.reset();
        }
        Line line;
        line.sourceLine = rec.line;
        line.date = when;
        // The value date is not tested: a movement is kept even when this date cannot be read.
        line.valueDate = sixDigitDate(field(r, valueDate), true);
        line.amount = *value;
        line.label = text(r, label);
        const QString entry = text(r, entryNumber), ref = text(r, reference);
        // Entry number "0000012" and reference "ABC" give "0000012/ABC"; when one is empty, the
        // other stands alone without the slash.
        line.bankReference = entry.isEmpty() ? ref : ref.isEmpty() ? entry : entry + QLatin1Char('/') + ref;
        line.type = text(r, operationCode);
        file.accounts[ai].lines.push_back(std::move(line));
        // Taken after the push, so the index is that of the movement just added, which following
        // 05 records complete.
        lastMovement = std::make_pair(ai, file.accounts[ai].lines.size() - 1);
        lastMovementKey = accountKey(r);
    }
    // Reached when no 01 was readable; movements already read are dropped with the exception.
    if (!sawOpening) {
        throw StatementError(QStringLiteral("Ce fichier ne contient aucun solde initial (enregistrement 01) : "
                                            "ce n'est pas un relevé CFONB 120."));
    }
    return file;
}

} // namespace Statement
