// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class CommandHost;

// The file menu's folder commands: open, close, create, modify, delete and the automatic opening of
// the first folder.
void installFolderCommands(CommandHost& host);

// Makes a folder current: its theme and hints, its due automatic operations, its first account.
void openFolder(CommandHost& host, qint64 id, const QString& name);
// Leaves the current folder: its theme handed on to the program, no folder and no account current.
void closeFolder(CommandHost& host);
// The "&Ouvrir un dossier" command: folder list, password; false when nothing was opened.
bool chooseAndOpenFolder(CommandHost& host);
// Opens the demonstration folder, made first when the database has none (never a second one).
void openDemonstrationFolder(CommandHost& host);
// At show: opens the first folder when the program's OpenFirstFile is on; one with a password asks it
// first, once the window is up.
void autoOpenFirstFolder(CommandHost& host);
