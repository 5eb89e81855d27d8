// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestServer.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <stdexcept>

namespace {

ServerSettings clusterSettings(const QString& database) {
    ServerSettings s;
    s.host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    s.port = qEnvironmentVariableIntValue("PGPORT") > 0 ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    s.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    s.database = database;
    return s;
}

void adminExec(const QString& connection, const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(sql)) {
        throw std::runtime_error(q.lastError().text().toStdString());
    }
}

} // namespace

TestServer::TestServer() {
    if (qEnvironmentVariable("CARTOVANEL_TEST_SERVER") != QLatin1String("1")) {
        return;
    }
    const QString name = QStringLiteral("cv_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    adminConnection_ = QStringLiteral("testserver_admin_") + name;
    const ServerSettings admin = clusterSettings(qEnvironmentVariable("PGDATABASE", QStringLiteral("postgres")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), adminConnection_);
        db.setHostName(admin.host);
        db.setPort(admin.port);
        db.setDatabaseName(admin.database);
        db.setUserName(admin.user);
        if (!db.open()) {
            throw std::runtime_error("test cluster: " + db.lastError().text().toStdString());
        }
    }
    // The name is made here, of letters and digits only.
    adminExec(adminConnection_, QStringLiteral("CREATE DATABASE %1").arg(name));
    settings_ = clusterSettings(name);
}

TestServer::~TestServer() {
    if (adminConnection_.isEmpty()) {
        return;
    }
    if (settings_) {
        try {
            adminExec(adminConnection_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings_->database));
        } catch (const std::exception& e) {
            qWarning("test cluster: %s", e.what());
        }
    }
    {
        QSqlDatabase db = QSqlDatabase::database(adminConnection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(adminConnection_);
}

ServerSettings TestServer::with(const QString& database, const QString& user) const {
    ServerSettings s = settings();
    s.database = database;
    s.user = user;
    return s;
}
