// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// How texts compare when the user looks for them or sorts by them: case and accents aside, so that
// "ecole", "École" and "ÉCOLE" all find "école" and sort beside it.
namespace TextFold {

// The text without its accents (a letter's combining marks dropped after canonical decomposition),
// case-folded: "Élève" gives "eleve", "ŒUVRE" gives "œuvre".
QString fold(const QString& text);
// fold() on UTF-8 bytes, to UTF-8 bytes; plain ASCII takes a fast path that only lowers A-Z.
QByteArray foldUtf8(const char* text, qsizetype size);

// Whether fold(text) matches a folded pattern in which "%" stands for any run of characters (and is
// the only wildcard); a pattern without "%" asks for the whole folded text. Texts of ASCII and two-byte
// UTF-8 letters are folded into a reusable buffer, nothing allocated per call: this is what the filter
// and the search run on every row of an account.
bool foldedMatch(const char* text, qsizetype size, const QByteArray& foldedPattern);

// French order for lists, reports and pickers: "Électricité" before "Mutuelle", case aside at first,
// numbers by their value ("Facture 2" before "Facture 10"); texts that still tie are ordered by their
// code points, so the order never depends on where the rows came from. -1, 0 or 1.
int frenchCompare(const QString& a, const QString& b);

// The name of the same order on the connection: "ORDER BY Title COLLATE FRENCH".
inline constexpr const char* frenchCollation = "FRENCH";

// Puts the SQL functions fold(text) and foldmatch(text, folded pattern) (foldedMatch, 1 or 0, NULL for
// a NULL text) and the collation FRENCH (frenchCompare) on the connection: both
// deterministic, safe to call from anywhere (they read nothing but their arguments). False when SQLite
// refused one of them.
bool registerOn(sqlite3* db);

} // namespace TextFold
