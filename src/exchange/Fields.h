// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Lines of delimited text and the fields they hold. The simple form has no quoting: a field runs up to
// the next separator. A field that begins with a double quote and whose quote closes on the line is
// read the RFC 4180 way (a doubled quote inside stands for one, separators and line breaks inside
// belong to the value); a field whose quote never closes is a plain field.
namespace Fields {

// A header with more fields than this is no file of operations (and no grid could show it).
constexpr int maxFields = 1000;

// The separator names of the separator pick list, in their order.
const QStringList& separatorChoices();
// The separator of a choice ("Tabulation", "Point-virgule", "Virgule", "Espace"; "Autre caractère"
// gives other, cut to 10 characters); nullopt for any other text.
std::optional<QString> separatorFor(const QString& choice, const QString& other);

// The fields of one line: up to each separator; the remainder after the last separator is the last
// field unless it is empty. An empty line is one empty field; a line without separator one field.
// *quoted (when given) tells for each field whether it was read between quotes.
QStringList split(const QString& line, const QString& separator, std::vector<bool>* quoted = nullptr);
// The number of separators of a line, those inside quoted fields not counted.
int countSeparators(const QString& line, const QString& separator);
// True when the line ends inside a quoted field that has not closed yet.
bool endsInsideQuotes(const QString& line, const QString& separator);

// A value as written into a line: between double quotes (inner quotes doubled) when it holds the
// separator, a double quote or a line break; else as it stands.
QString quote(const QString& value, const QString& separator);
// Appends quote(value) to out without building a temporary when nothing needs quoting.
void appendQuoted(QString& out, const QString& value, const QString& separator);

// Rejoins lines that a line break inside a value has cut: first a quoted value that goes on over the
// next lines (joined with a line feed, kept only when its quote closes within a few lines and the
// result has no more separators than the header); then the lines of the simple form: when a line has
// fewer separators than the header's n, is not the last one, and its separators and those of the next
// line make exactly n, the next line is appended to it.
QStringList rejoinBrokenLines(const QStringList& lines, const QString& separator);

} // namespace Fields
