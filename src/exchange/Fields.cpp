// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Fields.h"

namespace Fields {

namespace {

// Where the quoted field opening at pos (on a double quote) ends: the index just after its closing
// quote, or -1 when it does not close on the line. value (when given) receives its text.
qsizetype closeQuote(const QString& line, qsizetype pos, QString* value) {
    const qsizetype n = line.size();
    qsizetype i = pos + 1;
    while (i < n) {
        const qsizetype q = line.indexOf(QLatin1Char('"'), i);
        if (q < 0) {
            return -1;
        }
        if (value) {
            value->append(QStringView(line).mid(i, q - i));
        }
        if (q + 1 < n && line[q + 1] == QLatin1Char('"')) {
            if (value) {
                value->append(QLatin1Char('"'));
            }
            i = q + 2;
            continue;
        }
        return q + 1;
    }
    return -1;
}

// Walks the fields of a line; for each calls f(value, quoted). Returns false when the line ends inside
// a quote that is still open (the field is then given as a plain one).
template <class F> bool walk(const QString& line, const QString& sep, bool wantValues, F&& f) {
    const qsizetype n = line.size();
    if (sep.isEmpty() || n == 0) {
        const bool open = n > 0 && line[0] == QLatin1Char('"') && closeQuote(line, 0, nullptr) < 0;
        f(line, false);
        return !open;
    }
    bool closedAll = true;
    qsizetype pos = 0;
    while (true) {
        if (line[pos] == QLatin1Char('"')) {
            QString value;
            const qsizetype end = closeQuote(line, pos, wantValues ? &value : nullptr);
            if (end >= 0) {
                // Anything between the closing quote and the separator belongs to the value.
                const qsizetype next = line.indexOf(sep, end);
                if (wantValues) {
                    value.append(QStringView(line).mid(end, next < 0 ? n - end : next - end));
                }
                f(value, true);
                if (next < 0) {
                    return closedAll;
                }
                pos = next + sep.size();
                if (pos >= n) {
                    return closedAll;
                }
                continue;
            }
            closedAll = false;
        }
        const qsizetype next = line.indexOf(sep, pos);
        if (next < 0) {
            f(wantValues ? line.mid(pos) : QString(), false);
            return closedAll;
        }
        f(wantValues ? line.mid(pos, next - pos) : QString(), false);
        pos = next + sep.size();
        if (pos >= n) {
            return closedAll;
        }
    }
}

} // namespace

const QStringList& separatorChoices() {
    static const QStringList choices = {QStringLiteral("Tabulation"), QStringLiteral("Point-virgule"),
                                        QStringLiteral("Virgule"), QStringLiteral("Espace"),
                                        QStringLiteral("Autre caractère")};
    return choices;
}

std::optional<QString> separatorFor(const QString& choice, const QString& other) {
    if (choice == QLatin1String("Tabulation")) {
        return QStringLiteral("\t");
    }
    // "Point virgule" is how the choice was spelt before: a text typed so still chooses it.
    if (choice == QLatin1String("Point-virgule") || choice == QLatin1String("Point virgule")) {
        return QStringLiteral(";");
    }
    if (choice == QLatin1String("Virgule")) {
        return QStringLiteral(",");
    }
    if (choice == QLatin1String("Espace")) {
        return QStringLiteral(" ");
    }
    if (choice == QStringLiteral("Autre caractère")) {
        return other.left(10);
    }
    return std::nullopt;
}

QStringList split(const QString& line, const QString& separator, std::vector<bool>* quoted) {
    QStringList fields;
    if (quoted) {
        quoted->clear();
    }
    walk(line, separator, true, [&](const QString& v, bool q) {
        fields.append(v);
        if (quoted) {
            quoted->push_back(q);
        }
    });
    return fields;
}

int countSeparators(const QString& line, const QString& separator) {
    if (separator.isEmpty()) {
        return 0;
    }
    int count = 0;
    const qsizetype n = line.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype from = pos;
        if (line[pos] == QLatin1Char('"')) {
            const qsizetype end = closeQuote(line, pos, nullptr);
            if (end >= 0) {
                from = end;
            }
        }
        const qsizetype next = line.indexOf(separator, from);
        if (next < 0) {
            break;
        }
        ++count;
        pos = next + separator.size();
    }
    return count;
}

bool endsInsideQuotes(const QString& line, const QString& separator) {
    return !walk(line, separator, false, [](const QString&, bool) {});
}

QString quote(const QString& value, const QString& separator) {
    QString out;
    appendQuoted(out, value, separator);
    return out;
}

void appendQuoted(QString& out, const QString& value, const QString& separator) {
    bool needs = false;
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            needs = true;
            break;
        }
    }
    if (!needs && !separator.isEmpty() && value.contains(separator)) {
        needs = true;
    }
    // A separator of several characters can also begin inside the value's end: "a|" before "||" reads
    // "a" and "|...".
    if (!needs && separator.size() > 1) {
        const QString tail = value.right(separator.size() - 1);
        needs = (tail + separator).indexOf(separator) < tail.size();
    }
    if (!needs) {
        out.append(value);
        return;
    }
    out.append(QLatin1Char('"'));
    for (const QChar c : value) {
        if (c == QLatin1Char('"')) {
            out.append(QLatin1Char('"'));
        }
        out.append(c);
    }
    out.append(QLatin1Char('"'));
}

QStringList rejoinBrokenLines(const QStringList& lines, const QString& separator) {
    if (lines.isEmpty() || separator.isEmpty()) {
        return lines;
    }
    const int n = countSeparators(lines.first(), separator);

    // A quoted value holding line breaks: the physical lines it spans make one line again.
    constexpr int maxSpan = 50;
    QStringList joined;
    joined.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!endsInsideQuotes(lines[i], separator)) {
            joined.append(lines[i]);
            continue;
        }
        QString merged = lines[i];
        qsizetype j = i + 1;
        bool closed = false;
        for (; j < lines.size() && j - i <= maxSpan; ++j) {
            merged += QLatin1Char('\n') + lines[j];
            if (!endsInsideQuotes(merged, separator)) {
                closed = true;
                break;
            }
        }
        if (closed && (n == 0 || countSeparators(merged, separator) <= n)) {
            joined.append(merged);
            i = j;
        } else {
            joined.append(lines[i]);
        }
    }

    if (n <= 0) {
        return joined;
    }
    QStringList out;
    out.reserve(joined.size());
    for (qsizetype i = 0; i < joined.size(); ++i) {
        QString line = joined[i];
        const int here = countSeparators(line, separator);
        if (here < n && i + 1 < joined.size() && here + countSeparators(joined[i + 1], separator) == n) {
            line += joined[i + 1];
            ++i;
        }
        out.append(line);
    }
    return out;
}

} // namespace Fields
