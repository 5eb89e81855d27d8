// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The two kinds of database the program keeps its folders in: a SQLite file (the default, needing
// nothing) or a PostgreSQL server shared by several computers. Shared SQL is written so that both read
// it; what differs (DDL types, the schema version's place, the raw fast paths) asks the dialect.
enum class SqlDialect { SQLite, PostgreSQL };
