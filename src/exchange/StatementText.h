// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Statement.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// What the statement readers share: the checks a file passes before any of it is decoded, and the
// small pieces of bank formats (two-digit years, the balance check of an account).
namespace Statement {

// The lines of a statement file, decoded as the exchange files are (UTF-8 when valid, else
// Windows-1252). The bounds are checked on the bytes first, so that a 1 GB line or a binary file costs
// one scan and no decoded copy: throws StatementError naming the line.
QStringList textLines(const QByteArray& bytes);

// The head of a file as text, for the content tests: its first headBytes (the content tests may be
// handed a whole file) decoded the same way, byte-order mark left out. A last line cut by the limit
// is left out.
constexpr qsizetype headBytes = 64 * 1024;
QString headText(const QByteArray& head);

// A year written with two digits, as bank formats write them: 1970 to 2069.
int fullYear(int twoDigits);
// "DDMMYY" or "YYMMDD" (dayFirst false); invalid when it is not a calendar date.
QDate sixDigitDate(QStringView text, bool dayFirst);

// Adds a warning to the file when the account's opening balance and the lines between firstLine and
// the end of its lines do not reach the closing balance it states. where names the account and the
// statement in the message ("compte 0001234567A, relevé du 31/01/2024").
void checkBalances(File& file, const Balance& opening, const Balance& closing, const std::vector<Line>& lines,
                   std::size_t firstLine, const QString& where);

// "« text »", the way the messages quote what a file holds, cut to a readable length.
QString quotedText(const QString& text);

} // namespace Statement
