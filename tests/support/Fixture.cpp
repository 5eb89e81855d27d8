// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/Fixture.h"

Fixture::Fixture() {
    qputenv("CARTOVANEL_HOME", dir.path().toUtf8());
    auto fixed = std::make_unique<FixedClock>(QDateTime::currentDateTime());
    clock = fixed.get();
    core = std::make_unique<Core>(AppPaths::at(dir.path()), std::move(fixed));
    core->openAll();
}

Fixture::~Fixture() = default;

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
