#include "data/Backup.h"

#include "app/Core.h"

namespace DatabaseBackup {
QString proposedBackupName(const QDate& day) {
    return QStringLiteral("BANK_ACCESS_BACKUP_") + day.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral(".bkp");
}
QString deletionBackupName(const QDateTime& when) {
    return QStringLiteral("DEL_FILE_BACKUP_") + when.toString(QStringLiteral("dd_MM_yyyy_hh_mm_")) +
           QStringLiteral(".bkp");
}
void backup(Core&, const QString&, const QString&, const Progress&) {}
void restore(Core&, const QString&, const Progress&) {}
void compact(Core&, const Progress&) {}
} // namespace DatabaseBackup
