// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Backup.h"

#include "data/AttributeStore.h"
#include "data/BackupCrypto.h"
#include "data/Cabinet.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/DurableFiles.h"
#include "data/Migration.h"
#include "data/Schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <vector>

namespace DatabaseBackup {

namespace {

using Cause = DbError::Cause;

const QString kRestoreDescription = QStringLiteral("Restauration de la base de données");
const QString kCompactDescription = QStringLiteral("Compactage de la base de données");
const QString kSafetyDescription = QStringLiteral("Sauvegarde avant restauration");

// A genuine backup holds the database and the account pictures: a few hundred entries at most.
constexpr int kMaxEntries = 10000;

[[noreturn]] void fail(const QString& text, Cause cause = Cause::Other, const QString& detail = {}) {
    throw DbError(text, cause, detail);
}

QDateTime now(const Context& ctx) {
    return ctx.now ? ctx.now() : QDateTime::currentDateTime();
}

bool stopRequested(const Context& ctx) {
    return ctx.stopRequested && ctx.stopRequested();
}

[[noreturn]] void failCancelled() {
    fail(DbError::causeText(Cause::Cancelled), Cause::Cancelled);
}

Cause causeOfErrno(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
        return Cause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return Cause::ReadOnly;
    case EIO:
        return Cause::Io;
    default:
        return Cause::Other;
    }
}

QString systemError() {
    switch (errno) {
    case ENOSPC:
        return QStringLiteral("plus de place sur le disque");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case EROFS:
        return QStringLiteral("disque en lecture seule");
    case ENOENT:
        return QStringLiteral("fichier ou dossier introuvable");
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
        return QStringLiteral("un dossier porte ce nom");
    case EXDEV:
        return QStringLiteral("le fichier est sur un autre disque");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie");
    default:
        // The system's own words are English: they go to the details, never into the sentence.
        return QStringLiteral("erreur du système");
    }
}

// A failure of the file system: the user's sentence for its cause, the system's words as detail.
[[noreturn]] void failSystem(const QString& what) {
    const int e = errno;
    const Cause cause = causeOfErrno(e);
    const QString why = systemError();
    const QString head = DbError::causeText(cause);
    fail(head.isEmpty() ? QStringLiteral("%1 (%2).").arg(what, why) : what + QStringLiteral(".\n") + head, cause,
         QString::fromLocal8Bit(std::strerror(e)) + QStringLiteral(" [errno %1]").arg(e));
}

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void report(const Progress& progress, const QString& task, int done, int total) {
    if (progress) {
        progress(task, done, total);
    }
}

// Runs a clean-up when the scope is left, however it is left.
class Finally {
public:
    explicit Finally(std::function<void()> f) : f_(std::move(f)) {}
    ~Finally() {
        try {
            f_();
        } catch (...) {
        }
    }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    std::function<void()> f_;
};

// Flushes a written file (or a folder's entries) to the disk; false with errno set on failure.
bool syncPath(const QString& path, bool directory = false) {
    return directory ? durable::syncFolder(path) : durable::syncFile(path);
}

void syncFolderOf(const QString& path) {
    durable::syncFolderOf(path);
}

// Replaces `to` by `from` in one step, so that `to` always names a complete file, and syncs the folder
// so that the replacement itself is on the disk.
bool renameOver(const QString& from, const QString& to) {
    return durable::rename(from, to);
}

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

void removeTree(const QString& path) {
    const QFileInfo f(path);
    if (f.isDir() && !f.isSymLink()) {
        QDir(path).removeRecursively();
    } else {
        QFile::remove(path);
    }
}

// Copies a file in chunks and flushes the copy; a partial copy is removed. keepGoing is asked between
// chunks (false: cancelled). The copy is readable by the user only. A failure throws DbError, its text
// saying what was being copied, the system's words as its detail.
void copyOrFail(const QString& from, const QString& to, const QString& what,
                const std::function<bool()>& keepGoing = {}) {
    // Qt's words ("Error writing to file: ...") are English: the details keep them.
    const auto failed = [&what](const QString& err, Cause cause) {
        const QString head = DbError::causeText(cause);
        fail(head.isEmpty() ? what + QStringLiteral(".\nLe système a refusé l'opération (voyez les détails).")
                            : what + QStringLiteral(".\n") + head,
             cause, err);
    };
    QFile::remove(to);
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        failed(in.errorString(), Cause::Other);
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const int e = errno;
        failed(out.errorString(), causeOfErrno(e));
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray chunk;
    bool ok = true;
    bool cancelled = false;
    while (ok && !(chunk = in.read(1 << 20)).isEmpty()) {
        ok = out.write(chunk) == chunk.size();
        if (ok && keepGoing && !keepGoing()) {
            ok = false;
            cancelled = true;
        }
    }
    int savedErrno = errno;
    ok = ok && in.error() == QFileDevice::NoError && out.flush();
    if (!ok) {
        savedErrno = errno;
    }
    QString err;
    if (ok && !(ok = durable::syncFile(out.handle(), to))) {
        savedErrno = errno;
        err = systemError();
    } else if (!ok && !cancelled) {
        err = out.error() != QFileDevice::NoError ? out.errorString() : in.errorString();
    }
    Cause cause = ok ? Cause::Other : causeOfErrno(savedErrno);
    if (!ok && !cancelled && out.error() == QFileDevice::ResourceError) {
        cause = Cause::DiskFull;
    }
    out.close();
    if (!ok) {
        QFile::remove(to);
        if (cancelled) {
            failCancelled();
        }
        failed(err, cause);
    }
}

// A log left beside a file that another replaced would be replayed over it: its removal is synced.
void removeSidecars(const QString& dbFile) {
    durable::remove(dbFile + QStringLiteral("-wal"));
    QFile::remove(dbFile + QStringLiteral("-shm"));
}

void removeDatabaseFile(const QString& dbFile) {
    durable::remove(dbFile);
    removeSidecars(dbFile);
    QFile::remove(dbFile + QStringLiteral("-journal")); // left by a VACUUM INTO cut short
}

// A compacted, self-contained copy of the open database (the write-ahead log included). A server's
// folder becomes a SQLite file of the same format, so that its backup restores on either kind of
// database: every table copied and compared, read in one snapshot, so that what other programs commit
// meanwhile is in the copy whole or not at all.
void vacuumInto(Database& db, const QString& target) {
    if (db.transactionDepth() > 0) {
        fail(QStringLiteral(
            "Une opération est en cours sur la base de données ; réessayez lorsqu'elle sera terminée."));
    }
    if (db.dialect() == SqlDialect::SQLite) {
        db.exec(QStringLiteral("VACUUM INTO ?"), {QFileInfo(target).absoluteFilePath()});
    } else {
        Database file(QStringLiteral("cartovanel_backup_copy"));
        file.open(QFileInfo(target).absoluteFilePath());
        Transaction snapshot(db);
        db.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
        Migration::copy(db, file, false);
        snapshot.commit();
        file.close();
    }
    ::chmod(QFile::encodeName(target).constData(), 0600);
}

// The live database's pages copied as they are (SQLite's online backup), for a file VACUUM INTO refuses
// because some of its pages are damaged: the copy reads no table, so the damage travels with it whole.
void copyPages(Database& db, const QString& target) {
    sqlite3* out = nullptr;
    const QByteArray path = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    int rc = sqlite3_open_v2(path.constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(out, "main", db.raw(), "main");
        if (b) {
            rc = sqlite3_backup_step(b, -1);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            const int finish = sqlite3_backup_finish(b);
            rc = rc == SQLITE_OK ? finish : rc;
        } else {
            rc = sqlite3_extended_errcode(out);
        }
    }
    if (rc != SQLITE_OK) {
        const DbError e = DbError::fromRaw(out);
        sqlite3_close(out);
        QFile::remove(target);
        throw e;
    }
    sqlite3_close(out);
    ::chmod(path.constData(), 0600);
}

// ---------------------------------------------------------------------------------------------------
// Checking a database file that came from outside.

// A private connection of its own on a file, closed and removed when the scope ends.
class CheckConnection {
public:
    explicit CheckConnection(const QString& path)
        : name_(QStringLiteral("cartovanel-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        c.setDatabaseName(path);
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok_ = c.open();
        if (!ok_) {
            error_ = c.lastError().text();
        }
    }
    ~CheckConnection() {
        {
            QSqlDatabase c = QSqlDatabase::database(name_, false);
            c.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    QSqlDatabase connection() const { return QSqlDatabase::database(name_, false); }

    // All values of the first column; false with *problem set when the statement fails.
    bool column(const QString& sql, QStringList* values, QString* problem) const {
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            *problem = q.lastError().text();
            return false;
        }
        while (q.next()) {
            values->append(q.value(0).toString());
        }
        return true;
    }

private:
    QString name_;
    bool ok_ = false;
    QString error_;
};

const QString kNotOurs = QStringLiteral("ce n'est pas une base de données de Cartovanel");

// The checks made before anything of the file is run: SQLite's integrity check, a schema version the
// program knows, the program's main tables, and no trigger or view (the program creates none; one in a
// file from outside could run its own statements when the program writes).
QString precheck(const QString& path) {
    CheckConnection c(path);
    if (!c.ok()) {
        return QStringLiteral("elle ne peut être ouverte");
    }
    QStringList values;
    QString problem;
    if (!c.column(QStringLiteral("PRAGMA trusted_schema=OFF"), &values, &problem) ||
        !c.column(QStringLiteral("PRAGMA integrity_check"), &(values = {}), &problem)) {
        return QStringLiteral("ce n'est pas une base de données lisible");
    }
    if (values != QStringList{QStringLiteral("ok")}) {
        return QStringLiteral("la vérification d'intégrité a échoué (%1)")
            .arg(values.mid(0, 3).join(QStringLiteral("; ")));
    }
    values.clear();
    if (!c.column(QStringLiteral("PRAGMA user_version"), &values, &problem) || values.isEmpty()) {
        return QStringLiteral("sa version est illisible");
    }
    if (values.front().toLongLong() > Schema::version) {
        return QStringLiteral("elle a été faite par une version plus récente du programme (version %1 de la "
                              "base, %2 attendue au plus) ; installez cette version pour la restaurer")
            .arg(values.front())
            .arg(Schema::version);
    }
    values.clear();
    if (!c.column(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('trigger','view')"),
                  &values, &problem)) {
        return QStringLiteral("ce n'est pas une base de données lisible");
    }
    if (!values.isEmpty()) {
        return QStringLiteral("elle contient des éléments que le programme ne crée pas (%1)")
            .arg(values.mid(0, 3).join(QStringLiteral(", ")));
    }
    values.clear();
    if (!c.column(QStringLiteral("SELECT upper(name) FROM sqlite_master WHERE type='table'"), &values, &problem)) {
        return QStringLiteral("ce n'est pas une base de données lisible");
    }
    for (const char* t : {"PROFILES", "BANKACCOUNT", "BANKOPERATION", "BACKUP"}) {
        if (!values.contains(QLatin1String(t))) {
            return kNotOurs;
        }
    }
    return {};
}

// After the file has been opened (and upgraded) by the program's own open path: every table and
// column the program uses must be there.
QString schemaProblem(const QString& path) {
    CheckConnection c(path);
    if (!c.ok()) {
        return c.error();
    }
    QStringList missing;
    for (const Schema::Table& t : Schema::tables()) {
        QStringList columns;
        QString problem;
        if (!c.column(QStringLiteral("SELECT upper(name) FROM pragma_table_info('%1')").arg(QLatin1String(t.name)),
                      &columns, &problem)) {
            return problem;
        }
        if (columns.isEmpty()) {
            missing << QStringLiteral("table %1").arg(QLatin1String(t.name));
            continue;
        }
        for (const Schema::Column& col : t.columns) {
            if (!columns.contains(QString::fromLatin1(col.name).toUpper())) {
                missing << QStringLiteral("%1.%2").arg(QLatin1String(t.name), QLatin1String(col.name));
            }
        }
    }
    if (!missing.isEmpty()) {
        return kNotOurs + QStringLiteral(" (il manque %1%2)")
                              .arg(missing.mid(0, 3).join(QStringLiteral(", ")),
                                   missing.size() > 3 ? QStringLiteral(" ...") : QString());
    }
    return {};
}

// The whole check of a database file from outside: nothing of it is trusted before the precheck, it is
// then opened through the program's own open path (which brings an older schema up to date, on this
// copy only), and its tables and columns are compared with the program's.
QString checkForeignDatabase(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return QStringLiteral("fichier absent");
    }
    Finally dropSidecars([&] { removeSidecars(path); });
    QString problem = precheck(path);
    if (problem.isEmpty()) {
        Database staged(QStringLiteral("cartovanel-staged-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        try {
            staged.open(path);
            staged.close();
        } catch (const DbError& e) {
            // A full or failing disk says nothing about the archive: the user must free space or check
            // the disk, not be told that the backup is bad.
            switch (e.cause()) {
            case Cause::DiskFull:
            case Cause::Io:
            case Cause::ReadOnly:
            case Cause::Busy:
                fail(QStringLiteral("La base de données de la sauvegarde n'a pu être vérifiée.\n") + e.text(), e.cause(),
                     e.detail());
            default:
                break;
            }
            problem = QStringLiteral("elle ne peut être ouverte par le programme (%1)").arg(e.text());
        }
    }
    if (problem.isEmpty()) {
        problem = schemaProblem(path);
    }
    return problem;
}

// Row counts of every table of a connection, by upper-case table name.
QHash<QString, qint64> rowCounts(const QSqlDatabase& c) {
    QHash<QString, qint64> counts;
    QStringList tables;
    {
        QSqlQuery q(c);
        if (!q.exec(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"))) {
            throw DbError::fromDriver(q.lastError());
        }
        while (q.next()) {
            tables << q.value(0).toString();
        }
    }
    for (const QString& t : tables) {
        QSqlQuery q(c);
        QString quoted = t;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (!q.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(quoted)) || !q.next()) {
            throw DbError::fromDriver(q.lastError());
        }
        counts.insert(t.toUpper(), q.value(0).toLongLong());
    }
    return counts;
}

// ---------------------------------------------------------------------------------------------------
// The swap journal. Every replacing file is prepared beside its target; the journal, written before
// the first rename, says a swap is under way; "committed" is written once the new set is in place and
// has opened. A start that finds a journal rolls the swap back (prepared) or finishes it (committed),
// so that after any interruption the data root holds the old set or the new set, whole.

} // namespace

QString swapJournalPath(const QString& databasePath) {
    return databasePath + QStringLiteral(".swap");
}

namespace {

struct SwapPaths {
    QString live, previous, staged, journal, images, imagesOld, imagesNew;

    SwapPaths(const QString& databasePath, const QString& imagesFolder)
        : live(databasePath), previous(databasePath + QStringLiteral(".restore-old")),
          staged(databasePath + QStringLiteral(".restore-new")), journal(swapJournalPath(databasePath)) {
        images = QDir::cleanPath(imagesFolder);
        imagesOld = images + QStringLiteral(".restore-old");
        imagesNew = images + QStringLiteral(".restore-new");
    }
};

bool writeJournal(const SwapPaths& p, const QString& state, bool withImages) {
    const QString tmp = p.journal + QStringLiteral(".tmp");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    f.write(QStringLiteral("state=%1\nimages=%2\n").arg(state, withImages ? QStringLiteral("1") : QStringLiteral("0")).toUtf8());
    const bool ok = f.flush() && durable::syncFile(f.handle(), tmp);
    f.close();
    if (!ok || !renameOver(tmp, p.journal)) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

QString journalState(const SwapPaths& p, bool* withImages) {
    QFile f(p.journal);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString state;
    *withImages = true; // an unreadable journal is rolled back as fully as possible
    const QStringList lines = QString::fromUtf8(f.read(4096)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("state="))) {
            state = line.mid(6).trimmed();
        } else if (line == QStringLiteral("images=0")) {
            *withImages = false;
        }
    }
    return state.isEmpty() ? QStringLiteral("prepared") : state;
}

// Puts the old set back: the previous database file over the live one, the old pictures folder in
// place of the new one.
void rollbackSwap(const SwapPaths& p) {
    if (exists(p.previous)) {
        struct stat a {}, b {};
        const bool same = ::stat(QFile::encodeName(p.previous).constData(), &a) == 0 &&
                          ::stat(QFile::encodeName(p.live).constData(), &b) == 0 && a.st_dev == b.st_dev &&
                          a.st_ino == b.st_ino;
        if (same) {
            // Still two names of the one old file (the swap had not replaced it): renaming one over
            // the other would do nothing.
            durable::remove(p.previous);
        } else {
            // A rollback journal beside the new file is that file's (its first opening turns it to the
            // write-ahead log): left there, it would be played back over the previous file.
            removeSidecars(p.live);
            QFile::remove(p.live + QStringLiteral("-journal"));
            renameOver(p.previous, p.live);
        }
        syncFolderOf(p.live);
    }
    if (exists(p.imagesOld)) {
        if (exists(p.images)) {
            removeTree(p.imagesNew);
            renameOver(p.images, p.imagesNew);
        }
        renameOver(p.imagesOld, p.images);
        syncFolderOf(p.images);
    }
    removeDatabaseFile(p.staged);
    removeTree(p.imagesNew);
    durable::remove(p.journal);
}

// The new set is in place: what was kept of the old one goes.
void finishSwap(const SwapPaths& p) {
    durable::remove(p.previous);
    removeTree(p.imagesOld);
    removeTree(p.imagesNew);
    removeDatabaseFile(p.staged);
    durable::remove(p.journal);
}

// Swaps the checked staged database (and, withImages, the prepared pictures folder) in for the live
// ones, and reopens the connection on the result; on any failure the old set is put back and reopened.
void swapIn(const Context& ctx, const QString& staged, bool withImages, const Progress& progress = {}) {
    const SwapPaths p(ctx.databasePath, ctx.imagesFolder);

    // Fold the write-ahead log into the file so that nothing lives only in -wal when it is removed. The
    // swap keeps the previous file without its log and then removes the log: a checkpoint that failed or
    // did not finish would lose committed commands, or leave the kept file half written. It stops the
    // swap before anything is replaced.
    bool checkpointBusy = false;
    try {
        QSqlQuery q = ctx.db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        checkpointBusy = q.next() && q.value(0).toInt() != 0;
    } catch (const DbError& e) {
        fail(QStringLiteral("La base de données n'a pu être remplacée.\n") + e.text(), e.cause(), e.detail());
    }
    if (checkpointBusy) {
        fail(QStringLiteral("La base de données n'a pu être remplacée.\n") + DbError::causeText(Cause::Busy),
             Cause::Busy);
    }
    if (ctx.obj) {
        ctx.obj->close();
    }
    ctx.db.close();

    bool journaled = false;
    try {
        if (staged != p.staged) {
            removeDatabaseFile(p.staged);
            if (!renameOver(staged, p.staged)) {
                failSystem(QStringLiteral("Impossible de préparer la base de données à côté de %1").arg(nativePath(p.live)));
            }
        }
        durable::remove(p.previous);
        // The previous file is kept under another name (a second link to it, or a copy) until the new
        // set is in place.
        if (!durable::link(p.live, p.previous)) {
            copyOrFail(p.live, p.previous,
                       QStringLiteral("Impossible de conserver la base de données actuelle"));
            syncFolderOf(p.live);
        }
        if (!writeJournal(p, QStringLiteral("prepared"), withImages)) {
            failSystem(QStringLiteral("Impossible d'écrire le journal de restauration %1").arg(nativePath(p.journal)));
        }
        journaled = true;
        if (withImages) {
            removeTree(p.imagesOld);
            if (exists(p.images) && !renameOver(p.images, p.imagesOld)) {
                failSystem(QStringLiteral("Impossible de remplacer le dossier des images %1").arg(nativePath(p.images)));
            }
            if (!renameOver(p.imagesNew, p.images)) {
                failSystem(QStringLiteral("Impossible de restaurer le dossier des images %1").arg(nativePath(p.images)));
            }
            syncFolderOf(p.images);
        }
        // A log left beside the file would be replayed over the new one.
        removeSidecars(p.live);
        if (!renameOver(p.staged, p.live)) {
            failSystem(QStringLiteral("Impossible de remplacer la base de données %1").arg(nativePath(p.live)));
        }
        syncFolderOf(p.live);
        report(progress, QStringLiteral("Ouverture de la base restaurée"), 3, 3);
        ctx.db.open(p.live);
        if (!writeJournal(p, QStringLiteral("committed"), withImages)) {
            failSystem(QStringLiteral("Impossible d'écrire le journal de restauration %1").arg(nativePath(p.journal)));
        }
    } catch (const std::exception& thrown) {
        const auto* dbe = dynamic_cast<const DbError*>(&thrown);
        const DbError e = dbe ? *dbe : DbError(QString::fromLocal8Bit(thrown.what()));
        ctx.db.close();
        if (journaled) {
            rollbackSwap(p);
        } else {
            QFile::remove(p.previous);
            removeDatabaseFile(p.staged);
        }
        try {
            ctx.db.open(p.live);
        } catch (const DbError& again) {
            fail(e.text() + QStringLiteral("\nLa base de données n'a pu être rouverte : ") + again.text(),
                 e.cause(), e.detail());
        }
        throw;
    }
    finishSwap(p);
    // A restored file may never have had the planner's statistics (an older version's backup).
    ctx.db.optimize();
}

// A server's rows are replaced by the checked file's in one transaction of the server (it keeps them
// all or none), and the prepared pictures folder is swapped around it under the journal of a file's
// restore: a failure, or a kill before the rows were committed, puts the old pictures back.
void serverSwapIn(const Context& ctx, const QString& restored, const Progress& progress = {}) {
    const SwapPaths p(ctx.databasePath, ctx.imagesFolder);
    QDir().mkpath(QFileInfo(p.journal).absolutePath());
    if (ctx.obj) {
        ctx.obj->close();
    }
    Database source(QStringLiteral("cartovanel_restore_source"));
    try {
        source.open(restored);
    } catch (const DbError& e) {
        fail(QStringLiteral("La base de données de la sauvegarde n'a pu être ouverte.\n") + e.text(), e.cause(),
             e.detail());
    }
    bool journaled = false;
    try {
        // No file is replaced on a server: the journal's rollback only brings the pictures back.
        QFile::remove(p.previous);
        if (!writeJournal(p, QStringLiteral("prepared"), true)) {
            failSystem(QStringLiteral("Impossible d'écrire le journal de restauration %1").arg(nativePath(p.journal)));
        }
        journaled = true;
        removeTree(p.imagesOld);
        if (exists(p.images) && !renameOver(p.images, p.imagesOld)) {
            failSystem(QStringLiteral("Impossible de remplacer le dossier des images %1").arg(nativePath(p.images)));
        }
        if (!renameOver(p.imagesNew, p.images)) {
            failSystem(QStringLiteral("Impossible de restaurer le dossier des images %1").arg(nativePath(p.images)));
        }
        syncFolderOf(p.images);
        report(progress, QStringLiteral("Restauration de la base"), 3, 3);
        Migration::copy(source, ctx.db, true);
    } catch (...) {
        source.close();
        if (journaled) {
            rollbackSwap(p);
        }
        throw;
    }
    source.close();
    // The rows are the archive's: the old pictures go, whatever the journal can still say.
    writeJournal(p, QStringLiteral("committed"), true);
    finishSwap(p);
}

// ---------------------------------------------------------------------------------------------------

QStringList plainFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool isPicture(const QString& name) {
    return name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive);
}

void ensureOpen(const Context& ctx) {
    if (!ctx.db.isOpen()) {
        fail(QStringLiteral("La base de données n'est pas ouverte."));
    }
}

// A private work folder for one run, inside the backup folder; removed when the run ends, and by the
// next start if the run was killed.
class WorkFolder {
public:
    explicit WorkFolder(const Context& ctx) : dir_(ctx.backupFolder + QStringLiteral(".work-XXXXXX")) {
        if (!dir_.isValid()) {
            fail(QStringLiteral("Impossible de créer un dossier de travail dans %1.").arg(nativePath(ctx.backupFolder)),
                 Cause::Other, dir_.errorString());
        }
    }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

qint64 folderSize(const QString& folder) {
    qint64 total = 0;
    for (const QString& f : plainFiles(folder)) {
        total += fileSize(folder + f);
    }
    return total;
}

QString megabytes(qint64 bytes) {
    return QString::number(std::max<qint64>(1, (bytes + (1 << 20) - 1) >> 20));
}

// Refuses the work when the disk holding `folder` lacks `needed` bytes (with a margin).
void requireSpace(const QString& folder, qint64 needed) {
    QStorageInfo disk(folder);
    disk.refresh();
    if (!disk.isValid()) {
        return;
    }
    const qint64 margin = 4 << 20;
    if (disk.bytesAvailable() < needed + margin) {
        fail(QStringLiteral("Place insuffisante sur le disque de %1 : %2 Mo nécessaires, %3 Mo libres.\n%4")
                 .arg(nativePath(folder), megabytes(needed + margin), megabytes(disk.bytesAvailable()),
                      DbError::causeText(Cause::DiskFull)),
             Cause::DiskFull);
    }
}

[[noreturn]] void failArchive(const QString& source, const Cabinet::Error& e) {
    const QString detail = QString::fromStdString(e.text);
    switch (e.kind) {
    case Cabinet::Failure::DiskFull:
        fail(QStringLiteral("La sauvegarde %1 n'a pu être décompressée.\n%2")
                 .arg(nativePath(source), DbError::causeText(Cause::DiskFull)),
             Cause::DiskFull, detail);
    case Cabinet::Failure::Cancelled:
        failCancelled();
    case Cabinet::Failure::Io:
        fail(QStringLiteral("La sauvegarde %1 n'a pu être lue ou décompressée.\n%2")
                 .arg(nativePath(source), DbError::causeText(Cause::Io)),
             Cause::Io, detail);
    case Cabinet::Failure::Damaged:
    case Cabinet::Failure::None:
        break;
    }
    fail(QStringLiteral("La sauvegarde %1 est endommagée ou n'est pas une sauvegarde de Cartovanel : elle ne "
                        "peut être restaurée.")
             .arg(nativePath(source)),
         Cause::Corrupt, detail);
}

bool isBareName(const std::string& stored) {
    if (stored.empty() || stored == "." || stored == ".." || stored.find_first_of("/\\:") != std::string::npos) {
        return false;
    }
    return std::none_of(stored.begin(), stored.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Everything under `folder` readable by the user only.
void restrictToOwner(const QString& path) {
    ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0700 : 0600);
}

} // namespace

QString proposedBackupName(const QDate& day) {
    return QStringLiteral("BANK_ACCESS_BACKUP_") + day.toString(QStringLiteral("dd_MM_yyyy")) +
           QStringLiteral(".bkp");
}

QString deletionBackupName(const QDateTime& when) {
    return QStringLiteral("DEL_FILE_BACKUP_") + when.toString(QStringLiteral("dd_MM_yyyy_hh_mm_ss")) +
           QStringLiteral(".bkp");
}

QString safetyBackupName(const QDateTime& when) {
    return QStringLiteral("AVANT_RESTAURATION_") + when.toString(QStringLiteral("dd_MM_yyyy_hh_mm_ss")) +
           QStringLiteral(".bkp");
}

QString upgradeBackupName(int fromVersion, const QDateTime& when) {
    return QStringLiteral("AVANT_MISE_A_JOUR_V%1_").arg(fromVersion) +
           when.toString(QStringLiteral("dd_MM_yyyy_hh_mm_ss")) + QStringLiteral(".bkp");
}

// The backup folder holds copies of every account: the user's only, whatever the umask of the process
// and whatever mode an older version gave it.
void makePrivateFolder(const QString& folder) {
    QDir().mkpath(folder);
    struct stat st {};
    const QByteArray p = QFile::encodeName(folder);
    if (::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0) {
        ::chmod(p.constData(), (st.st_mode & 0700) | 0700);
    }
}

QString uniquePath(const QString& folder, const QString& name) {
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    if (!exists(dir + name)) {
        return dir + name;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = dir + stem + QStringLiteral("_%1").arg(n) + ext;
        if (!exists(candidate)) {
            return candidate;
        }
    }
}

QString compactionWorkPath(const QString& databasePath) {
    const QFileInfo f(databasePath);
    QString name = f.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    name.insert(dot < 0 ? name.size() : dot, QLatin1Char('~'));
    return f.absolutePath() + QLatin1Char('/') + name;
}

QString targetProblem(const Context& ctx, const QString& path) {
    const QFileInfo target(path);
    // The folder the archive would go into, with every link resolved (the file itself may not exist).
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    const QString file = target.exists() ? target.canonicalFilePath() : folder + QLatin1Char('/') + target.fileName();
    const auto inside = [&](const QString& dir) {
        const QString d = QFileInfo(dir).canonicalFilePath();
        return !d.isEmpty() && (file == d || file.startsWith(d + QLatin1Char('/')));
    };
    const QString live = QFileInfo(ctx.databasePath).canonicalFilePath();
    const QStringList databaseFiles{live, live + QStringLiteral("-wal"), live + QStringLiteral("-shm")};
    if (databaseFiles.contains(file) || inside(QFileInfo(ctx.databasePath).absolutePath()) ||
        inside(ctx.imagesFolder)) {
        return QStringLiteral("Une sauvegarde ne peut être écrite sur la base de données ni dans son dossier "
                              "%1.{CR}Choisissez un autre emplacement, par exemple le dossier %2.")
            .arg(nativePath(QFileInfo(ctx.databasePath).absolutePath()), nativePath(ctx.backupFolder));
    }
    return {};
}

namespace {

// The absolute path an archive may be written at, once the database is open, the target allowed, its
// folder there and room enough for the copy.
QString checkedTarget(const Context& ctx, const QString& archivePath) {
    ensureOpen(ctx);
    const QString target = QFileInfo(archivePath).absoluteFilePath();
    const QString problem = targetProblem(ctx, target);
    if (!problem.isEmpty()) {
        fail(problem);
    }
    makePrivateFolder(ctx.backupFolder);
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
        fail(QStringLiteral("La sauvegarde n'a pu être écrite : le dossier %1 n'existe pas.")
                 .arg(nativePath(QFileInfo(target).absolutePath())));
    }
    requireSpace(ctx.backupFolder, fileSize(ctx.databasePath) + fileSize(ctx.databasePath + QStringLiteral("-wal")));
    return target;
}

// Writes the archive of the open database and of the pictures at a checked target; the history row,
// when there is one, is the caller's. With damagedAsItIs a database that cannot be compacted because it
// is damaged goes into the archive page for page, as it is. onCopy may still write into the copy before
// it is archived; beforePlacing runs once the archive is whole on the disk, before it takes its place.
void writeArchive(const Context& ctx, const QString& target, const Progress& progress, bool damagedAsItIs = false,
                  const std::function<void(const QString& copy)>& onCopy = {},
                  const std::function<void()>& beforePlacing = {}) {
    const QString dbName = QFileInfo(ctx.databasePath).fileName();
    const QString images = ctx.imagesFolder;
    WorkFolder scratch(ctx);
    const bool inBackupFolder = QDir(QFileInfo(target).absolutePath()) == QDir(ctx.backupFolder);
    const QString work = inBackupFolder ? scratch.filePath(QStringLiteral("temp.cab")) : target + QStringLiteral(".tmp");
    try {
        report(progress, QStringLiteral("Compression : ") + dbName, 0, 1000);
        const QString copy = scratch.filePath(dbName);
        try {
            try {
                vacuumInto(ctx.db, copy);
            } catch (const DbError& e) {
                if (!damagedAsItIs || e.cause() != Cause::Corrupt || ctx.db.dialect() != SqlDialect::SQLite) {
                    throw;
                }
                QFile::remove(copy);
                copyPages(ctx.db, copy);
            }
            if (onCopy) {
                onCopy(copy);
            }
        } catch (const DbError& e) {
            fail(QStringLiteral("La copie de la base de données a échoué : ") + e.text(), e.cause(), e.detail());
        }
        if (stopRequested(ctx)) {
            failCancelled();
        }

        std::vector<Cabinet::Entry> entries;
        entries.push_back({dbName.toStdString(), QFile::encodeName(copy).toStdString()});
        qint64 totalBytes = fileSize(copy);
        for (const QString& f : plainFiles(images)) {
            if (f.compare(dbName, Qt::CaseInsensitive) != 0) { // the database entry keeps its name
                entries.push_back({f.toStdString(), QFile::encodeName(images + f).toStdString()});
                totalBytes += fileSize(images + f);
            }
        }
        requireSpace(QFileInfo(target).absolutePath(), totalBytes);
        // The gauge follows the bytes written (the archive is smaller than its contents, so it may end
        // short of full), the task names the file being compressed.
        QString current = dbName;
        int lastPermille = 0;
        Cabinet::Error error;
        const bool ok = Cabinet::write(
            QFile::encodeName(work).toStdString(), entries,
            [&](const std::string& name, int) {
                current = QString::fromStdString(name);
                report(progress, QStringLiteral("Compression : ") + current, lastPermille, 1000);
            },
            &error,
            [&](std::uint64_t written) {
                lastPermille = int(std::min<std::uint64_t>(
                    999, written * 1000 / std::uint64_t(std::max<qint64>(1, totalBytes))));
                report(progress, QStringLiteral("Compression : ") + current, lastPermille, 1000);
                return !stopRequested(ctx);
            });
        if (!ok) {
            if (error.kind == Cabinet::Failure::Cancelled) {
                failCancelled();
            }
            const Cause cause = error.kind == Cabinet::Failure::DiskFull ? Cause::DiskFull : Cause::Io;
            fail(QStringLiteral("La sauvegarde n'a pu être écrite dans %1.\n%2")
                     .arg(nativePath(target), cause == Cause::DiskFull ? DbError::causeText(cause)
                                                                        : QString::fromStdString(error.text)),
                 cause, QString::fromStdString(error.text));
        }
        if (!syncPath(work)) {
            failSystem(QStringLiteral("La sauvegarde n'a pu être écrite sur le disque"));
        }
        restrictToOwner(work);
        if (beforePlacing) {
            beforePlacing();
        }
        if (!renameOver(work, target)) {
            failSystem(QStringLiteral("La sauvegarde n'a pu être placée dans %1").arg(nativePath(target)));
        }
        syncFolderOf(target);
        report(progress, QStringLiteral("Sauvegarde de la base"), 1000, 1000);
    } catch (...) {
        QFile::remove(work);
        throw;
    }
}

} // namespace

namespace {

// The history row of an archive, under the id the live base gives it next, into any connection.
struct HistoryRow {
    qint64 id = -1;
    QVariantMap values;

    HistoryRow(const Context& ctx, const QString& description, const QString& target) {
        const QDateTime when = now(ctx);
        BackupRow r;
        r.DateSav = when.date();
        r.TimeSav = when.time().toString(QStringLiteral("hh:mm"));
        r.Description = description;
        r.Path = target;
        values = r.values();
        values.remove(QStringLiteral("Id"));
        if (ctx.db.dialect() == SqlDialect::PostgreSQL) {
            // The identity hands the id out now, so that no other row can take it meanwhile.
            id = ctx.db.scalar(QStringLiteral("SELECT nextval(pg_get_serial_sequence('backup', 'id'))"));
            return;
        }
        // AUTOINCREMENT never gives an id twice: the next one is past the highest ever given.
        id = ctx.db.scalar(QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM BACKUP"));
        if (ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='sqlite_sequence'")) > 0) {
            id = std::max(id, ctx.db.scalar(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM sqlite_sequence "
                                                           "WHERE name='BACKUP'")));
        }
        ++id;
    }
    QString sql() const {
        QStringList columns{QStringLiteral("Id")}, marks{QStringLiteral("?")};
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            columns << it.key();
            marks << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO BACKUP(%1) VALUES(%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    QVariantList binds() const {
        QVariantList b{id};
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            b << it.value();
        }
        return b;
    }
    // Into the archive's copy of the base, so that the archive carries the record of its own making.
    void writeInto(const QString& copy) const {
        const QString name = QStringLiteral("cartovanel-history-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            c.setDatabaseName(copy);
            QSqlError error;
            if (c.open()) {
                QSqlQuery q(c);
                if (!q.prepare(sql())) {
                    error = q.lastError();
                } else {
                    for (const QVariant& v : binds()) {
                        q.addBindValue(v);
                    }
                    if (!q.exec()) {
                        error = q.lastError();
                    }
                }
            } else {
                error = c.lastError();
            }
            c.close();
            if (error.isValid()) {
                QSqlDatabase::removeDatabase(name);
                throw DbError::fromDriver(error);
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
};

void backupWithRow(const Context& ctx, const QString& archivePath, const QString& description,
                   const Progress& progress, const QString& passphrase, bool damagedAsItIs) {
    const QString target = checkedTarget(ctx, archivePath);
    // The archive's copy carries its own history row. The live base gets the same row in a transaction
    // begun once the archive is whole on the disk and committed once it stands in its place: the history
    // never names an archive a failure or a power cut left missing or cut short, and a base that cannot
    // take the row (busy, full) stops the backup before any archive already there is replaced.
    const HistoryRow row(ctx, description, target);
    const auto intoCopy = [&row](const QString& copy) { row.writeInto(copy); };
    std::optional<Transaction> tr;
    const auto recordRow = [&] {
        tr.emplace(ctx.db);
        ctx.db.execute(row.sql(), row.binds());
    };
    if (passphrase.isEmpty()) {
        writeArchive(ctx, target, progress, damagedAsItIs, intoCopy, recordRow);
    } else {
        // The plain archive stays in the private work folder, removed when the scope ends.
        WorkFolder work(ctx);
        const QString plain = work.filePath(QStringLiteral("archive.cab"));
        writeArchive(ctx, plain, progress, damagedAsItIs, intoCopy);
        report(progress, QStringLiteral("Chiffrement de la sauvegarde"), 0, 1);
        recordRow();
        BackupCrypto::seal(plain, target, passphrase);
        syncFolderOf(target);
    }
    tr->commit();
}

} // namespace

void backup(const Context& ctx, const QString& archivePath, const QString& description, const Progress& progress,
            const QString& passphrase) {
    backupWithRow(ctx, archivePath, description, progress, passphrase, false);
}

QString backupBeforeUpgrade(const Context& ctx, int fromVersion, const Progress& progress) {
    // The file is not written to before its upgrade, so this archive has no history row of its own:
    // the caller adds one once the upgrade is done.
    const QString target = checkedTarget(ctx, uniquePath(ctx.backupFolder, upgradeBackupName(fromVersion, now(ctx))));
    writeArchive(ctx, target, progress);
    return target;
}

QDateTime archiveDate(const QString& archivePath) {
    return QFileInfo(archivePath).lastModified();
}

QString restore(const Context& ctx, const QString& archivePath, const Progress& progress, const QString& passphrase) {
    ensureOpen(ctx);
    QString source = QFileInfo(archivePath).absoluteFilePath();
    if (!QFileInfo(source).isFile()) {
        fail(QStringLiteral("Le fichier de sauvegarde %1 est introuvable.").arg(nativePath(source)));
    }
    makePrivateFolder(ctx.backupFolder);
    // A sealed archive is opened into the private work folder first: a wrong passphrase or a changed
    // file stops here, before anything is read from it.
    std::optional<WorkFolder> opened;
    if (BackupCrypto::isSealed(source)) {
        if (passphrase.isEmpty()) {
            fail(QStringLiteral("La sauvegarde %1 est chiffrée : sa phrase secrète est nécessaire pour la "
                                "restaurer.")
                     .arg(nativePath(source)));
        }
        report(progress, QStringLiteral("Déchiffrement de la sauvegarde"), 0, 1);
        opened.emplace(ctx);
        const QString plain = opened->filePath(QStringLiteral("archive.cab"));
        BackupCrypto::open(source, plain, passphrase);
        source = plain;
    }
    const SwapPaths paths(ctx.databasePath, ctx.imagesFolder);
    const QString dbName = QFileInfo(ctx.databasePath).fileName();
    const auto keepGoing = [&ctx] { return !stopRequested(ctx); };

    report(progress, QStringLiteral("Décompression des fichiers ..."), 0, 1);
    WorkFolder workFolder(ctx);
    // The directory first: nothing is written before the archive says what it holds and how big it is.
    std::vector<Cabinet::Stored> stored;
    Cabinet::Error error;
    if (!Cabinet::list(QFile::encodeName(source).toStdString(), &stored, &error)) {
        failArchive(source, error);
    }
    if (int(stored.size()) > kMaxEntries) {
        fail(QStringLiteral("La sauvegarde %1 contient %2 fichiers : ce n'est pas une sauvegarde de Cartovanel.")
                 .arg(nativePath(source))
                 .arg(stored.size()),
             Cause::Corrupt);
    }
    std::string dbEntry;
    std::set<std::string> wanted;
    QStringList pictures;
    QSet<QString> pictureNames;
    qint64 dbSize = 0, picturesSize = 0;
    for (const Cabinet::Stored& s : stored) {
        if (!isBareName(s.name)) {
            fail(QStringLiteral("La sauvegarde %1 contient un fichier au nom non valable (%2) : elle n'est pas "
                                "restaurée.")
                     .arg(nativePath(source), QString::fromStdString(s.name).left(80)),
                 Cause::Corrupt);
        }
        const QString name = QString::fromStdString(s.name);
        if (name == dbName || (dbEntry.empty() && name.compare(dbName, Qt::CaseInsensitive) == 0)) {
            if (!dbEntry.empty()) {
                wanted.erase(dbEntry);
            }
            dbEntry = s.name;
            dbSize = qint64(s.size);
            wanted.insert(s.name);
        } else if (isPicture(name) && !pictureNames.contains(name)) {
            pictureNames.insert(name);
            pictures << name;
            picturesSize += qint64(s.size);
            wanted.insert(s.name);
        }
    }
    if (dbEntry.empty() || dbSize <= 0) {
        fail(QStringLiteral("La sauvegarde %1 ne contient pas de base de données (%2).").arg(nativePath(source), dbName),
             Cause::Corrupt);
    }
    // Room for the extracted files, the safety backup of today's data, and the staged copies beside them.
    const qint64 current = fileSize(ctx.databasePath) + folderSize(ctx.imagesFolder);
    const qint64 incoming = dbSize + picturesSize;
    const bool sameDisk = QStorageInfo(ctx.backupFolder) == QStorageInfo(QFileInfo(ctx.databasePath).absolutePath());
    if (sameDisk) {
        requireSpace(ctx.backupFolder, 2 * incoming + current);
    } else {
        requireSpace(ctx.backupFolder, incoming + current);
        requireSpace(QFileInfo(ctx.databasePath).absolutePath(), incoming);
    }

    const QString extracted = workFolder.filePath(QStringLiteral("x"));
    QDir().mkpath(extracted);
    if (!Cabinet::extract(QFile::encodeName(source).toStdString(), QFile::encodeName(extracted).toStdString(), wanted,
                          &error, keepGoing)) {
        failArchive(source, error);
    }
    const QString newDb = extracted + QLatin1Char('/') + QString::fromStdString(dbEntry);
    for (const Cabinet::Stored& s : stored) {
        if (wanted.count(s.name) && fileSize(extracted + QLatin1Char('/') + QString::fromStdString(s.name)) != qint64(s.size)) {
            failArchive(source, {Cabinet::Failure::Damaged, "truncated entry " + s.name});
        }
    }
    report(progress, QStringLiteral("Vérification de la base"), 1, 3);
    const QString problem = checkForeignDatabase(newDb);
    if (!problem.isEmpty()) {
        fail(QStringLiteral("La base de données de la sauvegarde %1 est refusée : %2.\nLa base de données actuelle "
                            "n'a pas été modifiée.")
                 .arg(nativePath(source), problem),
             Cause::Corrupt);
    }
    if (stopRequested(ctx)) {
        failCancelled();
    }

    // Today's data are kept before anything is replaced, so that a wrong restore can itself be undone.
    report(progress, QStringLiteral("Sauvegarde des données actuelles"), 1, 3);
    // A damaged database is what a restore is most often for: it is kept as it is rather than refused.
    const QString safety = uniquePath(ctx.backupFolder, safetyBackupName(now(ctx)));
    backupWithRow(ctx, safety, kSafetyDescription, {}, {}, true);

    // Everything that needs disk space is written before anything is replaced.
    report(progress, QStringLiteral("Restauration de la base"), 2, 3);
    Finally dropStaged([&] {
        removeDatabaseFile(paths.staged);
        removeTree(paths.imagesNew);
    });
    const bool onServer = ctx.db.dialect() == SqlDialect::PostgreSQL;
    if (!onServer) {
        copyOrFail(newDb, paths.staged,
                   QStringLiteral("Impossible d'écrire la base restaurée à côté de %1").arg(nativePath(ctx.databasePath)),
                   keepGoing);
    }
    removeTree(paths.imagesNew);
    if (!QDir().mkpath(paths.imagesNew)) {
        fail(QStringLiteral("Impossible de préparer le dossier des images %1.").arg(nativePath(paths.imagesNew)));
    }
    restrictToOwner(paths.imagesNew);
    // The new pictures folder: the archive's pictures, and every file of today's folder that is not a
    // picture (those are not part of a restore).
    for (const QString& f : plainFiles(ctx.imagesFolder)) {
        if (!isPicture(f)) {
            copyOrFail(ctx.imagesFolder + f, paths.imagesNew + QLatin1Char('/') + f,
                       QStringLiteral("Impossible de préparer le fichier %1").arg(f), keepGoing);
        }
    }
    for (const QString& p : pictures) {
        const QString from = extracted + QLatin1Char('/') + p;
        const QString to = paths.imagesNew + QLatin1Char('/') + p;
        QFile::remove(to);
        if (!renameOver(from, to)) {
            copyOrFail(from, to, QStringLiteral("Impossible d'écrire l'image %1").arg(p), keepGoing);
        } else {
            syncPath(to);
        }
    }
    syncPath(paths.imagesNew, true);
    if (stopRequested(ctx)) {
        failCancelled();
    }

    report(progress, QStringLiteral("Restauration des images"), 3, 3);
    if (onServer) {
        serverSwapIn(ctx, newDb, progress);
    } else {
        swapIn(ctx, paths.staged, true, progress);
    }
    // The restored set is in place: the restore is done. Its line in the history is a note about it;
    // failing to write that line (a disk that failed just now) must not tell the user the restore
    // failed while the restored data is what the program now holds.
    try {
        ctx.dm1.addBackupRow(kRestoreDescription, source, now(ctx));
    } catch (const DbError&) {
    }
    return safety;
}

void compact(const Context& ctx, const Progress& progress) {
    ensureOpen(ctx);
    if (ctx.db.dialect() != SqlDialect::SQLite) {
        fail(QStringLiteral("Le compactage s'applique à une base de données dans un fichier : un serveur "
                            "PostgreSQL range lui-même ses tables."));
    }
    const QString live = ctx.databasePath;
    const QString work = compactionWorkPath(live);
    report(progress, QStringLiteral("Compactage de la base"), 0, 2);

    removeDatabaseFile(work);
    if (QFileInfo::exists(work)) {
        fail(QStringLiteral("Impossible de supprimer l'ancienne copie de travail %1.").arg(nativePath(work)));
    }
    Finally dropWork([&] { removeDatabaseFile(work); });
    requireSpace(QFileInfo(live).absolutePath(), fileSize(live) + fileSize(live + QStringLiteral("-wal")));
    try {
        vacuumInto(ctx.db, work);
    } catch (const DbError& e) {
        fail(QStringLiteral("Le compactage de la base de données a échoué : ") + e.text(), e.cause(), e.detail());
    }
    if (!syncPath(work)) {
        failSystem(QStringLiteral("Le compactage de la base de données a échoué"));
    }
    report(progress, QStringLiteral("Vérification de la base"), 1, 2);

    // Repair check: the compacted copy must be sound and hold every row of the live base.
    QHash<QString, qint64> copied;
    {
        CheckConnection c(work);
        QStringList values;
        QString problem;
        if (!c.ok()) {
            problem = c.error();
        } else if (!c.column(QStringLiteral("PRAGMA integrity_check"), &values, &problem) ||
                   values != QStringList{QStringLiteral("ok")}) {
            problem = problem.isEmpty() ? values.mid(0, 3).join(QStringLiteral("; ")) : problem;
        } else {
            copied = rowCounts(c.connection());
        }
        if (!problem.isEmpty()) {
            fail(QStringLiteral("La base de données compactée est endommagée : %1.\nLa base de données n'a pas été "
                                "modifiée.")
                     .arg(problem),
                 Cause::Corrupt);
        }
    }
    removeSidecars(work);
    const QHash<QString, qint64> before = rowCounts(ctx.db.connection());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (copied.value(it.key(), -1) != it.value()) {
            fail(QStringLiteral("Le compactage a perdu des lignes de la table %1.\nLa base de données n'a "
                                "pas été modifiée.")
                     .arg(it.key()));
        }
    }
    swapIn(ctx, work, false);
    report(progress, QStringLiteral("Compactage de la base"), 2, 2);
    ctx.dm1.addBackupRow(kCompactDescription, live, now(ctx));
}

void recoverInterruptedWork(const QString& databasePath, const QString& imagesFolder, const QString& backupFolder) {
    const SwapPaths p(databasePath, imagesFolder);
    if (exists(p.journal)) {
        bool withImages = true;
        const QString state = journalState(p, &withImages);
        if (state == QStringLiteral("committed")) {
            finishSwap(p);
        } else {
            rollbackSwap(p);
        }
    } else {
        // Killed before the journal was written: nothing was replaced yet.
        if (!exists(p.images) && exists(p.imagesOld)) {
            renameOver(p.imagesOld, p.images);
        }
        QFile::remove(p.previous);
        removeDatabaseFile(p.staged);
        removeTree(p.imagesNew);
        removeTree(p.imagesOld);
    }
    QFile::remove(p.journal + QStringLiteral(".tmp"));

    // What older runs left beside the database: a previous file whose live one is gone comes back.
    const QString olderPrevious = databasePath + QStringLiteral(".previous");
    if (!exists(databasePath) && exists(olderPrevious)) {
        renameOver(olderPrevious, databasePath);
    }
    QFile::remove(olderPrevious);
    removeDatabaseFile(databasePath + QStringLiteral(".restore"));
    removeDatabaseFile(compactionWorkPath(databasePath));

    // Work folders of interrupted runs.
    const QRegularExpression work(QStringLiteral("^(\\.work-.{6}|restore-.{6}|backup-.{6})$"));
    for (const QFileInfo& f : QDir(backupFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (work.match(f.fileName()).hasMatch() && !f.isSymLink()) {
            QDir(f.absoluteFilePath()).removeRecursively();
        }
    }
    QFile::remove(backupFolder + QStringLiteral("temp.cab"));
    const QRegularExpression pictureWork(QStringLiteral("^\\.restore-(new|old)-.{6}$"));
    for (const QFileInfo& f : QDir(imagesFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (pictureWork.match(f.fileName()).hasMatch() && !f.isSymLink()) {
            QDir(f.absoluteFilePath()).removeRecursively();
        }
    }
}

} // namespace DatabaseBackup
