// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Values.h"

#include <array>
#include <utility>

namespace {

// Converts between sort columns and their BANKOPERATION names by searching one table in both
// directions, so the two conversions agree; a SortColumn value added to the enum needs its row
// here.
constexpr std::array<std::pair<SortColumn, const char*>, 8> sortColumnNames = {{
    {SortColumn::OperationDate, "OperationDate"},
    {SortColumn::CheckedDate, "CheckedDate"},
    {SortColumn::Checked, "Checked"},
    {SortColumn::Title, "Title"},
    {SortColumn::Category, "Category"},
    {SortColumn::Reference, "Reference"},
    {SortColumn::OperationType, "OperationType"},
    {SortColumn::Amount, "Amount"},
}};

} // namespace

QString columnName(SortColumn column) {
    for (const auto& [c, name] : sortColumnNames) {
        if (c == column) {
            return QString::fromLatin1(name);
        }
    }
    // Reached only by a value without a row above; the result still names a column to sort by.
    return QStringLiteral("OperationDate");
}

std::optional<SortColumn> sortColumnFromName(const QString& name) {
    for (const auto& [c, n] : sortColumnNames) {
        // The match is exact, case included: "amount" gives nullopt.
        if (name == QLatin1String(n)) {
            return c;
        }
    }
    return std::nullopt;
}
