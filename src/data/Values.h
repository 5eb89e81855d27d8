// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The stored codes of the data model, named. The database keeps the numbers; code above the rows speaks
// in these names.

// Id_Automatic (and Id_Category, Id_SubCategory) of an account's opening-balance operation: the one
// operation every account has, never deleted and always checked.
inline constexpr qint64 OpeningBalanceMarker = -99;
// The Id_Automatic of the two operations of a deferred-debit card's monthly settlement.
inline constexpr qint64 CardSettlementMarker = -98;

// BANKCATEGORY.CategoryType.
enum class CategoryType : int { Expense = 1, Income = 2 };

// BANKAUTOMATIC.OperationType: a standing order taking money or bringing it.
enum class AutomaticKind : int { Debit = 1, Transfer = 2 };

// A stored code read back; anything unknown is the first kind, as a new row would be.
inline CategoryType categoryTypeFromCode(int code) {
    return code == static_cast<int>(CategoryType::Income) ? CategoryType::Income : CategoryType::Expense;
}
inline AutomaticKind automaticKindFromCode(int code) {
    return code == static_cast<int>(AutomaticKind::Transfer) ? AutomaticKind::Transfer : AutomaticKind::Debit;
}
constexpr int code(CategoryType t) { return static_cast<int>(t); }
constexpr int code(AutomaticKind k) { return static_cast<int>(k); }

// The ledger's sort: one of the BANKOPERATION columns a header or its menu can choose, and a direction.
enum class SortColumn { OperationDate, CheckedDate, Checked, Title, Category, Reference, OperationType, Amount };
enum class SortDirection { Ascending, Descending };
// The arrow a ledger header shows.
enum class SortArrow { None, Up, Down };

// The BANKOPERATION column a sort orders by (also the name the header menus carry).
QString columnName(SortColumn column);
std::optional<SortColumn> sortColumnFromName(const QString& name);
