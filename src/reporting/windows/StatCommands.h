// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class CommandHost;

// The eight items of the "&Statistiques" menu (Popup_Stat_1 .. Popup_Stat_8, also reached by the
// "Stat." button): each opens the statistics window on its chart.
void installStatCommands(CommandHost& host);
