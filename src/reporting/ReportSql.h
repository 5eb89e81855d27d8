// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The clauses a report command puts into its report's SQL, each without its keyword. Values in them
// are named parameters (":account"), bound when the statement runs.
struct ReportClauses {
    std::optional<QString> from, where, having, orderBy;
};

// The statement of a report file: its first line is dropped; each given clause replaces the whole line
// that starts with its keyword ("FROM ", "WHERE ", "HAVING ", "ORDER BY "). A HAVING clause the file
// lacks goes in as a new line before the last line when that line holds "ORDER BY", else at the end.
// A WHERE clause the file lacks goes before its first GROUP BY, HAVING or ORDER BY line (else at the
// end), so that the condition the command asks for is never dropped.
QString buildReportSql(const QStringList& fileLines, const ReportClauses& clauses);
