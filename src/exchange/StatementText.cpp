// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/StatementText.h"

#include "data/Format.h"
#include "data/Money.h"
#include "exchange/TextCodec.h"

#include <algorithm>
#include <cstring>

namespace Statement {

namespace {

// A million operations take a few million lines in any of these formats; a file of more lines is no
// statement, and its lines alone would take gigabytes once split.
constexpr int maxLines = 20'000'000;

} // namespace

// Checks size, line length and line count on the raw bytes, then leaves the binary check, the
// decoding and the exact length check to TextCodec::linesOf.
QStringList textLines(const QByteArray& bytes) {
    if (bytes.size() > TextCodec::maxFileBytes) {
        throw StatementError(QStringLiteral("Ce fichier est trop volumineux (%1 Mo) pour un relevé bancaire.")
                                 .arg(bytes.size() / (1024 * 1024)));
    }
    // The longest line is found on the bytes: a line of UTF-8 text is never shorter in bytes than in
    // characters, so a line within the bound here is within it once decoded.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // In UTF-16 a byte equal to CR or LF can be half of another character, so line ends cannot be
    // found byte by byte. linesOf checks the length of those lines after decoding.
    if (!utf16) {
        const char* p = bytes.constData();
        const char* end = p + bytes.size();
        int line = 1;
        while (p < end) {
            const char* stop = p;
            while (stop < end && *stop != '\n' && *stop != '\r') {
                ++stop;
            }
            // Four bytes per character, 262144 in all, let a line of permitted length pass
            // whatever its encoding. A line of 100000 ASCII characters passes too, and linesOf
            // then refuses it on its decoded length.
            if (stop - p > qsizetype(TextCodec::maxLineLength) * 4) {
                throw StatementError(QStringLiteral("La ligne %1 du fichier compte plus de %2 caractères : "
                                                    "ce n'est pas un relevé bancaire.")
                                         .arg(line)
                                         .arg(TextCodec::maxLineLength));
            }
            // CR LF counts as one line end, as in splitLines, so the number in the message is the
            // one a reader sees.
            if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n') {
                ++stop;
            }
            p = stop + 1;
            if (++line > maxLines) {
                throw StatementError(QStringLiteral("Ce fichier compte plus de %1 lignes : ce n'est pas un relevé "
                                                    "bancaire.")
                                         .arg(maxLines));
            }
        }
    }
    try {
        return TextCodec::linesOf(bytes);
    } catch (const TextCodec::FileRefused& e) {
        // Callers have one exception type to catch; the text and detail of the refusal are kept.
        throw StatementError(e.text(), e.detail());
    }
}

QString headText(const QByteArray& head) {
    QByteArray cut = head.left(headBytes);
    // Cutting after a line end also avoids splitting a UTF-8 sequence at the limit, which would
    // make decode() read the entire head as Windows-1252. A block without a line end is kept
    // whole.
    if (head.size() > headBytes) {
        const qsizetype end = std::max(cut.lastIndexOf('\n'), cut.lastIndexOf('\r'));
        if (end > 0) {
            cut.truncate(end + 1);
        }
    }
    QString text = TextCodec::decode(cut);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

// 69 gives 2069 and 70 gives 1970. The argument is not checked: it must be 0 to 99.
int fullYear(int twoDigits) { return twoDigits < 70 ? 2000 + twoDigits : 1900 + twoDigits; }

QDate sixDigitDate(QStringView text, bool dayFirst) {
    if (text.size() != 6) {
        return {};
    }
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > 0x7F) {
            return {};
        }
    }
    const int a = text.mid(0, 2).toInt(), b = text.mid(2, 2).toInt(), c = text.mid(4, 2).toInt();
    // "310124" with dayFirst and "240131" without both give 31 January 2024. QDate does the
    // calendar check, so "310224" comes back invalid.
    return dayFirst ? QDate(fullYear(c), b, a) : QDate(fullYear(a), b, c);
}

void checkBalances(File& file, const Balance& opening, const Balance& closing, const std::vector<Line>& lines,
                   std::size_t firstLine, const QString& where) {
    if (!opening.known || !closing.known) {
        return;
    }
    MoneySum moves;
    // The sum runs to the end of lines, so an account holding several statements must be checked
    // after one statement's lines are added and before the next one's.
    for (std::size_t i = firstLine; i < lines.size(); ++i) {
        moves += lines[i].amount;
    }
    // Whole cents compare exactly, where sums of doubles could differ by a rounding error: 100.10
    // with moves of -20.05 and 5.00 reaches 8505, which matches 85.05.
    const qint64 reached = toCents(opening.amount) + moves.cents();
    if (reached != toCents(closing.amount)) {
        file.warnings << QStringLiteral("%1 : le solde de départ (%2) et les mouvements (%3) font %4, "
                                        "le relevé indique un solde final de %5.")
                             .arg(where, ::Format::amount(opening.amount), ::Format::amount(fromCents(moves.cents())),
                                  ::Format::amount(fromCents(reached)), ::Format::amount(closing.amount));
    }
}

QString quotedText(const QString& text) {
    constexpr int shown = 40;
    const QString cut = text.size() > shown ? text.left(shown) + QChar(0x2026) : text;
    return QStringLiteral("« %1 »").arg(cut);
}

} // namespace Statement
