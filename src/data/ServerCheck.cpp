// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/ServerCheck.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

// Opens a connection of its own with the given settings, reads the server's version and, when the
// schema table is there, the highest version it holds. A failed connection is only noted inside
// the inner block and thrown once the connection has been removed. A failed query throws nothing:
// its field keeps its default, and the server still counts as reached.
ServerCheck checkServer(const ServerSettings& server, const QString& password) {
    // The same checks as the program's own opening, so a setting this accepts opens at the next start.
    if (server.host.isEmpty()) {
        throw DbError(QStringLiteral("Indiquez le serveur (son nom ou son adresse)."));
    }
    server.check();
    // A fresh name for each call: addDatabase replaces a connection that already bears the name it
    // is given.
    const QString name = QStringLiteral("cartovanel_check_") + QUuid::createUuid().toString(QUuid::Id128);
    ServerCheck out;
    QString failure, detail;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isValid()) {
            failure = QStringLiteral("Le pilote PostgreSQL de Qt (QPSQL) est introuvable : installez le paquet "
                                     "libqt6sql6-psql.");
        } else {
            server.applyTo(db, password);
            if (!db.open()) {
                const QSqlError e = db.lastError();
                failure = QStringLiteral("La connexion au serveur PostgreSQL %1 a échoué.").arg(server.describe());
                detail = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
            } else {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (q.exec(QStringLiteral("SELECT current_setting('server_version')")) && q.next()) {
                    out.serverVersion = q.value(0).toString();
                }
                q.finish();
                // to_regclass gives null for a missing table, where reading the table directly
                // would be an error; schemaVersion then stays 0.
                if (q.exec(QStringLiteral("SELECT to_regclass('cartovanel_schema')::text")) && q.next() &&
                    !q.value(0).isNull()) {
                    q.finish();
                    if (q.exec(QStringLiteral("SELECT max(Version) FROM CARTOVANEL_SCHEMA")) && q.next()) {
                        out.schemaVersion = q.value(0).toInt();
                    }
                }
                q.finish();
                db.close();
            }
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection being removed: the block above
    // has just destroyed both.
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty()) {
        throw DbError(failure, DbError::Cause::Io, detail);
    }
    return out;
}
