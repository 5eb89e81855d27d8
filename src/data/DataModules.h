// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Database.h"
#include "data/Rows.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Clock;
class Database;
class Session;
class TDataModuleBank;

// Progress of a long command: called with (done, total).
using Progress = std::function<void(int done, int total)>;

// Where the connection comes from, as the program's settings (db.ini) tell it.
struct ConnectionSource {
    QString provider;     // "OLEDB" is the file; "PostgreSQL" the server; "ODBC" names a data source
                          // this program cannot use
    QString odbcName;
    QString databasePath; // the file, resolved
    ServerSettings server;
    QString password;     // the server's, when libpq's password file has none; kept in memory only
};

// Whether a failed opening of the server was its refusal for want of the right password, so that the
// program asks the user for it (libpq finds none in its password file, or the one given is wrong).
bool isPasswordRefusal(const DbError& e);
// Told each step of opening the connection ("91" to "96"), for the start-up trace.
using StepTrace = std::function<void(const QString& step)>;

// Connection, folders, remembered lists, custom labels and the backup history.
class TDataModule1 {
public:
    TDataModule1(Database& db, Session& session) : db_(db), session_(session) {}

    // Opens the connection, telling the steps 91 to 96. Throws DbError with a French text on failure.
    // beforeOpen (the start-up's database lock and the recovery of interrupted work) runs just before
    // the file is opened; a DbError it throws is a failed connection like any other, traced "95", "96".
    void openConnection(const ConnectionSource& source, const StepTrace& trace = {},
                        const std::function<void()>& beforeOpen = {});

    Database& db() const { return db_; }

    // PROFILES
    std::vector<ProfileRow> profiles() const; // table order
    std::optional<ProfileRow> profile(qint64 id) const;
    ProfileRow newProfile() const { return {}; }
    qint64 insertProfile(const ProfileRow& row) const;
    void updateProfile(const ProfileRow& row) const;
    bool hasProfiles() const;
    // Deletes a folder with everything it owns (accounts with their operations and pictures, schedule,
    // automatic operations, categories, budget, labels, lists, attribute values), in one transaction.
    void deleteFolder(TDataModuleBank& bank, qint64 id, const Progress& progress = {}) const;

    // COMBOITEMS: one row per folder, one memo column per list; items are separated by CR LF.
    QStringList comboList(qint64 folder, const QString& column) const;
    void setComboList(qint64 folder, const QString& column, const QStringList& items) const;

    // CUSTOMLAB: the seven captions of the free account fields (index 0..6); the row is created when
    // missing.
    QStringList customLabels(qint64 folder) const;
    void setCustomLabel(qint64 folder, int number /*1..7*/, const QString& caption) const;

    // BACKUP history
    // Records a backup, restore or compaction made at when; returns the new row's id.
    qint64 addBackupRow(const QString& description, const QString& path, const QDateTime& when) const;
    std::vector<BackupRow> backupRows() const;
    void purgeBackup() const;

private:
    Database& db_;
    Session& session_;
};

// The bank tables: new-record defaults, reads and writes, and the before-delete cascades.
class TDataModuleBank {
public:
    TDataModuleBank(Database& db, Session& session, const Clock& clock)
        : db_(db), session_(session), clock_(clock) {}

    Database& db() const { return db_; }
    Session& session() const { return session_; }
    const Clock& clock() const { return clock_; }
    // Folder of the account pictures (database folder + "Images/").
    void setImagesFolder(const QString& folder) { imagesFolder_ = folder; }
    const QString& imagesFolder() const { return imagesFolder_; }
    QString accountPicturePath(qint64 accountId) const;

    // BANKACCOUNT
    BankAccountRow newBankAccount() const;
    std::optional<BankAccountRow> bankAccount(qint64 id) const;
    std::vector<BankAccountRow> bankAccounts(qint64 folder) const; // Pos order
    // Cascade: the picture file, the operations, automatic operations and schedule re-pointed to -1.
    void deleteBankAccount(qint64 id) const;
    // The same cascade without the picture file, for a caller that removes the pictures once its own
    // transaction is committed (the folder deletion).
    void deleteBankAccountRows(qint64 id) const;
    void removeAccountPicture(qint64 id) const;

    // BANKOPERATION (rows are written by BankRows, for the ledger's verbs that move the balances with them)
    BankOperationRow newBankOperation() const;
    std::optional<BankOperationRow> bankOperation(qint64 id) const;

    // BANKCATEGORY
    BankCategoryRow newBankCategory() const;
    std::optional<BankCategoryRow> bankCategory(qint64 id) const;
    std::vector<BankCategoryRow> bankCategories(qint64 folder, CategoryType categoryType) const; // Pos order
    qint64 insertBankCategory(const BankCategoryRow& row) const;
    void updateBankCategory(const BankCategoryRow& row) const;
    // Cascade: operation texts, references set to -1 in the folder, budget rows deleted; then the row.
    void deleteBankCategory(qint64 id) const;
    // The folder's operations filed under one category pair are filed under another, with its text.
    void moveOperationsToCategory(qint64 folder, qint64 oldCategory, qint64 oldSubCategory, qint64 newCategory,
                                  qint64 newSubCategory, const QString& text) const;
    // The operations filed under the pair take its text again (a category renamed).
    void setOperationsCategoryText(qint64 category, qint64 subCategory, const QString& text) const;

    // Other tables' defaults and writes
    BankAutomaticRow newBankAutomatic() const;
    qint64 insertBankAutomatic(const BankAutomaticRow& row) const;
    BankBudgetRow newBankBudget() const;
    qint64 insertBankBudget(const BankBudgetRow& row) const;
    BankScheduleRow newBankSchedule() const;
    qint64 insertBankSchedule(const BankScheduleRow& row) const;

private:
    Database& db_;
    Session& session_;
    const Clock& clock_;
    QString imagesFolder_;
};
