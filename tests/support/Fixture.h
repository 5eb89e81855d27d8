// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/Core.h"
#include "support/TestServer.h"

#include <QTemporaryDir>

#include <memory>

// A fresh data root with its database opened and the three data modules created. With
// CARTOVANEL_TEST_BACKEND=server (./test.sh's second run of the core's tests) the database is a fresh
// one on the test cluster instead of the root's file, with the same schema and seed rows, so that the
// same cases run on both backends.
struct Fixture {
    Fixture();
    ~Fixture();

    // Whether this run puts the fixture's database on the test cluster.
    static bool onServer();

    QTemporaryDir dir;
    // The fixture's database on the test cluster (server run only): dropped after the core has gone.
    std::unique_ptr<TestServer> server;
    std::unique_ptr<Core> core;
    // The core's clock: it reads the time the fixture was made until a test sets it.
    FixedClock* clock = nullptr;

    QString root() const { return core->paths.root; }
    TDataModule1& dm1() const { return *core->dm1; }
    TDataModuleBank& bank() const { return *core->bank; }
    TDataModuleObject& obj() const { return *core->obj; }
    Database& db() const { return core->db; }
    Session& session() const { return core->session; }

    // A folder row and, optionally, made current.
    qint64 addFolder(const QString& name, bool makeCurrent = true, const QString& password = {});
    // Counts rows of a table (with an optional condition and binds).
    qint64 count(const QString& table, const QString& where = {}, const QVariantList& binds = {}) const;
};

// A case about the database file itself (its pragmas, journal, lock, path, copies of the file) has
// nothing to check on a server, and a few cases still lean on what only a file does: the server run
// skips them with the reason.
#define SQLITE_ONLY(reason)                                                                              \
    do {                                                                                                 \
        if (Fixture::onServer()) {                                                                       \
            QSKIP("SQLite seulement : " reason);                                                         \
        }                                                                                                \
    } while (false)
