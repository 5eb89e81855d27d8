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
    // What openAll() does, with the connection on the server in place of the root's file.
    core->paths.createFolders();
    core->dbIni = DbIni::load(core->paths.dbIni());
    core->ini = CompteIni::load(core->paths.compteIni());
    core->db.setJournalKept(core->ini.JournalSteps);
    core->createModule1();
    core->db.openServer(server->settings());
    core->createModuleBank();
    core->createModuleObject();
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
