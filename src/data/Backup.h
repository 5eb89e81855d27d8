#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

class Core;

// Backup, restore and compaction of the database file. Each routine disconnects the database, works
// on files written beside their target and renamed into place, and reconnects; on failure it throws
// DbError with a French text and leaves the database as it was.
namespace DatabaseBackup {

using Progress = std::function<void(const QString& task, int done, int total)>;

QString proposedBackupName(const QDate& day);      // BANK_ACCESS_BACKUP_05_03_2024.bkp
QString deletionBackupName(const QDateTime& when); // DEL_FILE_BACKUP_05_03_2024_09_07_.bkp
// The compaction's work copy: "~" before the first "." of the file name (BANK.db -> BANK~.db).
QString compactionWorkPath(const QString& databasePath);

// Writes a CAB archive (MSZIP) holding a compacted copy of the database under the database file's
// name, then every plain file of the images folder; adds the history row. Needs no window: progress
// reports "Compression : " + file name. The live database stays open and untouched.
void backup(Core& core, const QString& archivePath, const QString& description,
            const Progress& progress = {});
// Replaces the database and the *.jpg pictures by those of the archive. An archive that cannot be
// read or holds no sound database of the program changes nothing. The history row is added only
// once the restored database has opened.
void restore(Core& core, const QString& archivePath, const Progress& progress = {});
// Compacts the live database and checks its integrity; adds the history row.
void compact(Core& core, const Progress& progress = {});

} // namespace DatabaseBackup
