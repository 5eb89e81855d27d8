// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class CommandHost;

// The tools that need no data of their own: the converter of amounts into words, the loan
// calculator, the properties of the open folder and the about box.
void installToolCommands(CommandHost& host);
