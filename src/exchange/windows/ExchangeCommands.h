// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class CommandHost;

// The tools menu's import and export items: "Format &texte (*.txt ou *.csv)" and "Format &QIF (*.qif)"
// under "&Importation (format texte)" and "&Exportation (format texte)".
void installExchangeCommands(CommandHost& host);
