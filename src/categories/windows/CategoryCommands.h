// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class CommandHost;

// The budget menu: "Catégories de dépenses", "Catégories de recettes" and the four dashboards.
void installCategoryCommands(CommandHost& host);
