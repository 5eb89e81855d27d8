// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/XmlBounds.h"

#include "exchange/Statement.h"

#include <algorithm>

namespace XmlBounds {

namespace {

// Walks the raw bytes of an XML statement once, from left to right, and throws at the first markup
// that breaks a bound. The outer loop counts lines and looks for '<'; comments and CDATA are
// jumped over, and for other tags the inner loop runs to the closing '>' while counting attributes
// and bytes, after which the nesting depth is adjusted. Refusals go through refuse, which never
// returns, so the code after a call may rely on the bound being kept.
[[noreturn]] void refuse(const QString& kind, qint64 line, const QString& what) {
    throw Statement::StatementError(
        QStringLiteral("Le fichier %1 est refusé à la ligne %2 : %3. Rien n'a été importé.").arg(kind).arg(line).arg(what));
}

} // namespace

void check(const QByteArray& bytes, const QString& kind) {
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qint64 line = 1;
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '\n') {
            ++line;
            continue;
        }
        if (c != '<') {
            continue;
        }
        // line moves on while a tag spread over several lines is read, so the line where it opens
        // is kept for the message.
        const qint64 tagLine = line;
        if (i + 1 < n && p[i + 1] == '!') {
            // Comments and CDATA are skipped whole; a document type (where entities are declared) is
            // refused: a bank's statement never needs one.
            if (n - i >= 4 && p[i + 2] == '-' && p[i + 3] == '-') {
                const qsizetype end = bytes.indexOf("-->", i + 4);
                if (end < 0) {
                    refuse(kind, tagLine, QStringLiteral("commentaire non fermé"));
                }
                // The jump bypasses the outer loop's count, so the newlines inside the comment are
                // added here. For "<!--a-->" at 0, end is 5 and i becomes 7, the '>'; the loop's
                // ++i then steps past it.
                line += std::count(p + i, p + end, '\n');
                i = end + 2;
                continue;
            }
            if (bytes.mid(i, 9) == "<![CDATA[") {
                const qsizetype end = bytes.indexOf("]]>", i + 9);
                if (end < 0) {
                    refuse(kind, tagLine, QStringLiteral("section CDATA non fermée"));
                }
                line += std::count(p + i, p + end, '\n');
                i = end + 2;
                continue;
            }
            refuse(kind, tagLine, QStringLiteral("déclaration de type de document ou d'entité (refusée)"));
        }
        const bool closing = i + 1 < n && p[i + 1] == '/';
        const bool instruction = i + 1 < n && p[i + 1] == '?';
        int attributes = 0;
        char quote = 0;
        qsizetype j = i + 1;
        for (; j < n; ++j) {
            const char d = p[j];
            if (d == '\n') {
                ++line;
            }
            // Inside quotes, '>' and '=' belong to the value: a="x>y=1" is one attribute and does
            // not end the tag.
            if (quote) {
                if (d == quote) {
                    quote = 0;
                }
            } else if (d == '"' || d == '\'') {
                quote = d;
            } else if (d == '=') {
                if (++attributes > maxAttributes) {
                    refuse(kind, tagLine, QStringLiteral("un élément porte plus de %1 attributs").arg(maxAttributes));
                }
            } else if (d == '>') {
                break;
            }
            if (j - i > maxTagLength) {
                refuse(kind, tagLine, QStringLiteral("une balise dépasse %1 octets").arg(maxTagLength));
            }
        }
        if (j >= n) {
            break; // an unclosed last tag: the reader itself says the document ends too early
        }
        if (!instruction) {
            if (closing) {
                // Held at zero, since surplus closing tags would otherwise give a negative depth
                // and let later elements nest beyond maxDepth.
                depth = std::max(0, depth - 1);
            } else if (p[j - 1] != '/') {
                if (++depth > maxDepth) {
                    refuse(kind, tagLine, QStringLiteral("les éléments s'imbriquent à plus de %1 niveaux").arg(maxDepth));
                }
            }
        }
        i = j;
    }
}

} // namespace XmlBounds
