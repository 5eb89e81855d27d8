// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automatic/Automatic.h"
#include "ui/windows/WindowContext.h"

#include <QString>

class CommandHost;
class Ledger;
class QWidget;

// The "&Actions" menu's standing orders, the schedule ("&Échéancier", "Échéanc.") and the alarm button.
void installAutomaticCommands(CommandHost& host);

// EditAutomaticOperations: the editor of one kind (debits or transfers) for the current folder, then
// the automatic pass over it. What the pass booked is said in an information box.
AutomaticTasksResult EditAutomaticOperations(WindowContext& ctx, Ledger& ledger, QWidget* parent,
                                             AutomaticKind kind);

// ShowSchedule: the schedule list (only the alarmed entries when alarmedOnly), then the automatic pass;
// the main window's ledger, alarm flag and controls follow.
void ShowSchedule(CommandHost& host, bool alarmedOnly);

// At a folder's opening, before its accounts and ledger are loaded: the automatic pass over it. A long
// catch-up is asked about first ("Passer les 34 opérations en retard ?" Oui / Non / Choisir), once per
// opening: what the user puts off is left by every pass until the folder is opened again. The text
// saying what was booked (empty when nothing was), for the opening to show once it is done. A
// database failure goes on to the caller with nothing booked.
QString runOpeningAutomaticTasks(CommandHost& host, qint64 folder);
// The main window's alarm flag from the folder's schedule.
// The desktop is also told of the entries that raise it, once a day per folder (Dialogs::notify).
void updateScheduleAlarm(CommandHost& host, qint64 folder);
// What the window does when its periodic look finds a new day: the open folder's alarm again.
void checkScheduleDay(CommandHost& host);
