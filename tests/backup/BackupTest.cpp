// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "data/BankRows.h"
#include "data/Backup.h"
#include "backup/BackupSupport.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <QUuid>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace backuptest;

namespace {

// A folder with two accounts and some operations.
void fillData(Fixture& f, int operations = 5) {
    const qint64 folder = f.addFolder(QStringLiteral("Dupont"));
    for (const QString& title : {QStringLiteral("Courant"), QStringLiteral("Épargne")}) {
        BankAccountRow a = f.bank().newBankAccount();
        a.Id_File = folder;
        a.Title = title;
        const qint64 account = BankRows(f.bank()).insertBankAccount(a);
        for (int i = 0; i < operations; ++i) {
            BankOperationRow o = f.bank().newBankOperation();
            o.Id_File = folder;
            o.Id_Bank = account;
            o.Title = QStringLiteral("Opération %1 l'été").arg(i);
            o.Amount = -12.5 * (i + 1);
            BankRows(f.bank()).insertBankOperation(o);
        }
    }
}

// A sound database of the program as a separate file, with the given statements run on it.
QString programDatabase(const QString& dir, const QStringList& statements) {
    const QString path = dir + QStringLiteral("/made-%1.db").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    {
        Database other(QStringLiteral("backup-test-made"));
        other.open(path);
        other.execute(QStringLiteral("INSERT INTO PROFILES (LoginName) VALUES ('Étrangère')"));
        for (const QString& sql : statements) {
            other.exec(sql);
        }
        other.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        other.close();
    }
    return path;
}

// The live database file's bytes, its log folded in first.
QByteArray databaseBytes(Fixture& f) {
    f.db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return readFile(f.core->databasePath());
}

QString historyText(Fixture& f) {
    QStringList out;
    for (const BackupRow& r : f.dm1().backupRows()) {
        out << r.Description + QLatin1Char('@') + r.Path;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

class BackupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data() {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backup 5 March 2024")
            << DatabaseBackup::proposedBackupName(QDate(2024, 3, 5)) << "BANK_ACCESS_BACKUP_05_03_2024.bkp";
        QTest::newRow("backup 31 December 1999")
            << DatabaseBackup::proposedBackupName(QDate(1999, 12, 31)) << "BANK_ACCESS_BACKUP_31_12_1999.bkp";
        QTest::newRow("deletion 5 March 2024 09:07")
            << DatabaseBackup::deletionBackupName(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 41)))
            << "DEL_FILE_BACKUP_05_03_2024_09_07_41.bkp";
        QTest::newRow("work copy") << DatabaseBackup::compactionWorkPath("/d/Data/BANK.db")
                                   << "/d/Data/BANK~.db";
        QTest::newRow("work copy, first dot")
            << DatabaseBackup::compactionWorkPath("/d/a.b.db") << "/d/a~.b.db";
        QTest::newRow("work copy, no dot") << DatabaseBackup::compactionWorkPath("/d/BANK") << "/d/BANK~";
    }
    void names() {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    // Two automatic backups in the same second: the second one takes a counter, never the first's file.
    void automaticNamesNeverOverwrite() {
        QTemporaryDir dir;
        const QString name = DatabaseBackup::deletionBackupName(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 41)));
        const QString first = DatabaseBackup::uniquePath(dir.path(), name);
        QCOMPARE(first, dir.path() + "/DEL_FILE_BACKUP_05_03_2024_09_07_41.bkp");
        writeFile(first, "first");
        const QString second = DatabaseBackup::uniquePath(dir.path(), name);
        QCOMPARE(second, dir.path() + "/DEL_FILE_BACKUP_05_03_2024_09_07_41_2.bkp");
        writeFile(second, "second");
        QCOMPARE(DatabaseBackup::uniquePath(dir.path(), name), dir.path() + "/DEL_FILE_BACKUP_05_03_2024_09_07_41_3.bkp");
        QCOMPARE(readFile(first), QByteArray("first"));
    }

    // Two data roots whose db.ini name the same database file: only the first may write it.
    void oneWriterPerDatabase() {
        QTemporaryDir a, b;
        Core first(AppPaths::at(a.path()));
        Core second(AppPaths::at(b.path()));
        second.dbIni.DataBasePath = a.path() + "/Data/";
        QCOMPARE(second.databasePath(), first.databasePath());
        first.lockDatabase();
        first.lockDatabase(); // held already: nothing to do
        try {
            second.lockDatabase();
            QFAIL("a second core locked the same database");
        } catch (const DbError& e) {
            QCOMPARE(e.cause(), DbError::Cause::Busy);
            QVERIFY2(e.text().contains("déjà utilisée par un autre programme"), qPrintable(e.text()));
        }
    }

    // A data root left open to other users by an older version is closed at start; new files are private.
    void dataRootIsPrivate() {
        QTemporaryDir dir;
        const QString root = dir.path() + "/root/";
        writeFile(root + "Backup/old.bkp", "x");
        writeFile(root + "compte.ini", "x");
        QFile::setPermissions(root + "compte.ini", QFileDevice::Permissions(0x6644));
        AppPaths::at(root).restrictModes();
        QCOMPARE(QFileInfo(root).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(root + "Backup/old.bkp").permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(root + "compte.ini").permissions() & 0x0077, QFileDevice::Permissions());
        QVERIFY(QFileInfo(root + "compte.ini").permissions() & QFileDevice::ReadOwner);
    }

    // A backup is readable by its user only, and the database refuses code of its own.
    void backupIsPrivate() {
        Fixture f;
        fillData(f);
        const QString target = f.core->paths.backup() + "private.bkp";
        // The folder too, made under a umask that opens it to everyone.
        QDir(f.core->paths.backup()).removeRecursively();
        const mode_t umaskBefore = ::umask(022);
        DatabaseBackup::backup(f.core->backupContext(), target, "Sauvagarde de la base de données");
        ::umask(umaskBefore);
        QCOMPARE(QFileInfo(f.core->paths.backup()).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(target).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(f.db().value("PRAGMA trusted_schema").toInt(), 0);
        QCOMPARE(f.db().value("PRAGMA secure_delete").toInt(), 1);
    }

    void bareNames_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("bare");
        QTest::newRow("plain") << "BANK.db"
                               << "BANK.db";
        QTest::newRow("folder") << "Images/a.jpg"
                                << "a.jpg";
        QTest::newRow("backslash") << "C:\\Data\\BANK.db"
                                   << "BANK.db";
        QTest::newRow("parent") << "../evil.jpg"
                                << "evil.jpg";
        QTest::newRow("only dots") << "a/.."
                                   << "";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "passwd";
        QTest::newRow("empty") << "dir/"
                               << "";
    }
    void bareNames() {
        QFETCH(QString, stored);
        QFETCH(QString, bare);
        QCOMPARE(QString::fromStdString(Cabinet::bareName(stored.toStdString())), bare);
    }

    // The archive: the database under its bare name first, then every plain file of the images folder,
    // compressed with MSZIP; the history row names it; no work file is left.
    void backupWritesCabinet() {
        Fixture f;
        fillData(f);
        writePicture(f, "BankAccount1.jpg", QByteArray(5000, 'a'));
        writePicture(f, "BankAccount2.jpg", "second");
        writePicture(f, "notes.txt", "kept too");
        QDir().mkpath(f.core->imagesFolder() + "sub");
        const QString target = f.core->paths.backup() + DatabaseBackup::proposedBackupName(QDate(2024, 3, 5));
        f.clock->set(QDateTime(QDate(2024, 3, 5), QTime(21, 47, 10)));

        QStringList tasks;
        DatabaseBackup::backup(f.core->backupContext(), target, "Sauvagarde de la base de données",
                               [&](const QString& task, int done, int total) {
                                   QVERIFY(done >= 0 && done <= total);
                                   tasks << task;
                               });

        QCOMPARE(cabNames(target),
                 QStringList({"BANK.db", "BankAccount1.jpg", "BankAccount2.jpg", "notes.txt"}));
        const QByteArray bytes = readFile(target);
        QVERIFY(bytes.startsWith("MSCF"));
        QCOMPARE(int(bytes.at(42)), 1); // the folder's compression: MSZIP
        QVERIFY(tasks.contains("Compression : BankAccount2.jpg"));
        QCOMPARE(historyText(f), "Sauvagarde de la base de données@" + target);
        // The history row carries the core clock's moment.
        QCOMPARE(f.dm1().backupRows().back().DateSav, QDate(2024, 3, 5));
        QCOMPARE(f.dm1().backupRows().back().TimeSav, "21:47");
        QCOMPARE(
            QDir(f.core->paths.backup()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QFileInfo(target).fileName()});

        // A target outside the backup folder is built beside it and replaces what was there.
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("copy.bkp");
        writeFile(outside, "old content");
        DatabaseBackup::backup(f.core->backupContext(), outside, "Sauvagarde automatique (suppression d'un dossier)");
        QVERIFY(readFile(outside).startsWith("MSCF"));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"copy.bkp"});
        QCOMPARE(f.count("BACKUP"), 2);
    }

    void standardToolsListArchive_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("cabextract") << "cabextract" << QStringList{"-l"};
        QTest::newRow("gcab") << "gcab" << QStringList{"-t"};
    }
    void standardToolsListArchive() {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        const QString exe = QStandardPaths::findExecutable(tool);
        if (exe.isEmpty()) {
            QSKIP("tool not installed");
        }
        Fixture f;
        fillData(f);
        writePicture(f, "BankAccount1.jpg", QByteArray(70000, 'x'));
        const QString target = f.core->paths.backup() + "tools.bkp";
        DatabaseBackup::backup(f.core->backupContext(), target, "Sauvagarde de la base de données");
        QProcess p;
        p.start(exe, args << target);
        QVERIFY(p.waitForFinished(20000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(out.contains("BANK.db") && out.contains("BankAccount1.jpg"), qPrintable(out));
        if (tool == QLatin1String("cabextract")) {
            QProcess t;
            t.start(exe, {"-t", target}); // tests every file's data as well
            QVERIFY(t.waitForFinished(20000));
            QCOMPARE(t.exitCode(), 0);
        }
    }

    // Backup, change everything, restore: the data and the pictures of the backup come back, the
    // history carries both rows, nothing is left over beside the database or in the backup folder.
    void backupChangeRestore() {
        Fixture f;
        fillData(f);
        writePicture(f, "BankAccount1.jpg", "first picture");
        writePicture(f, "BankAccount2.jpg", "second picture");
        const QString target = f.core->paths.backup() + "round.bkp";
        DatabaseBackup::backup(f.core->backupContext(), target, "Sauvagarde de la base de données");
        const QStringList saved = dump(f, false);
        const auto savedPictures = pictures(f);

        f.addFolder("Martin");
        f.db().execute("DELETE FROM BANKOPERATION WHERE Id IN (SELECT Id FROM BANKOPERATION LIMIT 3)");
        f.db().execute("UPDATE BANKACCOUNT SET Title='Changé'");
        writePicture(f, "BankAccount1.jpg", "changed");
        QFile::remove(f.core->imagesFolder() + "BankAccount2.jpg");
        writePicture(f, "BankAccount3.jpg", "new one");
        QVERIFY(dump(f, false) != saved);

        QStringList tasks;
        DatabaseBackup::restore(f.core->backupContext(), target, [&](const QString& task, int, int) { tasks << task; });

        QVERIFY(f.db().isOpen());
        QCOMPARE(dump(f, false), saved);
        QCOMPARE(pictures(f), savedPictures);
        QCOMPARE(historyText(f), "Sauvagarde de la base de données@" + target + "\n" +
                                     "Restauration de la base de données@" + target);
        QVERIFY(tasks.contains("Restauration de la base"));
        const QString dataDir = QFileInfo(f.core->databasePath()).absolutePath();
        QStringList left = QDir(dataDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeAll("BANK.db-wal");
        left.removeAll("BANK.db-shm");
        QCOMPARE(left, QStringList{"BANK.db"});
        QCOMPARE(
            QDir(f.core->imagesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList(savedPictures.keys()));
        // Besides the archive, only the safety backup of the replaced data: no work file is left.
        const QStringList inBackup =
            QDir(f.core->paths.backup()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(inBackup.size(), 2);
        QVERIFY(inBackup.contains("round.bkp"));
        QVERIFY(inBackup.filter(QRegularExpression("^AVANT_RESTAURATION_\\d\\d_\\d\\d_\\d{4}_\\d\\d_\\d\\d_\\d\\d\\.bkp$")).size() == 1);

        // The restored database keeps working after a reopen.
        f.addFolder("Après");
        f.db().open(f.core->databasePath());
        QCOMPARE(f.count("PROFILES", "LoginName=?", {"Après"}), 1);
    }

    void restoreWithoutPicturesEmptiesImages() {
        Fixture f;
        fillData(f, 1);
        writePicture(f, "notes.txt", "not a picture");
        const QString target = f.core->paths.backup() + "bare.bkp";
        DatabaseBackup::backup(f.core->backupContext(), target, "Sauvagarde de la base de données");
        writePicture(f, "BankAccount1.jpg", "a");
        writePicture(f, "Category7.JPG", "b");

        DatabaseBackup::restore(f.core->backupContext(), target);

        QCOMPARE(QStringList(pictures(f).keys()), QStringList{"notes.txt"});
    }

    // Archives that hold no usable database of the program change nothing at all.
    void refusedArchiveChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not an archive") << "text";
        QTest::newRow("truncated archive") << "truncated";
        QTest::newRow("corrupt archive") << "corrupt";
        QTest::newRow("foreign archive") << "foreign";
        QTest::newRow("database entry is not a database") << "notdb";
        QTest::newRow("database of another program") << "othersqlite";
        QTest::newRow("path-traversing names only") << "traversal";
        QTest::newRow("stored folder names") << "pathnames";
        QTest::newRow("absolute names") << "absolute";
        QTest::newRow("our table names, foreign columns") << "foreignschema";
        QTest::newRow("newer schema version") << "newer";
        QTest::newRow("one table missing") << "missingtable";
        QTest::newRow("trigger") << "trigger";
        QTest::newRow("view") << "view";
        QTest::newRow("huge junk entry beside a refused database") << "huge";
        QTest::newRow("many entries") << "many";
    }
    void refusedArchiveChangesNothing() {
        QFETCH(QString, kind);
        Fixture f;
        fillData(f);
        writePicture(f, "BankAccount1.jpg", "kept");
        const QString good = f.core->paths.backup() + "good.bkp";
        writePicture(f, "BankAccount9.jpg", QByteArray(200000, 'z'));
        DatabaseBackup::backup(f.core->backupContext(), good, "Sauvagarde de la base de données");
        QFile::remove(f.core->imagesFolder() + "BankAccount9.jpg");
        f.addFolder("Depuis la sauvegarde");

        QTemporaryDir work;
        const QString evil = "evil-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".jpg";
        const QString archive = work.filePath("in.bkp");
        if (kind == "text") {
            writeFile(archive, "Ceci n'est pas une sauvegarde.\n");
        } else if (kind == "truncated") {
            const QByteArray all = readFile(good);
            writeFile(archive, all.left(all.size() / 2));
        } else if (kind == "corrupt") {
            QByteArray all = readFile(good);
            for (qsizetype i = 200; i < all.size(); i += 97) {
                all[i] = char(all[i] ^ 0x5a);
            }
            writeFile(archive, all);
        } else if (kind == "foreign") {
            QVERIFY(makeCab(archive, {{"readme.txt", "hello"}, {"photo.jpg", "jpeg"}}));
        } else if (kind == "notdb") {
            QVERIFY(makeCab(archive, {{"BANK.db", "SQLite format 3 but not really"}, {"photo.jpg", "jpeg"}}));
        } else if (kind == "othersqlite") {
            const QString path = work.filePath("x.db");
            {
                Database other(QStringLiteral("backup-test-x"));
                other.open(path);
                other.exec("DROP TABLE BANKOPERATION");
                other.close();
            }
            QVERIFY(makeCab(archive, {{"BANK.db", "@" + path.toUtf8()}, {"photo.jpg", "jpeg"}}));
        } else if (kind == "traversal") {
            QVERIFY(makeCab(archive,
                            {{"../" + evil, "x"}, {"..\\..\\" + evil, "y"}, {"a/../../../" + evil, "z"}}));
        } else if (kind == "pathnames") {
            const QString db = programDatabase(work.path(), {});
            QVERIFY(makeCab(archive, {{"Data\\BANK.db", "@" + db.toUtf8()}, {"../" + evil, "escaped"}}));
        } else if (kind == "absolute") {
            const QString db = programDatabase(work.path(), {});
            QVERIFY(makeCab(archive, {{"/tmp/BANK.db", "@" + db.toUtf8()}, {"/tmp/" + evil, "escaped"}}));
        } else if (kind == "foreignschema") {
            const QString path = work.filePath("foreign.db");
            {
                QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "foreign-schema");
                c.setDatabaseName(path);
                QVERIFY(c.open());
                QSqlQuery q(c);
                for (const char* t : {"PROFILES", "BANKACCOUNT", "BANKOPERATION", "BACKUP"}) {
                    QVERIFY(q.exec(QStringLiteral("CREATE TABLE %1 (a TEXT, b TEXT)").arg(t)));
                }
                QVERIFY(q.exec("PRAGMA user_version=1"));
                q.finish();
                c.close();
            }
            QSqlDatabase::removeDatabase("foreign-schema");
            QVERIFY(makeCab(archive, {{"BANK.db", "@" + path.toUtf8()}}));
        } else if (kind == "newer") {
            const QString db = programDatabase(work.path(), {"PRAGMA user_version=99"});
            QVERIFY(makeCab(archive, {{"BANK.db", "@" + db.toUtf8()}}));
        } else if (kind == "missingtable") {
            const QString db = programDatabase(work.path(), {"DROP TABLE OBJECT_VAL_BIT"});
            QVERIFY(makeCab(archive, {{"BANK.db", "@" + db.toUtf8()}}));
        } else if (kind == "trigger") {
            const QString db = programDatabase(
                work.path(), {"CREATE TRIGGER wipe AFTER INSERT ON BACKUP BEGIN DELETE FROM BANKOPERATION; END"});
            QVERIFY(makeCab(archive, {{"BANK.db", "@" + db.toUtf8()}}));
        } else if (kind == "view") {
            const QString db = programDatabase(work.path(), {"CREATE VIEW v AS SELECT * FROM PROFILES"});
            QVERIFY(makeCab(archive, {{"BANK.db", "@" + db.toUtf8()}}));
        } else if (kind == "huge") {
            const QString db = programDatabase(work.path(), {"PRAGMA user_version=99"});
            QVERIFY(makeCab(archive, {{"BANK.db", "@" + db.toUtf8()}, {evil + ".bin", QByteArray(24 << 20, 'j')}}));
        } else if (kind == "many") {
            std::vector<std::pair<QString, QByteArray>> entries;
            entries.push_back({"BANK.db", "@" + programDatabase(work.path(), {}).toUtf8()});
            for (int i = 0; i < 10001; ++i) {
                entries.push_back({QStringLiteral("p%1.jpg").arg(i), "x"});
            }
            QVERIFY(makeCab(archive, entries));
        }
        if (kind != "missing") {
            QVERIFY(QFileInfo::exists(archive));
        }
        const QStringList before = dump(f);
        const QByteArray bytesBefore = databaseBytes(f);
        const auto picturesBefore = pictures(f);
        const QByteArray backupFolderBefore = QDir(f.core->paths.backup())
                                                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                                  .join('/')
                                                  .toUtf8();

        bool refused = false;
        try {
            DatabaseBackup::restore(f.core->backupContext(), archive);
        } catch (const DbError& e) {
            refused = true;
            // Told in French, with no driver text in the sentence itself.
            QVERIFY2(e.text().contains(QRegularExpression("(sauvegarde|Sauvegarde|base de données)")), qPrintable(e.text()));
            QVERIFY2(!e.text().contains("Unable to") && !e.text().contains("SELECT"), qPrintable(e.text()));
        }
        QVERIFY(refused);
        QVERIFY(f.db().isOpen());
        QCOMPARE(dump(f), before);
        QVERIFY(databaseBytes(f) == bytesBefore);
        QCOMPARE(pictures(f), picturesBefore);
        QCOMPARE(QDir(f.core->paths.backup())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                     .join('/')
                     .toUtf8(),
                 backupFolderBefore);
        QCOMPARE(filesNamed(f.root(), "evil-"), QStringList());
        QVERIFY(!QFileInfo::exists(QFileInfo(f.root() + "..").absoluteFilePath() + "/" + evil));
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + "/" + evil));
    }

    // A failure at any step of a restore, even once the new file is in place, brings everything back.
    void restoreFailureRollsBack_data() {
        QTest::addColumn<QString>("failingTask");
        QTest::newRow("while extracting") << "Décompression des fichiers ...";
        QTest::newRow("before replacing") << "Restauration de la base";
        QTest::newRow("pictures in place") << "Restauration des images";
        QTest::newRow("after the database was replaced") << "Ouverture de la base restaurée";
    }
    void restoreFailureRollsBack() {
        QFETCH(QString, failingTask);
        Fixture f;
        fillData(f);
        writePicture(f, "BankAccount1.jpg", "backed up");
        const QString target = f.core->paths.backup() + "x.bkp";
        DatabaseBackup::backup(f.core->backupContext(), target, "Sauvagarde de la base de données");
        f.addFolder("Nouveau");
        writePicture(f, "BankAccount1.jpg", "current");
        writePicture(f, "BankAccount2.jpg", "current too");
        const QStringList before = dump(f);
        const QStringList beforeWithoutHistory = dump(f, false);
        const auto picturesBefore = pictures(f);

        QVERIFY_THROWS_EXCEPTION(DbError,
                                 DatabaseBackup::restore(f.core->backupContext(), target, [&](const QString& task, int, int) {
                                     if (task == failingTask) {
                                         throw DbError("Plus de place sur le disque.");
                                     }
                                 }));
        QVERIFY(f.db().isOpen());
        // Only the history may differ: it names the safety backup taken before anything was replaced.
        QCOMPARE(dump(f, false), beforeWithoutHistory);
        QCOMPARE(pictures(f), picturesBefore);
        if (failingTask != "Décompression des fichiers ...") {
            QCOMPARE(f.dm1().backupRows().back().Description, QStringLiteral("Sauvegarde avant restauration"));
            QVERIFY(QFileInfo::exists(f.dm1().backupRows().back().Path));
        } else {
            QCOMPARE(dump(f), before);
        }
        const QString dataDir = QFileInfo(f.core->databasePath()).absolutePath();
        QCOMPARE(QDir(dataDir).entryList({"*.restore-*", "*.swap*", "Images.*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
        QCOMPARE(QDir(f.core->imagesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QCOMPARE(QDir(f.core->paths.backup()).entryList({".work-*"}, QDir::Dirs | QDir::Hidden), QStringList());
    }

    // A backup that cannot be written leaves the database as it was, adds no history row and no file.
    void backupFailureKeepsDatabase_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("target is a folder") << "folder";
        QTest::newRow("progress fails") << "progress";
        QTest::newRow("archive cannot be written") << "unwritable";
    }
    void backupFailureKeepsDatabase() {
        QFETCH(QString, where);
        Fixture f;
        fillData(f);
        writePicture(f, "BankAccount1.jpg", "pic");
        QString target = f.core->paths.backup() + "x.bkp";
        if (where == "missing") {
            target = f.root() + "no/such/folder/x.bkp";
        } else if (where == "folder") {
            QDir().mkpath(target + "/inside");
        } else if (where == "unwritable") {
            // Outside the backup folder the archive is built beside its target: that place is taken.
            target = f.root() + "Export/x.bkp";
            QDir().mkpath(target + ".tmp/inside");
        }
        const QStringList before = dump(f);
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 DatabaseBackup::backup(f.core->backupContext(), target, "Sauvagarde de la base de données",
                                                        [&](const QString& task, int, int) {
                                                            if (where == "progress" &&
                                                                task.endsWith("BankAccount1.jpg")) {
                                                                throw DbError("Disque plein.");
                                                            }
                                                        }));
        QVERIFY(f.db().isOpen());
        QCOMPARE(dump(f), before);
        QVERIFY(QFileInfo(f.core->databasePath()).isFile());
        QCOMPARE(filesNamed(f.root(), ".cab"), QStringList());
        QCOMPARE(filesNamed(f.root(), ".tmp"), QStringList());
        if (where != "folder") {
            QVERIFY(!QFileInfo::exists(target));
        }
        QCOMPARE(QDir(f.core->paths.backup()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
    }

    // Compaction gives back the space of deleted rows and keeps every remaining row.
    void compactionKeepsEveryRow() {
        Fixture f;
        fillData(f, 400);
        f.db().execute("DELETE FROM BANKOPERATION WHERE Id % 3 = 0");
        f.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        const qint64 pagesBefore = f.db().scalar("PRAGMA page_count");
        const QStringList before = dump(f, false);

        QStringList tasks;
        DatabaseBackup::compact(f.core->backupContext(), [&](const QString& task, int, int) { tasks << task; });

        QVERIFY(f.db().isOpen());
        QCOMPARE(dump(f, false), before);
        QVERIFY(f.db().scalar("PRAGMA page_count") < pagesBefore);
        QCOMPARE(historyText(f), "Compactage de la base de données@" + f.core->databasePath());
        QVERIFY(!QFileInfo::exists(DatabaseBackup::compactionWorkPath(f.core->databasePath())));
        QVERIFY(tasks.contains("Compactage de la base"));
    }

    void compactionFailureKeepsDatabase() {
        Fixture f;
        fillData(f);
        // The work copy's place is taken by a folder that cannot be removed.
        const QString work = DatabaseBackup::compactionWorkPath(f.core->databasePath());
        QDir().mkpath(work + "/busy");
        const QStringList before = dump(f);
        try {
            DatabaseBackup::compact(f.core->backupContext());
            QFAIL("compaction should have failed");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains("copie de travail"), qPrintable(e.text()));
        }
        QVERIFY(f.db().isOpen());
        QCOMPARE(dump(f), before);
        QVERIFY(QFileInfo(work + "/busy").isDir());
    }

    // A swap cut short after the new file came in, while its first opening (which turns it to the
    // write-ahead log) still had its rollback journal beside it: the previous file comes back whole,
    // and that journal, which is the new file's, is not played back over it.
    void interruptedSwapLeavesNoJournalOverThePreviousFile() {
        QTemporaryDir dir;
        const QString live = dir.path() + QStringLiteral("/BANK.db");
        const auto exec = [](sqlite3* db, const char* sql) { QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK); };
        sqlite3* db = nullptr;
        // The previous file, as the swap keeps it.
        QCOMPARE(sqlite3_open(QFile::encodeName(live + QStringLiteral(".restore-old")).constData(), &db), SQLITE_OK);
        exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(v TEXT); INSERT INTO t VALUES ('avant'), ('avant')");
        sqlite3_close(db);
        // The new file in its place, with a hot journal of its own: copies of both taken in the middle of
        // a transaction whose pages already reached the file.
        const QString work = dir.path() + QStringLiteral("/work.db");
        QCOMPARE(sqlite3_open(QFile::encodeName(work).constData(), &db), SQLITE_OK);
        exec(db, "CREATE TABLE n(v BLOB); WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<200) "
                 "INSERT INTO n SELECT randomblob(500) FROM k");
        exec(db, "PRAGMA cache_size=2; BEGIN; UPDATE n SET v=randomblob(600)");
        QVERIFY(QFile::copy(work, live));
        QVERIFY(QFile::copy(work + QStringLiteral("-journal"), live + QStringLiteral("-journal")));
        exec(db, "ROLLBACK");
        sqlite3_close(db);
        QFile journal(DatabaseBackup::swapJournalPath(live));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("state=prepared\nimages=0\n");
        journal.close();

        DatabaseBackup::recoverInterruptedWork(live, dir.path() + QStringLiteral("/Images"), dir.path() + QStringLiteral("/Backup"));
        QVERIFY(!QFile::exists(live + QStringLiteral("-journal")));
        QCOMPARE(sqlite3_open(QFile::encodeName(live).constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT (SELECT group_concat(v) FROM t), (SELECT * FROM pragma_integrity_check)",
                                    -1, &st, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), QStringLiteral("avant,avant"));
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), QStringLiteral("ok"));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
};

CARTOVANEL_TEST(BackupTest)
#include "BackupTest.moc"
