// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "data/BankRows.h"
#include "data/Backup.h"
#include "backup/BackupSupport.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTest>

#include <unistd.h>

using namespace backuptest;

namespace {

// A small tmpfs mounted for the test's life, so that a full disk is real and not simulated.
class SmallDisk {
public:
    // Mounts a tmpfs over the temporary folder dir_. A constructor cannot skip a test, so a
    // refusal is kept in why_ and mounted_ stays false; the caller must check ok() and pass why()
    // to QSKIP before using the path.
    explicit SmallDisk(int megabytes) {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("a full disk needs a small tmpfs, which only root can mount");
            return;
        }
        const QString options = QStringLiteral("size=%1m,mode=0700").arg(megabytes);
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                        options, QStringLiteral("tmpfs"), dir_.path()}) != 0) {
            why_ = QStringLiteral("mount -t tmpfs was refused on this machine");
            return;
        }
        // Set only once mount has exited with 0, since the destructor relies on it to know whether
        // there is anything to unmount.
        mounted_ = true;
    }
    // The body runs before the members are destroyed, so the tmpfs is detached before dir_ removes
    // its folder. The lazy -l detaches it even when a file on it is still open.
    ~SmallDisk() {
        if (mounted_) {
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir_.path()});
        }
    }
    // One object owns the mount: a copy would unmount the same folder a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    const QString& why() const { return why_; }
    // Ends with a slash, so that callers can append a file name directly.
    QString path() const { return dir_.path() + QLatin1Char('/'); }

    // Takes all the free space but `leave` bytes, as another program filling the disk would.
    void fill(qint64 leave = 16 * 1024) {
        QStorageInfo info(dir_.path());
        info.refresh();
        // A new name per call: opening an earlier filler again with WriteOnly would truncate it
        // and give its space back.
        QFile filler(path() + QStringLiteral("filler-%1").arg(fillers_++));
        if (!filler.open(QIODevice::WriteOnly)) {
            return;
        }
        const QByteArray block(64 * 1024, 'x');
        // With 1 MiB free and the default 16 KiB left over, 1,032,192 bytes are to be written: 15
        // blocks of 65,536, then a last one of 49,152. If no more than `leave` is free, the loop
        // does not run and the filler stays empty.
        qint64 left = info.bytesAvailable() - leave;
        while (left > 0 && filler.write(block.constData(), std::min<qint64>(left, block.size())) > 0) {
            left -= block.size();
        }
        filler.close();
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
    int fillers_ = 0;
};

// Random bytes hardly compress, so an archive of them stays about as large as its input. The seed
// is fixed and set again on each call: runs repeat exactly, and a short result is the beginning of
// a longer one.
QByteArray noise(int bytes) {
    QByteArray out(bytes, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (int i = 0; i < bytes; ++i) {
        out[i] = char(rng.bounded(256));
    }
    return out;
}

// A data root at `root` with one folder, its account and some operations.
std::unique_ptr<Core> openCore(const QString& root, int operations) {
    auto core = std::make_unique<Core>(AppPaths::at(root),
                                       std::make_unique<FixedClock>(QDateTime(QDate(2026, 12, 31), QTime(10, 0))));
    core->openAll();
    ProfileRow p;
    p.LoginName = QStringLiteral("Dupont");
    const qint64 folder = core->dm1->insertProfile(p);
    core->session.setFolder(folder, p.LoginName);
    BankAccountRow a = core->bank->newBankAccount();
    a.Id_File = folder;
    a.Title = QStringLiteral("Courant");
    const qint64 account = BankRows(*core->bank).insertBankAccount(a);
    for (int i = 0; i < operations; ++i) {
        BankOperationRow o = core->bank->newBankOperation();
        o.Id_File = folder;
        o.Id_Bank = account;
        // The 40 bytes give 80 hex digits, the same in each row, which make the table bulkier; the
        // number in front keeps the titles distinct.
        o.Title = QStringLiteral("Opération %1 %2").arg(i).arg(QString::fromLatin1(noise(40).toHex()));
        // Multiples of 1.25 are exact in binary (operation 3 gets -3.75), so the amounts read back
        // as the same text.
        o.Amount = -1.25 * i;
        BankRows(*core->bank).insertBankOperation(o);
    }
    return core;
}

// One "Id|Title|Amount" text per operation, ordered by Id, so that two snapshots can be compared
// with a plain QCOMPARE.
QStringList rows(Core& core) {
    QStringList out;
    QSqlQuery q = core.db.exec(QStringLiteral("SELECT Id, Title, Amount FROM BANKOPERATION ORDER BY Id"));
    while (q.next()) {
        out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                   q.value(2).toString();
    }
    return out;
}

// Work files a run may make; none may stay behind a refused run.
QStringList leftovers(const QString& root) {
    QStringList found;
    for (const QString& part : {QStringLiteral(".restore-"), QStringLiteral("restore-"), QStringLiteral("backup-"),
                                QStringLiteral(".work-"), QStringLiteral("temp.cab"), QStringLiteral(".swap"),
                                QStringLiteral("~"), QStringLiteral(".tmp")}) {
        found << filesNamed(root, part);
    }
    return found;
}

// A failed check returns from this helper only: the calling test is marked failed but goes on with
// its own checks.
void expectDiskFull(const DbError& e) {
    QCOMPARE(e.cause(), DbError::Cause::DiskFull);
    QVERIFY2(e.text().contains(QStringLiteral("disque")), qPrintable(e.text()));
    // The sentence is for the user, so the SQL statement that failed must not show in it.
    QVERIFY2(!e.text().contains(QStringLiteral("SELECT")) && !e.text().contains(QStringLiteral("INSERT")),
             qPrintable(e.text()));
}

} // namespace

// A full disk stops backup, restore and compaction with the French "disque plein" sentence, and leaves
// the database, the pictures and the disk as they were.
class DiskFullTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backupToFullDisk_data() {
        QTest::addColumn<bool>("fillWhileWriting");
        QTest::newRow("archive larger than the free space") << false;
        QTest::newRow("disk filled while the archive is written") << true;
    }
    void backupToFullDisk() {
        QFETCH(bool, fillWhileWriting);
        // The picture below is 2 MiB of noise: it can never fit on 1 MB, while 16 MB has room for
        // it until the callback takes the rest.
        SmallDisk disk(fillWhileWriting ? 16 : 1);
        if (!disk.ok()) {
            QSKIP(qPrintable(disk.why()));
        }
        // The data root is on another disk than the archive, so only the archive's target runs out
        // of space.
        QTemporaryDir home;
        auto core = openCore(home.path() + QLatin1Char('/'), 200);
        writeFile(core->imagesFolder() + QStringLiteral("BankAccount1.jpg"), noise(2 << 20));
        const QStringList before = rows(*core);
        const int history = int(core->dm1->backupRows().size());
        bool filled = false;
        try {
            DatabaseBackup::backup(core->backupContext(), disk.path() + QStringLiteral("x.bkp"),
                                   QStringLiteral("Sauvegarde de la base de données"),
                                   [&](const QString& task, int, int) {
                                       // Fills once, at the first task named after a picture, when
                                       // the backup is already under way.
                                       if (fillWhileWriting && !filled && task.endsWith(QStringLiteral(".jpg"))) {
                                           filled = true;
                                           disk.fill(0);
                                       }
                                   });
            QFAIL("a backup larger than the disk was reported written");
        } catch (const DbError& e) {
            expectDiskFull(e);
        }
        // Shows that the disk was filled at the intended moment, and that the error did not come
        // from an earlier step.
        QCOMPARE(filled, fillWhileWriting);
        QCOMPARE(rows(*core), before);
        // A refused backup must not add a row to the history.
        QCOMPARE(int(core->dm1->backupRows().size()), history);
        QStringList left = QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // The fillers are the test's own; anything else on the disk, hidden files included, was
        // left by the backup.
        left.removeIf([](const QString& n) { return n.startsWith(QStringLiteral("filler-")); });
        QCOMPARE(left, QStringList());
        QCOMPARE(leftovers(home.path()), QStringList());
    }

    // Refused up front when the archive's files cannot fit, and when the disk fills at each later step
    // (another program taking the space while the restore runs).
    void restoreOnFullDisk_data() {
        // The progress task at which the disk is filled, compared as a whole text; empty means it
        // is never filled and the archive alone is too large.
        QTest::addColumn<QString>("fillAt");
        QTest::newRow("archive larger than the free space") << QString();
        QTest::newRow("filled before the safety backup") << "Vérification de la base";
        QTest::newRow("filled before staging") << "Restauration de la base";
        QTest::newRow("filled before the swap") << "Restauration des images";
    }
    void restoreOnFullDisk() {
        QFETCH(QString, fillAt);
        SmallDisk disk(24);
        if (!disk.ok()) {
            QSKIP(qPrintable(disk.why()));
        }
        QTemporaryDir source;
        const QString archive = source.filePath(QStringLiteral("autre.bkp"));
        {
            // The block closes this source database before the target one is opened. Its 300
            // operations and noise picture differ from the target's 20 and "ours", so a partly
            // applied restore would show.
            auto other = openCore(source.path() + QStringLiteral("/root/"), 300);
            // 40 MiB cannot fit on the 24 MB disk; 1 MiB can, so in the other rows the restore
            // fails only because of the filling.
            writeFile(other->imagesFolder() + QStringLiteral("BankAccount1.jpg"),
                      noise(fillAt.isEmpty() ? (40 << 20) : (1 << 20)));
            DatabaseBackup::backup(other->backupContext(), archive, QStringLiteral("Sauvegarde de la base de données"));
        }
        // Here the data root itself is on the small disk, so the database, the pictures and the
        // files put there by the restore share its space.
        auto core = openCore(disk.path() + QStringLiteral("root/"), 20);
        writeFile(core->imagesFolder() + QStringLiteral("BankAccount1.jpg"), "ours");
        const QStringList before = rows(*core);
        bool filled = false;
        try {
            DatabaseBackup::restore(core->backupContext(), archive, [&](const QString& task, int, int) {
                if (!fillAt.isEmpty() && !filled && task == fillAt) {
                    filled = true;
                    disk.fill(0);
                }
            });
            QFAIL("a restore onto a full disk was reported done");
        } catch (const DbError& e) {
            expectDiskFull(e);
        }
        // A task text that no longer matches fillAt would leave this false and fail the row.
        QCOMPARE(filled, !fillAt.isEmpty());
        // The refused restore must leave a usable connection, which the queries below need.
        QVERIFY(core->db.isOpen());
        QCOMPARE(rows(*core), before);
        // Both roots were given one folder, so a second row would mean that the archive's had been
        // mixed in.
        QCOMPARE(core->db.scalar(QStringLiteral("SELECT count(*) FROM PROFILES")), qint64(1));
        QCOMPARE(readFile(core->imagesFolder() + QStringLiteral("BankAccount1.jpg")), QByteArray("ours"));
        QCOMPARE(leftovers(core->paths.root), QStringList());
    }

    void compactionOnFullDisk() {
        SmallDisk disk(16);
        if (!disk.ok()) {
            QSKIP(qPrintable(disk.why()));
        }
        auto core = openCore(disk.path() + QStringLiteral("root/"), 2000);
        // Deleting the even Ids frees space inside the file, which gives the compaction something
        // to reclaim. The snapshot is taken after it.
        core->db.execute(QStringLiteral("DELETE FROM BANKOPERATION WHERE Id % 2 = 0"));
        const QStringList before = rows(*core);
        try {
            DatabaseBackup::compact(core->backupContext(), [&](const QString& task, int, int) {
                // No guard against a second filling is needed: a later call makes another filler
                // and writes only what exceeds the 16 KiB left.
                if (task.startsWith(QStringLiteral("Compactage"))) {
                    disk.fill();
                }
            });
            QFAIL("a compaction on a full disk was reported done");
        } catch (const DbError& e) {
            expectDiskFull(e);
        }
        QVERIFY(core->db.isOpen());
        QCOMPARE(rows(*core), before);
        // Equal operations do not prove the file sound: this also covers the indexes' structure
        // and the other tables, and gives the single row "ok" when nothing is wrong.
        QSqlQuery check = core->db.exec(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        QCOMPARE(leftovers(core->paths.root), QStringList());
    }
};

CARTOVANEL_TEST(DiskFullTest)
#include "DiskFullTest.moc"
