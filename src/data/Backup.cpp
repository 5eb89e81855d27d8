#include "data/Backup.h"

#include "app/Core.h"
#include "data/Cabinet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace DatabaseBackup {

namespace {

const QString kRestoreDescription = QStringLiteral("Restauration de la base de données");
const QString kCompactDescription = QStringLiteral("Compactage de la base de données");

[[noreturn]] void fail(const QString& text) {
    throw DbError(text);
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
    default:
        return QString::fromLocal8Bit(std::strerror(errno));
    }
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
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDWR);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

void syncFolderOf(const QString& path) {
    syncPath(QFileInfo(path).absolutePath(), true);
}

// Replaces `to` by `from` in one step, so that `to` always names a complete file.
bool renameOver(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Copies a file and flushes the copy; a partial copy is removed.
bool copySynced(const QString& from, const QString& to, QString* error) {
    QFile::remove(to);
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.errorString();
        return false;
    }
    QByteArray chunk;
    bool ok = true;
    while (ok && !(chunk = in.read(1 << 20)).isEmpty()) {
        ok = out.write(chunk) == chunk.size();
    }
    ok = ok && in.error() == QFileDevice::NoError && out.flush();
    if (ok && !(ok = ::fsync(out.handle()) == 0)) {
        *error = systemError();
    } else if (!ok) {
        *error = out.error() != QFileDevice::NoError ? out.errorString() : in.errorString();
    }
    out.close();
    if (!ok) {
        QFile::remove(to);
    }
    return ok;
}

void removeSidecars(const QString& dbFile) {
    QFile::remove(dbFile + QStringLiteral("-wal"));
    QFile::remove(dbFile + QStringLiteral("-shm"));
}

void removeDatabaseFile(const QString& dbFile) {
    QFile::remove(dbFile);
    removeSidecars(dbFile);
}

// A compacted, self-contained copy of the open database (the write-ahead log included).
void vacuumInto(Database& db, const QString& target) {
    if (db.transactionDepth() > 0) {
        fail(QStringLiteral(
            "Une opération est en cours sur la base de données ; réessayez lorsqu'elle sera terminée."));
    }
    db.exec(QStringLiteral("VACUUM INTO ?"), {QFileInfo(target).absoluteFilePath()});
}

// Row counts of every table of a connection, by upper-case table name.
QHash<QString, qint64> rowCounts(const QSqlDatabase& c) {
    QHash<QString, qint64> counts;
    QStringList tables;
    {
        QSqlQuery q(c);
        if (!q.exec(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"))) {
            throw DbError(q.lastError().text());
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
            throw DbError(q.lastError().text());
        }
        counts.insert(t.toUpper(), q.value(0).toLongLong());
    }
    return counts;
}

// Checks a database file on a connection of its own: the file must pass SQLite's integrity check and
// hold the program's main tables. Returns an empty text when it does, else what is wrong (in French).
// When counts is given, it receives the row count of every table.
QString checkDatabaseFile(const QString& path, QHash<QString, qint64>* counts = nullptr) {
    if (!QFileInfo(path).isFile()) {
        return QStringLiteral("fichier absent");
    }
    const QString name =
        QStringLiteral("cartovanel-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString problem;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        if (!c.open()) {
            problem = c.lastError().text();
        } else {
            QSqlQuery q(c);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
                problem =
                    QStringLiteral("ce n'est pas une base de données lisible (%1)").arg(q.lastError().text());
            } else {
                QStringList found;
                while (q.next()) {
                    found << q.value(0).toString();
                }
                if (found != QStringList{QStringLiteral("ok")}) {
                    problem = QStringLiteral("la vérification d'intégrité a échoué (%1)")
                                  .arg(found.mid(0, 3).join(QStringLiteral("; ")));
                }
            }
            q.finish();
            if (problem.isEmpty()) {
                QSqlQuery t(c);
                if (!t.exec(QStringLiteral(
                        "SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                        "upper(name) IN ('PROFILES','BANKACCOUNT','BANKOPERATION','BACKUP')")) ||
                    !t.next()) {
                    problem = t.lastError().text();
                } else if (t.value(0).toInt() != 4) {
                    problem = QStringLiteral("ce n'est pas une base de données Cartovanel");
                }
            }
            if (problem.isEmpty() && counts) {
                try {
                    *counts = rowCounts(c);
                } catch (const DbError& e) {
                    problem = e.text();
                }
            }
            c.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    removeSidecars(path);
    return problem;
}

// Puts `staged` (a checked database file beside the live one) in place of the live database. The
// previous file is kept under another name until the new one has opened; whatever fails before that
// brings the previous file back and reopens it. `apply` runs once the new file is in place and before
// it is opened (its own changes are undone by `undo` on failure).
void swapInDatabase(Core& core, const QString& staged, const std::function<void()>& apply = {},
                    const std::function<void()>& undo = {}) {
    const QString live = core.databasePath();
    const QString previous = live + QStringLiteral(".previous");

    // Fold the write-ahead log into the file so that nothing lives only in -wal when it is removed.
    try {
        core.db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DbError&) {
    }
    if (core.obj) {
        core.obj->close();
    }
    core.db.close();

    bool swapped = false;
    bool applied = false;
    try {
        removeDatabaseFile(previous);
        if (::link(QFile::encodeName(live).constData(), QFile::encodeName(previous).constData()) != 0) {
            QString err;
            if (!copySynced(live, previous, &err)) {
                fail(QStringLiteral("Impossible de conserver la base de données actuelle (%1).").arg(err));
            }
        }
        // A log left beside the file would be replayed over the new one.
        removeSidecars(live);
        if (!renameOver(staged, live)) {
            fail(QStringLiteral("Impossible de remplacer la base de données %1 (%2).")
                     .arg(nativePath(live), systemError()));
        }
        swapped = true;
        syncFolderOf(live);
        if (apply) {
            applied = true;
            apply();
        }
        core.db.open(live);
    } catch (const std::exception& e) {
        const QString why = dynamic_cast<const DbError*>(&e) ? static_cast<const DbError&>(e).text()
                                                             : QString::fromLocal8Bit(e.what());
        core.db.close();
        if (applied && undo) {
            try {
                undo();
            } catch (...) {
            }
        }
        if (swapped) {
            removeSidecars(live);
            renameOver(previous, live);
            syncFolderOf(live);
        }
        QFile::remove(staged);
        QFile::remove(previous);
        try {
            core.db.open(live);
        } catch (const DbError& again) {
            fail(why + QStringLiteral("\nLa base de données n'a pu être rouverte : ") + again.text());
        }
        fail(why);
    }
    QFile::remove(previous);
}

// Where an archive is built before it is moved over its target: beside the target, so that the move
// is a rename within one disk. In the program's backup folder that is the usual work file.
QString workFileFor(Core& core, const QString& target) {
    const QFileInfo t(target);
    if (QDir(t.absolutePath()) == QDir(core.paths.backup())) {
        return core.paths.backup() + QStringLiteral("temp.cab");
    }
    return t.absoluteFilePath() + QStringLiteral(".tmp");
}

QStringList plainFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

bool isPicture(const QString& name) {
    return name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive);
}

void ensureOpen(Core& core) {
    if (!core.db.isOpen()) {
        fail(QStringLiteral("La base de données n'est pas ouverte."));
    }
}

} // namespace

QString proposedBackupName(const QDate& day) {
    return QStringLiteral("BANK_ACCESS_BACKUP_") + day.toString(QStringLiteral("dd_MM_yyyy")) +
           QStringLiteral(".bkp");
}

QString deletionBackupName(const QDateTime& when) {
    return QStringLiteral("DEL_FILE_BACKUP_") + when.toString(QStringLiteral("dd_MM_yyyy_hh_mm_")) +
           QStringLiteral(".bkp");
}

QString compactionWorkPath(const QString& databasePath) {
    const QFileInfo f(databasePath);
    QString name = f.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    name.insert(dot < 0 ? name.size() : dot, QLatin1Char('~'));
    return f.absolutePath() + QLatin1Char('/') + name;
}

void backup(Core& core, const QString& archivePath, const QString& description, const Progress& progress) {
    ensureOpen(core);
    const QString target = QFileInfo(archivePath).absoluteFilePath();
    const QString dbName = QFileInfo(core.databasePath()).fileName();
    QDir().mkpath(core.paths.backup());
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
        fail(QStringLiteral("La sauvegarde n'a pu être écrite : le dossier %1 n'existe pas.")
                 .arg(nativePath(QFileInfo(target).absolutePath())));
    }

    // The history row goes in first so that the archive carries the record of its own making; it is
    // taken back if the archive cannot be made.
    core.dm1->addBackupRow(description, target);
    const qint64 rowId = core.db.scalar(QStringLiteral("SELECT MAX(Id) FROM BACKUP"));
    const QString work = workFileFor(core, target);
    try {
        report(progress, QStringLiteral("Compression : ") + dbName, 0, 1);
        QTemporaryDir scratch(core.paths.backup() + QStringLiteral("backup-XXXXXX"));
        if (!scratch.isValid()) {
            fail(QStringLiteral("Impossible de créer un dossier de travail dans %1 (%2).")
                     .arg(nativePath(core.paths.backup()), scratch.errorString()));
        }
        const QString copy = scratch.filePath(dbName);
        try {
            vacuumInto(core.db, copy);
        } catch (const DbError& e) {
            fail(QStringLiteral("La copie de la base de données a échoué : ") + e.text());
        }

        std::vector<Cabinet::Entry> entries;
        entries.push_back({dbName.toStdString(), QFile::encodeName(copy).toStdString()});
        const QString images = core.imagesFolder();
        QStringList pictures;
        for (const QString& f : plainFiles(images)) {
            if (f.compare(dbName, Qt::CaseInsensitive) != 0) { // the database entry keeps its name
                pictures << f;
                entries.push_back({f.toStdString(), QFile::encodeName(images + f).toStdString()});
            }
        }
        const int total = std::max<int>(1, int(pictures.size()));
        std::string error;
        const bool ok = Cabinet::write(
            QFile::encodeName(work).toStdString(), entries,
            [&](const std::string& name, int index) {
                report(progress, QStringLiteral("Compression : ") + QString::fromStdString(name),
                       std::min(index, total), total);
            },
            &error);
        if (!ok) {
            fail(QStringLiteral("La sauvegarde n'a pu être écrite dans %1 :\n%2")
                     .arg(nativePath(target), QString::fromStdString(error)));
        }
        if (!syncPath(work)) {
            fail(QStringLiteral("La sauvegarde n'a pu être écrite sur le disque (%1).").arg(systemError()));
        }
        if (!renameOver(work, target)) {
            fail(QStringLiteral("La sauvegarde n'a pu être placée dans %1 (%2).")
                     .arg(nativePath(target), systemError()));
        }
        syncFolderOf(target);
        report(progress, QStringLiteral("Sauvegarde de la base"), total, total);
    } catch (...) {
        QFile::remove(work);
        try {
            if (rowId >= 0) {
                Transaction tr(core.db);
                core.db.execute(QStringLiteral("DELETE FROM BACKUP WHERE Id=?"), {rowId});
                tr.commit();
            }
        } catch (const DbError&) {
        }
        throw;
    }
}

void restore(Core& core, const QString& archivePath, const Progress& progress) {
    ensureOpen(core);
    const QString source = QFileInfo(archivePath).absoluteFilePath();
    if (!QFileInfo(source).isFile()) {
        fail(QStringLiteral("Le fichier de sauvegarde %1 est introuvable.").arg(nativePath(source)));
    }
    QDir().mkpath(core.paths.backup());
    const QString live = core.databasePath();
    const QString dbName = QFileInfo(live).fileName();

    // Work on a copy of the archive, so the chosen file is only read once.
    const QString work = core.paths.backup() + QStringLiteral("temp.cab");
    Finally dropWork([&] {
        if (work != source) {
            QFile::remove(work);
        }
    });
    if (work != source) {
        QFile::remove(work);
        if (!QFile::copy(source, work)) {
            fail(QStringLiteral("Impossible de copier la sauvegarde %1 dans %2.")
                     .arg(nativePath(source), nativePath(work)));
        }
    }

    std::vector<std::string> names;
    std::string error;
    if (!Cabinet::list(QFile::encodeName(work).toStdString(), &names, &error)) {
        fail(QStringLiteral("Le fichier %1 n'est pas une sauvegarde lisible :\n%2")
                 .arg(nativePath(source), QString::fromStdString(error)));
    }
    const int total = int(names.size()) + 1;
    report(progress, QStringLiteral("Décompression des fichiers ..."), 0, total);

    QTemporaryDir extracted(core.paths.backup() + QStringLiteral("restore-XXXXXX"));
    if (!extracted.isValid()) {
        fail(QStringLiteral("Impossible de créer un dossier de travail dans %1 (%2).")
                 .arg(nativePath(core.paths.backup()), extracted.errorString()));
    }
    std::vector<std::string> bare;
    if (!Cabinet::extract(QFile::encodeName(work).toStdString(),
                          QFile::encodeName(extracted.path()).toStdString(), &bare, &error)) {
        fail(QStringLiteral("La sauvegarde %1 est endommagée :\n%2")
                 .arg(nativePath(source), QString::fromStdString(error)));
    }
    report(progress, QStringLiteral("Décompression des fichiers ..."), total - 1, total);

    QString dbEntry;
    QStringList pictures;
    for (const std::string& n : bare) {
        const QString name = QString::fromStdString(n);
        if (name == dbName || (dbEntry.isEmpty() && name.compare(dbName, Qt::CaseInsensitive) == 0)) {
            dbEntry = name;
        } else if (isPicture(name)) {
            pictures << name;
        }
    }
    if (dbEntry.isEmpty()) {
        fail(QStringLiteral("La sauvegarde %1 ne contient pas de base de données (%2).")
                 .arg(nativePath(source), dbName));
    }
    const QString newDb = extracted.filePath(dbEntry);
    const QString problem = checkDatabaseFile(newDb);
    if (!problem.isEmpty()) {
        fail(QStringLiteral("La base de données de la sauvegarde %1 est inutilisable : %2.")
                 .arg(nativePath(source), problem));
    }
    report(progress, QStringLiteral("Restauration de la base"), total, total);

    // Everything that needs disk space is written before anything is replaced.
    const QString staged = live + QStringLiteral(".restore");
    QString err;
    if (!copySynced(newDb, staged, &err)) {
        fail(QStringLiteral("Impossible d'écrire la base restaurée à côté de %1 (%2).")
                 .arg(nativePath(live), err));
    }
    Finally dropStaged([&] { QFile::remove(staged); });

    const QString images = core.imagesFolder();
    QDir().mkpath(images);
    QTemporaryDir incoming(images + QStringLiteral(".restore-new-XXXXXX"));
    QTemporaryDir outgoing(images + QStringLiteral(".restore-old-XXXXXX"));
    if (!incoming.isValid() || !outgoing.isValid()) {
        fail(QStringLiteral("Impossible de préparer le dossier des images %1.").arg(nativePath(images)));
    }
    for (const QString& p : pictures) {
        if (!copySynced(extracted.filePath(p), incoming.filePath(p), &err)) {
            fail(QStringLiteral("Impossible d'écrire l'image %1 dans %2 (%3).")
                     .arg(p, nativePath(images), err));
        }
    }

    // From here on only renames: the old pictures step aside, the archive's take their place.
    QStringList movedOut, movedIn;
    const auto applyPictures = [&] {
        report(progress, QStringLiteral("Restauration des images"), total, total);
        for (const QString& f : plainFiles(images)) {
            if (isPicture(f)) {
                if (!renameOver(images + f, outgoing.filePath(f))) {
                    fail(QStringLiteral("Impossible de remplacer l'image %1 (%2).").arg(f, systemError()));
                }
                movedOut << f;
            }
        }
        for (const QString& p : pictures) {
            if (!renameOver(incoming.filePath(p), images + p)) {
                fail(QStringLiteral("Impossible de restaurer l'image %1 (%2).").arg(p, systemError()));
            }
            movedIn << p;
        }
        syncPath(images, true);
    };
    const auto undoPictures = [&] {
        for (const QString& p : movedIn) {
            QFile::remove(images + p);
        }
        for (const QString& f : movedOut) {
            renameOver(outgoing.filePath(f), images + f);
        }
    };
    swapInDatabase(core, staged, applyPictures, undoPictures);
    core.dm1->addBackupRow(kRestoreDescription, source);
}

void compact(Core& core, const Progress& progress) {
    ensureOpen(core);
    const QString live = core.databasePath();
    const QString work = compactionWorkPath(live);
    report(progress, QStringLiteral("Compactage de la base"), 0, 2);

    removeDatabaseFile(work);
    if (QFileInfo::exists(work)) {
        fail(QStringLiteral("Impossible de supprimer l'ancienne copie de travail %1.").arg(nativePath(work)));
    }
    Finally dropWork([&] { removeDatabaseFile(work); });
    try {
        vacuumInto(core.db, work);
    } catch (const DbError& e) {
        fail(QStringLiteral("Le compactage de la base de données a échoué : ") + e.text());
    }
    if (!syncPath(work)) {
        fail(QStringLiteral("Le compactage de la base de données a échoué : %1.").arg(systemError()));
    }
    report(progress, QStringLiteral("Vérification de la base"), 1, 2);

    // Repair check: the compacted copy must be sound and hold every row of the live base.
    QHash<QString, qint64> copied;
    const QString problem = checkDatabaseFile(work, &copied);
    if (!problem.isEmpty()) {
        fail(
            QStringLiteral(
                "La base de données compactée est endommagée : %1.\nLa base de données n'a pas été modifiée.")
                .arg(problem));
    }
    const QHash<QString, qint64> before = rowCounts(core.db.connection());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (copied.value(it.key(), -1) != it.value()) {
            fail(QStringLiteral("Le compactage a perdu des lignes de la table %1.\nLa base de données n'a "
                                "pas été modifiée.")
                     .arg(it.key()));
        }
    }
    swapInDatabase(core, work);
    report(progress, QStringLiteral("Compactage de la base"), 2, 2);
    core.dm1->addBackupRow(kCompactDescription, live);
}

} // namespace DatabaseBackup
