// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Every path the program uses, all built on the data root. The data root is
// $CARTOVANEL_HOME when set, else the per-user data location.
struct AppPaths {
    QString root; // with a trailing '/'

    static AppPaths resolve();
    static AppPaths at(const QString& root);

    QString reports() const { return root + "Reports/"; }
    QString stat() const { return root + "Stat/"; }
    QString query() const { return root + "Query/"; }
    QString backup() const { return root + "Backup/"; }
    QString exportDir() const { return root + "Export/"; }
    QString htmlTemp() const { return root + "Html/Temp/"; }
    QString traceFile() const { return root + "start.log"; }
    QString helpFile() const { return root + "doc/index.html"; }
    QString compteIni() const { return root + "compte.ini"; }
    QString dbIni() const { return root + "db.ini"; }
    QString dsnIni() const { return root + "DSN.ini"; }
    QString errorHtml() const { return root + "error.html"; }
    QString mdacHtml() const { return root + "html/mdac.htm"; }
    QString lockFile() const { return root + ".compte.lock"; }

    // The data root for its user only: the root 0700, and every folder and file inside closed to the
    // group and the others (a root made by an older version was 0755/0644).
    // Closes to other users every entry of the data root open to them; the number closed.
    int restrictModes() const;
    // What every program does before it touches the data root: the process creates files for its user
    // only (umask 077), the root is made when missing and whatever an older version left open is closed.
    // False when the root cannot be made.
    bool preparePrivateRoot(int* closed = nullptr) const;
    // Creates the folders the program writes into.
    void createFolders() const;
    // Copies the shipped resources (help guide, html pages) into the data root when missing.
    void installResources() const;
};
