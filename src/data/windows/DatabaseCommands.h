// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class CommandHost;

// The "&Base de données" commands: backup, restore, history and compaction.
void installDatabaseCommands(CommandHost& host);
