// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>

#include <functional>

// Copies every table of one database into another of either kind (a SQLite file onto a PostgreSQL
// server, or back), keys and all, in one transaction of the target, then compares the two: the count
// of every table, the sums of the amounts, and every row value by value. The target must be empty
// unless replace is asked, which first empties it.
namespace Migration {

struct Result {
    qint64 rows = 0;       // rows copied, all tables together
    int tables = 0;
    QStringList counts;    // "BANKOPERATION : 1 234 lignes", one per table that has rows
};

// Told after each table (done, total tables); returning false stops the copy, nothing written.
using Progress = std::function<bool(int done, int total)>;

// Throws DbError (French) when the target holds rows and replace is false, when a comparison fails
// (the target's transaction is then rolled back), or on any database failure.
Result copy(Database& from, Database& to, bool replace, const Progress& progress = {});

// A server given as postgresql://USER@HOST[:PORT]/DATABASE[?sslmode=MODE]. A password in it is refused:
// it belongs in ~/.pgpass. Throws DbError with a French text on anything else.
ServerSettings parseServerUrl(const QString& url);
bool isServerUrl(const QString& text);

} // namespace Migration
