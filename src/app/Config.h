// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Database.h"

#include <QString>

// compte.ini: machine-level settings of the program. Missing file or keys give the defaults;
// the file is always written whole, booleans as 1 and 0.
struct CompteIni {
    // [Properties]
    bool FirstLaunch = true;
    bool TestMdac = true;
    bool Splash = true;
    bool HideBigFontMsg = false;
    bool ShowStartWebSite = true;
    // Whether compte.ini held ShowStartWebSite: without it the guide opens on this first start only.
    bool ShowStartWebSiteStored = false;
    // [Windows]
    int Left = -1;
    int Top = -1;
    int Width = -1;
    int Height = -1;
    // The window was left maximised (its rectangle above is then the one it returns to).
    bool Maximized = false;
    // [Scan]
    QString TwainSource;
    bool ShowTwainUI = false;
    int MaxWidth = 5000;
    int JpegQuality = 100;
    // [Journal] how many steps of each folder can be undone
    int JournalSteps = 1000;
    // [Support] the address the start-failure report offers to write to; none when empty
    QString SupportAddress;

    static CompteIni load(const QString& path);
    bool save(const QString& path) const;
};

// db.ini: where the database lives. Read once at start; created with the values read when missing.
struct DbIni {
    QString DataBaseProvider = "OLEDB";
    QString DataBasePath = "Data\\";
    QString OdbcName = "CARTOVANEL";
    QString OdbcDriver = "Microsoft Access Driver (*.mdb)";
    QString OdbcPath = "Access\\BANK.db";
    QString OledbProvider = "Microsoft.Jet.OLEDB.4.0";
    QString OledbFileName = "Access\\BANK.db";
    // [DataBase] with Provider=PostgreSQL: the shared server. No password is ever kept here: libpq
    // reads its password file (~/.pgpass, PGPASSFILE), or the program asks for it at each start.
    QString Host;
    int Port = 5432;
    QString Database;
    QString User;
    QString SslMode = "prefer";

    // Provider=PostgreSQL (any case): the folders live on the server above, not in a file.
    bool isServer() const;
    ServerSettings serverSettings() const;

    static DbIni load(const QString& path);
    bool save(const QString& path) const;

    // Database folder (with a trailing '/'), file and images folder resolved against the data root.
    QString databaseFolder(const QString& root) const;
    QString databaseFileName() const; // relative to the database folder, '/' separators
    QString databasePath(const QString& root) const;
    QString imagesFolder(const QString& root) const;
};

// Turns the Windows-style separators of stored paths into '/'.
QString toLocalSeparators(QString path);
