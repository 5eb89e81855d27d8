// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

class Database;
class TDataModule1;
class TDataModuleObject;

// Backup, restore and compaction of the database file. Each routine works in a private work folder,
// writes every replacing file beside its target and swaps it in through a journal that the next start
// finishes or rolls back, so that a failure or a kill at any point leaves either the old data or the new,
// whole. On failure it throws DbError with a French text.
namespace DatabaseBackup {

using Progress = std::function<void(const QString& task, int done, int total)>;

// What the routines work on: the one connection, the history rows, the files and the clock.
struct Context {
    Database& db;
    TDataModule1& dm1;                  // history rows
    TDataModuleObject* obj = nullptr;   // closed while the database file is swapped
    QString databasePath;               // absolute
    QString imagesFolder;               // with a trailing '/'
    QString backupFolder;               // with a trailing '/'
    std::function<QDateTime()> now;     // names and history rows; the system clock when empty
    std::function<bool()> stopRequested; // a stop asked for (a signal) cancels a long copy cleanly
};

QString proposedBackupName(const QDate& day);      // BANK_ACCESS_BACKUP_05_03_2024.bkp
QString deletionBackupName(const QDateTime& when); // DEL_FILE_BACKUP_05_03_2024_09_07_41.bkp
QString safetyBackupName(const QDateTime& when);   // AVANT_RESTAURATION_05_03_2024_09_07_41.bkp
// The backup of a file of an older schema before its upgrade: AVANT_MISE_A_JOUR_V1_05_03_2024_09_07_41.bkp
QString upgradeBackupName(int fromVersion, const QDateTime& when);
// Makes the backup folder when missing and closes it to other users (0700): it holds copies of every
// account, whatever the process's umask.
void makePrivateFolder(const QString& folder);
// folder + name, or, when a file of that name exists, the same name with "_2", "_3" ... before the
// extension: an automatic backup never replaces another one.
QString uniquePath(const QString& folder, const QString& name);
// The compaction's work copy: "~" before the first "." of the file name (BANK.db -> BANK~.db).
QString compactionWorkPath(const QString& databasePath);

// Empty when an archive may be written at path; else why not (in French): the database, its log
// files and the database folder are never a backup's target.
QString targetProblem(const Context& ctx, const QString& path);

// Writes a CAB archive (MSZIP) holding a compacted copy of the database under the database file's
// name, then every plain file of the images folder; adds the history row. Needs no window: progress
// reports "Compression : " + file name. The live database stays open and untouched.
// With a passphrase the archive is sealed (BackupCrypto): only the passphrase opens it again.
void backup(const Context& ctx, const QString& archivePath, const QString& description,
            const Progress& progress = {}, const QString& passphrase = {});

// Before the upgrade steps run on an older file (its schema version given), writes the file as it is
// and the pictures to the backup folder under upgradeBackupName, never over another backup, and
// returns the archive's path. Nothing is written to the database; no history row is added.
QString backupBeforeUpgrade(const Context& ctx, int fromVersion, const Progress& progress = {});

// When the archive's database was made (its stored date), else the file's own date.
QDateTime archiveDate(const QString& archivePath);

// Replaces the database and the *.jpg pictures by those of the archive once the archive has passed
// every check (its directory, the sizes against the free space, SQLite's integrity check, every table
// and column of the program, no schema newer than the program's, no trigger or view); anything else
// changes nothing. The current data are first written to the backup folder as a safety backup, whose
// path is returned. The history row is added once the restored database has opened.
// A sealed archive needs its passphrase; a wrong one, or a sealed file changed or cut short, is refused
// before anything is changed.
QString restore(const Context& ctx, const QString& archivePath, const Progress& progress = {},
                const QString& passphrase = {});

// Compacts the live database and checks its integrity; adds the history row.
void compact(const Context& ctx, const Progress& progress = {});

// At start, before the database is opened: finishes or rolls back a swap that a kill interrupted,
// then removes the work folders and files that interrupted runs left behind.
void recoverInterruptedWork(const QString& databasePath, const QString& imagesFolder,
                            const QString& backupFolder);
// The journal of a swap in progress beside the database file: while it exists, the file may not be the
// whole old set nor the whole new one, and only recoverInterruptedWork may read it.
QString swapJournalPath(const QString& databasePath);

} // namespace DatabaseBackup
