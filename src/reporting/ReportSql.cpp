// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/ReportSql.h"

namespace {

// Edits a report's SQL as a list of lines, without parsing it: a clause is known by the keyword
// its line starts with, whatever the case or indentation. buildReportSql() swaps or inserts whole
// lines, so a clause to be replaced has to sit on one line.
bool startsClause(const QString& line, const QString& keyword) {
    return line.trimmed().toUpper().startsWith(keyword);
}

// Index of the first line starting with one of the keywords, or -1.
qsizetype findLine(const QStringList& lines, std::initializer_list<const char*> keywords) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (const char* k : keywords) {
            if (startsClause(lines[i], QLatin1String(k))) {
                return i;
            }
        }
    }
    return -1;
}

void replaceLine(QStringList& lines, const char* keyword, const std::optional<QString>& clause) {
    if (!clause) {
        return;
    }
    const qsizetype i = findLine(lines, {keyword});
    // With no matching line the clause is left out; only WHERE and HAVING are inserted, by the
    // caller.
    if (i >= 0) {
        lines[i] = QLatin1String(keyword) + *clause;
    }
}

} // namespace

QString buildReportSql(const QStringList& fileLines, const ReportClauses& c) {
    QStringList lines = fileLines.mid(1);
    // Blank lines at the end would hide an ORDER BY line from the HAVING step, which looks at the
    // last line.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        lines.removeLast();
    }
    replaceLine(lines, "FROM ", c.from);
    replaceLine(lines, "ORDER BY ", c.orderBy);
    if (c.where) {
        if (findLine(lines, {"WHERE "}) >= 0) {
            replaceLine(lines, "WHERE ", c.where);
        } else {
            // With SELECT, FROM, GROUP BY, ORDER BY at 0 to 3, at is 2: WHERE lands just after
            // FROM.
            const qsizetype at = findLine(lines, {"GROUP BY ", "HAVING ", "ORDER BY "});
            lines.insert(at < 0 ? lines.size() : at, QStringLiteral("WHERE ") + *c.where);
        }
    }
    if (c.having) {
        if (findLine(lines, {"HAVING "}) >= 0) {
            replaceLine(lines, "HAVING ", c.having);
        } else if (!lines.isEmpty() && lines.last().toUpper().contains(QLatin1String("ORDER BY"))) {
            lines.insert(lines.size() - 1, QStringLiteral("HAVING ") + *c.having);
        } else {
            lines.append(QStringLiteral("HAVING ") + *c.having);
        }
    }
    return lines.join(QLatin1Char('\n'));
}
