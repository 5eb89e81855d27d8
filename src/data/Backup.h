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

QString proposedBackupName(const QDate& day);           // BANK_ACCESS_BACKUP_05_03_2024.bkp
QString deletionBackupName(const QDateTime& when);       // DEL_FILE_BACKUP_05_03_2024_09_07_.bkp

// Writes a CAB archive with the compacted database and the pictures; adds the history row.
void backup(Core& core, const QString& archivePath, const QString& description, const Progress& progress = {});
// Replaces the database and the pictures by those of the archive; adds the history row.
void restore(Core& core, const QString& archivePath, const Progress& progress = {});
// Compacts the live database and checks its integrity; adds the history row.
void compact(Core& core, const Progress& progress = {});

} // namespace DatabaseBackup
