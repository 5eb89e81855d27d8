// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "backup/BackupSupport.h"
#include "data/Backup.h"
#include "data/Schema.h"
#include "support/TestMain.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>
#include <QUuid>

using namespace backuptest;

namespace {

const QDateTime kUpgradeTime(QDate(2027, 1, 3), QTime(8, 15, 30));

// The schema version and every row of every table of a file, read through a connection of its own.
QStringList contentOf(const QString& path) {
    QStringList out;
    const QString name =
        QStringLiteral("upgrade-content-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!c.open()) {
            return {QStringLiteral("unreadable: ") + c.lastError().text()};
        }
        QSqlQuery q(c);
        q.exec(QStringLiteral("PRAGMA user_version"));
        out << QStringLiteral("version ") + (q.next() ? q.value(0).toString() : QStringLiteral("?"));
        QStringList tables;
        q.exec(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                           "ORDER BY name"));
        while (q.next()) {
            tables << q.value(0).toString();
        }
        for (const QString& t : tables) {
            q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(t));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i) {
                    cells << q.value(i).toString();
                }
                out << t + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        q.finish();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The fixture's database becomes the file the first release wrote (closed, not yet reopened).
void putVersionOne(Fixture& f) {
    f.db().close();
    const QString live = f.core->databasePath();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(live + suffix);
    }
    QVERIFY(QFile::copy(QFINDTESTDATA("data/fixtures/version1.db"), live));
    QFile::setPermissions(live, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The program's open path over the core's database, as at start.
void reopen(Fixture& f) {
    f.dm1().openConnection(f.core->connectionSource());
}

QStringList backupFiles(Fixture& f) {
    return QDir(f.core->paths.backup()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class UpgradeBackupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Before its upgrade, a file of the first release is kept in the backup folder as it was, in the
    // program's backup format, named with its version and beside (never over) an older backup of the
    // same name; the start log and the history say so, and restoring that backup gives its data back.
    void upgradeKeepsTheOldFileInBackup() {
        Fixture f;
        f.clock->set(kUpgradeTime);
        QCOMPARE(backupFiles(f), QStringList()); // a new file has nothing to upgrade
        putVersionOne(f);
        const QStringList old = contentOf(f.core->databasePath());
        QCOMPARE(old.front(), QStringLiteral("version 1"));
        const QString name = QStringLiteral("AVANT_MISE_A_JOUR_V1_03_01_2027_08_15_30.bkp");
        QCOMPARE(DatabaseBackup::upgradeBackupName(1, kUpgradeTime), name);
        writeFile(f.core->paths.backup() + name, "an older backup");

        reopen(f);
        QCOMPARE(f.db().scalar(QStringLiteral("PRAGMA user_version")), qint64(Schema::version));
        const QString archive =
            f.core->paths.backup() + QStringLiteral("AVANT_MISE_A_JOUR_V1_03_01_2027_08_15_30_2.bkp");
        QCOMPARE(backupFiles(f), (QStringList{name, QFileInfo(archive).fileName()}));
        QCOMPARE(readFile(f.core->paths.backup() + name), QByteArray("an older backup"));

        // The archive holds the file as it was before the upgrade.
        QVERIFY(cabNames(archive).contains(QStringLiteral("BANK.db")));
        QTemporaryDir out;
        Cabinet::Error error;
        QVERIFY(Cabinet::extract(QFile::encodeName(archive).toStdString(),
                                 QFile::encodeName(out.path()).toStdString(), {"BANK.db"}, &error));
        QCOMPARE(contentOf(out.filePath(QStringLiteral("BANK.db"))), old);

        QVERIFY2(f.core->log.readAll().contains(
                     QStringLiteral("Sauvegarde avant mise à jour de la base (version 1 vers %1) : %2")
                         .arg(Schema::version)
                         .arg(archive)),
                 qPrintable(f.core->log.readAll()));
        const BackupRow row = f.dm1().backupRows().back();
        QCOMPARE(row.Description, QStringLiteral("Sauvegarde avant mise à jour de la base (version 1)"));
        QCOMPARE(row.Path, archive);

        // Up to date now: opened again, nothing more is written.
        reopen(f);
        QCOMPARE(backupFiles(f).size(), 2);

        // The backup restores: what was done since the upgrade goes, the first release's data come back.
        f.addFolder(QStringLiteral("Après la mise à jour"));
        DatabaseBackup::restore(f.core->backupContext(), archive);
        QCOMPARE(f.count(QStringLiteral("PROFILES"), QStringLiteral("LoginName=?"),
                         {QStringLiteral("Après la mise à jour")}),
                 qint64(0));
        QCOMPARE(f.db().value(QStringLiteral("SELECT Title FROM BANKACCOUNT WHERE Id=1")).toString(),
                 QStringLiteral("Courant"));
        QCOMPARE(f.db().scalar(QStringLiteral("PRAGMA user_version")), qint64(Schema::version));
    }

    // When the backup cannot be written, the upgrade does not run: the open fails with a French
    // sentence, the file stays byte for byte as it was, and a later open with the cause gone upgrades it.
    void upgradeStoppedWhenItsBackupFails_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("backup folder is a file") << "file";
        QTest::newRow("stop asked") << "stop";
    }
    void upgradeStoppedWhenItsBackupFails() {
        QFETCH(QString, cause);
        Fixture f;
        putVersionOne(f);
        const QString backupFolder = QDir::cleanPath(f.core->paths.backup());
        if (cause == QLatin1String("file")) {
            QDir(backupFolder).removeRecursively();
            writeFile(backupFolder, "not a folder");
        } else {
            f.core->stopRequested = [] { return true; };
        }
        const QByteArray before = readFile(f.core->databasePath());
        try {
            reopen(f);
            QFAIL("the file was upgraded without its backup");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(
                         QStringLiteral("Avant de la mettre à jour, le programme en écrit une sauvegarde")),
                     qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("La base de données n'a pas été modifiée.")),
                     qPrintable(e.text()));
        }
        QVERIFY(!f.db().isOpen());
        QCOMPARE(readFile(f.core->databasePath()), before);
        QVERIFY(f.core->log.readAll().contains(
            QStringLiteral("Mise à jour de la base (version 1 vers %1) abandonnée").arg(Schema::version)));
        if (cause == QLatin1String("stop")) {
            QCOMPARE(backupFiles(f), QStringList());
        }

        if (cause == QLatin1String("file")) {
            QFile::remove(backupFolder);
        }
        f.core->stopRequested = {};
        reopen(f);
        QCOMPARE(f.db().scalar(QStringLiteral("PRAGMA user_version")), qint64(Schema::version));
        QCOMPARE(backupFiles(f).filter(QStringLiteral("AVANT_MISE_A_JOUR_V1_")).size(), 1);
    }

    // A file made by a newer program is refused before anything is written, a backup included.
    void newerFileRefusedWithoutBackup() {
        Fixture f;
        f.db().execute(QStringLiteral("PRAGMA user_version=%1").arg(Schema::version + 1));
        f.db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        f.db().close();
        const QByteArray before = readFile(f.core->databasePath());
        QVERIFY_THROWS_EXCEPTION(DbError, reopen(f));
        QCOMPARE(readFile(f.core->databasePath()), before);
        QCOMPARE(backupFiles(f), QStringList());
    }
};

CARTOVANEL_TEST(UpgradeBackupTest)
#include "UpgradeBackupTest.moc"
