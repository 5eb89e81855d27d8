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

#include <functional>
#include <memory>

class Core;
class Dialogs;

// What every window of the program is given: the pieces of the program it reads and writes through,
// and the dialogs service for its messages. The data modules are made during the start-up, after the
// context: a window sees them through the owner's pointers, so it finds the ones made later (and none
// before the database is open). Made by makeWindowContext (src/app/windows/WindowContext.cpp), the
// one place that knows the Core these pieces belong to.
struct WindowContext {
    Database& db;
    // The folder, the account, their balances, the ledger's sort and criteria: read by every window,
    // changed only through writableSession.
    const Session& session;
    // The same session, for the commands that open or close a folder or an account, set the ledger's
    // criteria and sort, or the hints.
    Session& writableSession;
    const std::unique_ptr<TDataModule1>& dm1;       // folders, remembered lists
    const std::unique_ptr<TDataModuleBank>& bank;   // accounts, operations, categories, automatic
    const std::unique_ptr<TDataModuleObject>& obj;  // attribute store
    // "Now" for every date rule.
    const Clock& clock;
    const AppPaths& paths;
    CompteIni& ini;     // compte.ini, written back by saveIni
    const DbIni& dbIni; // db.ini
    const StartLog& log;
    Dialogs& dialogs;
    // For the backup, restore and compaction commands and the backup before a folder's deletion
    // only: what those copies work on, and whether the program was told to stop meanwhile.
    std::function<DatabaseBackup::Context()> backupContext;
    const std::function<bool()>& stopRequested;
    // For "Base de données partagée..." only: the database opened again where the settings say (a
    // file or a server), with no folder open; on a failure the one before is open again and the
    // DbError told.
    std::function<void(const DbIni& settings, const QString& password)> reopenDatabase;

    void saveIni() const { ini.save(paths.compteIni()); }
    void reloadIni() const { ini = CompteIni::load(paths.compteIni()); }
    QString imagesFolder() const { return dbIni.imagesFolder(paths.root); }
};

// Declared here for every window that makes its own context (the start-up, LegacyImport's window);
// defined in app/windows/WindowContext.cpp.
WindowContext makeWindowContext(Core& core, Dialogs& dialogs);
