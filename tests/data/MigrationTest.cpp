// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Migration.h"
#include "data/Schema.h"
#include "folders/Demonstration.h"
#include "support/Fixture.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Every table's rows as text, in key order, flags as 0/1 and dates as ISO text whatever the kind of
// database: what must come out of a copy unchanged.
QStringList contents(Database& db) {
    QStringList out;
    for (const Schema::Table& t : Schema::tables()) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(t.name)));
        while (q.next()) {
            QStringList row{QLatin1String(t.name)};
            for (int i = 0; i < int(t.columns.size()); ++i) {
                const QVariant v = q.value(i);
                const Schema::ColType type = t.columns[size_t(i)].type;
                row << (v.isNull() || (type == Schema::ColType::Date && v.toString().isEmpty()) ? QStringLiteral("NULL")
                        : type == Schema::ColType::Bool   ? QString::number(v.toBool() ? 1 : 0)
                        : type == Schema::ColType::Date   ? v.toString().left(10)
                        : type == Schema::ColType::Blob   ? QString::fromLatin1(v.toByteArray().toHex())
                        : type == Schema::ColType::Real   ? QString::number(v.toDouble(), 'g', 17)
                                                          : v.toString());
            }
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace

class MigrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The demonstration folder (accounts, operations, categories, standing orders, budget, pictures)
    // goes to a server and back to a new file: both copies hold what the original holds, and the
    // server numbers new rows after the copied keys.
    void fileToServerAndBack() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        Fixture f;
        Demonstration::openOrCreate(f.dm1(), f.bank());
        const QStringList original = contents(f.db());
        QVERIFY(original.size() > 50);

        Database onServer(QStringLiteral("migration_server"));
        onServer.openServer(server.settings());
        const Migration::Result r = Migration::copy(f.db(), onServer, false);
        QCOMPARE(r.rows, qint64(original.size()));
        QCOMPARE(contents(onServer), original);
        const qint64 last = f.db().scalar("SELECT max(Id) FROM BANKOPERATION");
        QVERIFY(onServer.insert("INSERT INTO BANKOPERATION (Id_File, Id_Bank) VALUES (?, ?)", {1, 1}) > last);
        onServer.execute("DELETE FROM BANKOPERATION WHERE Id > ?", {last});

        Database back(QStringLiteral("migration_back"));
        back.open(f.dir.filePath(QStringLiteral("retour.db")));
        Migration::copy(onServer, back, false);
        QCOMPARE(contents(back), original);
    }

    // A target that holds rows is refused with nothing written, unless replace empties it first.
    void nonEmptyTargetRefusedUnlessReplaced() {
        Fixture f;
        Demonstration::openOrCreate(f.dm1(), f.bank());
        Database target(QStringLiteral("migration_target"));
        target.open(f.dir.filePath(QStringLiteral("cible.db")));
        target.execute("INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title) VALUES (?, ?, ?)", {7, 7, QStringLiteral("déjà là")});
        try {
            Migration::copy(f.db(), target, false);
            QFAIL("a non-empty target was written");
        } catch (const DbError& e) {
            QVERIFY(e.text().contains(QStringLiteral("contient déjà des données")));
        }
        QCOMPARE(target.scalar("SELECT count(*) FROM BANKOPERATION"), 1);
        Migration::copy(f.db(), target, true);
        QCOMPARE(contents(target), contents(f.db()));
    }

    void serverUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // describe(), or the start of the refusal
        QTest::newRow("plain") << "postgresql://marie@nas.maison/comptes" << "marie@nas.maison:5432/comptes";
        QTest::newRow("port and ssl") << "postgres://paul@10.0.0.2:5433/foyer?sslmode=verify-full"
                                      << "paul@10.0.0.2:5433/foyer";
        QTest::newRow("socket") << "postgresql://marie@localhost/comptes?host=%2Fvar%2Frun%2Fpostgresql"
                                << "marie@/var/run/postgresql:5432/comptes";
        QTest::newRow("password") << "postgresql://marie:secret@nas/comptes" << "Un mot de passe ne se met pas";
        QTest::newRow("no database") << "postgresql://marie@nas/" << "L'adresse de serveur";
        QTest::newRow("no user") << "postgresql://nas/comptes" << "L'adresse de serveur";
    }
    void serverUrls() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        try {
            QCOMPARE(Migration::parseServerUrl(url).describe(), expected);
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(expected), qPrintable(e.text()));
            QVERIFY(!e.text().contains(QLatin1String("secret")));
        }
    }
};

CARTOVANEL_TEST(MigrationTest)
#include "MigrationTest.moc"
