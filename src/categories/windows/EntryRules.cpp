// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/windows/EntryRules.h"

#include "ledger/OperationEntry.h"

bool FillEntryByRules(const AssignmentRules::RuleSet& rules, OperationEntry& entry) {
    if (rules.empty() || !entry.isOpen() || entry.isInitialBalance()) {
        return false;
    }
    const AssignmentRules::RuleSet::EntryFill f = rules.fillEntry(
        entry.title(), entry.signedAmount(), entry.accountId(), entry.idCategory() < 0, entry.type().isEmpty());
    if (f.category) {
        entry.setCategory(f.Id_Category, f.Id_SubCategory, f.categoryText);
    }
    if (f.type) {
        entry.setType(f.typeText);
    }
    return f.any();
}
