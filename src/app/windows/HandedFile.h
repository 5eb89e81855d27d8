// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/CommandIds.h"

#include <QString>

#include <optional>

class CommandHost;

// A file given on the command line or handed over by a later start (the desktop's "open with"):
// a backup opens the restore, a QIF, CSV or text statement the import into the current account, each
// with the file already chosen; anything else is refused with a French message.
void openHandedFile(CommandHost& host, const QString& path);

// The command item a file opens, by its extension; none when no command does.
std::optional<cmd::Action> handedFileCommand(const QString& path);
