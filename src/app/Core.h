// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/AppPaths.h"
#include "app/Config.h"
#include "app/StartLog.h"
#include "data/AttributeStore.h"
#include "data/Backup.h"
#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"

#include <QLockFile>

#include <functional>
#include <memory>

// Everything the program's logic works on, created once and handed to what needs it. Tests make their
// own over a temporary data root.
class Core {
public:
    // Without a clock, the system clock.
    explicit Core(AppPaths paths, std::unique_ptr<Clock> clock = nullptr);
    ~Core();

    // "Now" for every date rule of the program.
    const Clock& clock() const { return *clock_; }

    AppPaths paths;
    CompteIni ini;
    DbIni dbIni;
    StartLog log;
    Database db;
    Session session;

    // Created in this order by the start-up (the first opens the connection).
    std::unique_ptr<TDataModule1> dm1;
    std::unique_ptr<TDataModuleBank> bank;
    std::unique_ptr<TDataModuleObject> obj;

    QString databasePath() const { return dbIni.databasePath(paths.root); }
    // What the connection is opened from, as db.ini tells it.
    ConnectionSource connectionSource() const {
        return {dbIni.DataBaseProvider, dbIni.OdbcName, databasePath(), dbIni.serverSettings(), serverPassword};
    }
    // The server's password when libpq's password file holds none: typed at start (or read from the
    // file compte-cli is given), kept in memory for this run only, never written anywhere.
    QString serverPassword;
    QString imagesFolder() const { return dbIni.imagesFolder(paths.root); }

    // Asked by long copies (backup, restore) between chunks: true once the program was told to stop.
    std::function<bool()> stopRequested;
    // What backup, restore and compaction work on.
    DatabaseBackup::Context backupContext();
    // Finishes or rolls back a file swap that a kill interrupted and removes work files left behind;
    // run before the database is opened.
    void recoverInterruptedWork();
    // One writer per database file, whatever data root points at it: a lock file beside the database,
    // held until the core goes. A server takes several writers at once: nothing is locked there (the
    // program's own lock on the data root still keeps one program per computer and data root). Throws DbError (Busy, with the French reason) when another program
    // holds it or it cannot be made.
    void lockDatabase();

    // The program's connection moved to the database settings give (saved in db.ini by the caller),
    // the folders' modules kept. Throws DbError with the connection as it was when the new one
    // cannot be opened.
    void reopenDatabase(const DbIni& settings, const QString& password);

    void createModule1();     // does not open the connection
    void createModuleBank();
    void createModuleObject();
    // Reads db.ini, opens the database and creates the three modules (tests and tools).
    void openAll();
    void saveIni() const { ini.save(paths.compteIni()); }
    void reloadIni() { ini = CompteIni::load(paths.compteIni()); }

private:
    // Around the upgrade of a database file of an older schema: its backup first, in the backup folder,
    // then a history row for it once the upgrade is done.
    void backupBeforeUpgrade(const Database& opened, int fromVersion);
    void recordUpgradeBackup(int fromVersion);

    std::unique_ptr<Clock> clock_;
    QString upgradeBackup_; // the backup written before the last upgrade, until its history row is in
    std::unique_ptr<QLockFile> databaseLock_;
};
