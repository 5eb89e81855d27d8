// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "legacyimport/CommandLine.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// LegacyImport where db.ini names a shared server: it opens the server, with no lock to wait for (a
// server takes several writers) and no database file made.
class LegacyImportServerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importsOntoServer() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        DbIni d;
        d.DataBaseProvider = QStringLiteral("PostgreSQL");
        d.Host = server.settings().host;
        d.Port = server.settings().port;
        d.User = server.settings().user;
        d.Database = server.settings().database;
        QVERIFY(d.save(paths.dbIni()));
        // Opened the way the import opens it, beside whatever else writes the server.
        Core core(paths);
        legacy::openForImport(core);
        QCOMPARE(core.db.dialect(), SqlDialect::PostgreSQL);
        QVERIFY(core.dm1->profiles().empty());
        ProfileRow p;
        p.LoginName = QStringLiteral("Reprise");
        core.dm1->insertProfile(p);
        QVERIFY(!QFile::exists(paths.root + "Data/Access/BANK.db"));
        QVERIFY(!QFile::exists(paths.root + "Data/Access/BANK.db.lock"));
        Database check(QStringLiteral("legacy_check"));
        check.openServer(server.settings());
        QCOMPARE(check.scalar(QStringLiteral("SELECT count(*) FROM PROFILES")), 1);
    }
};

CARTOVANEL_TEST(LegacyImportServerTest)
#include "LegacyImportServerTest.moc"
