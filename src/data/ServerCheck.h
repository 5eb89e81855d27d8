// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Database.h"

#include <QString>

// What "Tester la connexion" tells: a connection of its own to the server, closed at once, that reads
// and writes no table, so trying settings never prepares or changes a database.
struct ServerCheck {
    QString serverVersion; // "15.10 (Debian 15.10-0+deb12u1)"
    int schemaVersion = 0; // the version of the folders' tables there, 0 when the database has none yet
};

// Throws DbError (Io, the server's words in the detail, never the password) when it cannot connect.
ServerCheck checkServer(const ServerSettings& server, const QString& password = {});
