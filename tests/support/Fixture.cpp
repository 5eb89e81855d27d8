// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/Fixture.h"

bool Fixture::onServer() {
    static const bool server = qEnvironmentVariable("CARTOVANEL_TEST_BACKEND") == QLatin1String("server");
    return server;
}

Fixture::Fixture() {
    qputenv("CARTOVANEL_HOME", dir.path().toUtf8());
    auto fixed = std::make_unique<FixedClock>(QDateTime::currentDateTime());
    clock = fixed.get();
    core = std::make_unique<Core>(AppPaths::at(dir.path()), std::move(fixed));
    if (!onServer()) {
        core->openAll();
        return;
    }
    server = std::make_unique<TestServer>();
    if (!server->available()) {
        qFatal("CARTOVANEL_TEST_BACKEND=server needs the test cluster: run ./test.sh");
    }
    // The root's db.ini names the server, so that what opens the root again (the core, compte-cli, the
    // program) finds the same database there.
    const ServerSettings& at = server->settings();
    DbIni ini;
    ini.DataBaseProvider = QStringLiteral("PostgreSQL");
    ini.Host = at.host;
    ini.Port = at.port;
    ini.Database = at.database;
    ini.User = at.user;
    ini.SslMode = at.sslMode;
    core->paths.createFolders();
    if (!ini.save(core->paths.dbIni())) {
        qFatal("cannot write the fixture's db.ini");
    }
    core->openAll();
}

Fixture::~Fixture() {
    core.reset();
    server.reset();
}

qint64 Fixture::addFolder(const QString& name, bool makeCurrent, const QString& password) {
    ProfileRow p;
    p.LoginName = name;
    p.LoginPassword = password;
    const qint64 id = core->dm1->insertProfile(p);
    if (makeCurrent) {
        core->session.setFolder(id, name);
    }
    return id;
}

qint64 Fixture::count(const QString& table, const QString& where, const QVariantList& binds) const {
    return core->db.scalar(QStringLiteral("SELECT count(*) FROM ") + table +
                               (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                           binds);
}
