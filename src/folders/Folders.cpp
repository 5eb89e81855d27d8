// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders/Folders.h"

#include "app/AppPaths.h"
#include "categories/DefaultCategories.h"
#include "data/AttributeStore.h"
#include "data/Backup.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "folders/Password.h"

namespace Folders {

bool hasPassword(const ProfileRow& row) {
    return !row.LoginPassword.isEmpty();
}

bool checkPassword(const TDataModule1& dm1, qint64 id, const QString& typed) {
    std::optional<ProfileRow> row = dm1.profile(id);
    if (!row) {
        return false;
    }
    const Password::Match m = Password::check(row->LoginPassword, typed);
    if (m == Password::Match::No) {
        return false;
    }
    // A reader that may not write (the database held by the program) leaves the old form to the next
    // opening that can write.
    if (m == Password::Match::YesButRehash && !dm1.db().isReadOnly()) {
        // Only the password column changes: the rest of the row is what the user left.
        row->LoginPassword = Password::hash(typed);
        Transaction tr(dm1.db());
        dm1.updateProfile(*row);
        tr.commit();
    }
    return true;
}

void applyEdit(ProfileRow& row, const FolderEdit& edit) {
    row.LoginName = edit.LoginName.left(textSize);
    row.FullName = edit.FullName.left(textSize);
    row.Functions = edit.Functions;
    if (edit.removePassword) {
        row.LoginPassword.clear();
    } else if (!edit.newPassword.isEmpty()) {
        // The hash is made from the text as typed, cut like the entry field cuts it.
        row.LoginPassword = Password::hash(edit.newPassword.left(textSize));
    }
}

qint64 create(const TDataModule1& dm1, TDataModuleBank& bank, const FolderEdit& edit) {
    ProfileRow row = dm1.newProfile();
    applyEdit(row, edit);
    Transaction tr(dm1.db());
    dm1.db().nameStep(QStringLiteral("création du dossier « %1 »").arg(edit.LoginName));
    const qint64 id = dm1.insertProfile(row);
    if (edit.defaultCategories) {
        DefaultCategories::create(dm1, bank, id);
    }
    // The types a French bank statement uses, offered from the first operation on.
    if (edit.defaultTypes) {
        dm1.setComboList(id, QStringLiteral("BankOperationType"),
                         {QStringLiteral("Carte"), QStringLiteral("Chèque"), QStringLiteral("Prélèvement"),
                          QStringLiteral("Virement"), QStringLiteral("Retrait"), QStringLiteral("Dépôt"),
                          QStringLiteral("Frais")});
    }
    tr.commit();
    return id;
}

ProfileRow modify(const TDataModule1& dm1, qint64 id, const FolderEdit& edit) {
    Transaction tr(dm1.db());
    dm1.db().nameStep(QStringLiteral("modification du dossier « %1 »").arg(edit.LoginName));
    std::optional<ProfileRow> row = dm1.profile(id);
    if (!row) {
        throw DbError(QStringLiteral("Ce dossier n'existe plus."));
    }
    applyEdit(*row, edit);
    dm1.updateProfile(*row);
    tr.commit();
    return *row;
}

bool autoOpen(TDataModuleObject& obj) {
    return obj.getBoolean(-1, QStringLiteral("OpenFirstFile"), QStringLiteral("Logical"), true);
}

void setAutoOpen(TDataModuleObject& obj, bool on) {
    obj.setBoolean(-1, QStringLiteral("OpenFirstFile"), QStringLiteral("Logical"), on);
}

std::optional<ProfileRow> folderToOpenAtStart(const TDataModule1& dm1, TDataModuleObject& obj) {
    if (!autoOpen(obj)) {
        return std::nullopt;
    }
    const std::vector<ProfileRow> rows = dm1.profiles();
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows.front();
}

QString deletionBackupPath(const AppPaths& paths, const QDateTime& when) {
    // Two deletions in the same second still leave two backups.
    return DatabaseBackup::uniquePath(paths.backup(), DatabaseBackup::deletionBackupName(when));
}

} // namespace Folders
