// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Database.h"

#include <QString>

#include <optional>

// A database of its own on the throwaway PostgreSQL cluster that ./test.sh starts for the run
// (scripts/with-test-server, which gives its address in the PG* variables): created empty, dropped at
// the end.
class TestServer {
public:
    // Creates the database; without a test cluster (CARTOVANEL_TEST_SERVER unset: ctest run by hand)
    // available() is false and the caller skips, naming ./test.sh.
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool available() const { return settings_.has_value(); }
    // Where the database is; the cluster trusts its own socket, so no password is needed.
    const ServerSettings& settings() const { return *settings_; }
    // The cluster's own address and user, with another database name (for a refused connection).
    ServerSettings with(const QString& database, const QString& user) const;

    static constexpr const char* skipReason = "pas de serveur PostgreSQL de test : lancer ./test.sh";

private:
    std::optional<ServerSettings> settings_;
    QString adminConnection_;
};
