// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

struct AppPaths;
class TDataModule1;
class TDataModuleBank;
class TDataModuleObject;

// What the folder dialog gives back. The stored password is never shown, so an empty newPassword
// means "leave it as it is"; removePassword takes it away.
struct FolderEdit {
    QString LoginName, FullName, Functions;
    QString newPassword;
    bool removePassword = false;
    // A new folder starts with the default French category tree instead of none.
    bool defaultCategories = false;
    // A new folder's type list starts with the usual French operation types; a folder brought over
    // from another program keeps that program's own.
    bool defaultTypes = true;
};

// The rules of folders that do not depend on a window: passwords, the edit of a PROFILES row, the
// folder that opens by itself at start and the name of the backup taken before a deletion.
// Database errors come out as DbError.
namespace Folders {

// Longest text of the PROFILES text columns; longer input is cut.
constexpr int textSize = 128;

bool hasPassword(const ProfileRow& row);
// True when typed opens folder id (false also for a folder that is gone). On success a plain
// password of older versions, or a hash made with weaker limits, is replaced by a fresh hash.
bool checkPassword(const TDataModule1& dm1, qint64 id, const QString& typed);

// Copies the edit into the row: texts cut to their column size, password hashed, kept or removed.
void applyEdit(ProfileRow& row, const FolderEdit& edit);
// A new PROFILES row from the edit, with the default category tree when the edit asks for it, in one
// transaction; returns its id.
qint64 create(const TDataModule1& dm1, TDataModuleBank& bank, const FolderEdit& edit);
// Rewrites folder id from the edit; returns the row as stored. Throws DbError when it is gone.
ProfileRow modify(const TDataModule1& dm1, qint64 id, const FolderEdit& edit);

// The program's "open the first folder at start" switch (default on).
bool autoOpen(TDataModuleObject& obj);
void setAutoOpen(TDataModuleObject& obj, bool on);
// The folder the program opens by itself when it is shown: with the switch on, the first PROFILES
// row (the window asks its password when it has one).
std::optional<ProfileRow> folderToOpenAtStart(const TDataModule1& dm1, TDataModuleObject& obj);

// Backup taken before a folder is deleted: <data root>/Backup/DEL_FILE_BACKUP_dd_mm_yyyy_hh_mm_ss.bkp
// (with "_2", "_3" ... when that name is taken: a deletion never overwrites an earlier backup)
QString deletionBackupPath(const AppPaths& paths, const QDateTime& when);
inline const QString deletionBackupDescription =
    QStringLiteral("Sauvagarde automatique (suppression d'un dossier)");

} // namespace Folders
