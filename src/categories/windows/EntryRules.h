// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "categories/AssignmentRules.h"

class OperationEntry;

// What the folder's assignment rules give the operation being typed, in the entry line and in the
// operation dialog alike: its category and its type when they are empty, never its title. Whether a
// field was filled (the window then shows the entry again).
bool FillEntryByRules(const AssignmentRules::RuleSet& rules, OperationEntry& entry);
