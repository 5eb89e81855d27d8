// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/StatementPlan.h"

#include "exchange/Values.h"

namespace Statement {

Exchange::ImportPlan importPlan(const File& file, const Account& account) {
    Exchange::ImportPlan plan;
    plan.unreadable = file.unreadable;
    plan.rows.reserve(account.lines.size());
    for (const Line& l : account.lines) {
        Exchange::ImportRow r;
        r.line = l.sourceLine;
        r.date = l.date;
        r.title = l.label.isEmpty() ? l.memo : l.label;
        r.title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        r.amount = l.amount;
        r.category = l.category;
        r.type = l.type;
        // A QIF transfer names its other account where the tools menu's import puts it, in the reference.
        r.reference = !l.chequeNumber.isEmpty()           ? l.chequeNumber
                      : l.type == QLatin1String("Virement") ? l.counterparty
                                                            : QString();
        r.checked = l.checked;
        plan.rows.push_back(std::move(r));
    }
    return plan;
}

} // namespace Statement
