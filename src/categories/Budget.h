// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <array>
#include <map>
#include <set>

class TDataModuleBank;

using BudgetMonths = std::array<double, 12>; // January .. December

// The budget of one node of the category editor while it is being edited: one line of twelve months
// per year. Years the user never gave a value to have no line, so saving leaves their rows alone.
class BudgetBuffer {
public:
    // The twelve months of a year; zeros when the year has no line.
    BudgetMonths months(int year) const;
    bool hasYear(int year) const { return lines_.count(year) != 0; }
    // Keeps what the fields show for a year: its line is replaced; a year without a line gets one only
    // when some month is not 0.
    void keep(int year, const BudgetMonths& shown);
    const std::map<int, BudgetMonths>& lines() const { return lines_; }
    void set(int year, const BudgetMonths& m) { lines_[year] = m; }
    void clear() { lines_.clear(); }

private:
    std::map<int, BudgetMonths> lines_;
};

// The yearly budget of categories: a category's own rows carry Id_SubCategory = -1, a sub-category's
// rows carry its parent and itself. A category with sub-categories always holds their sum.
class Budget {
public:
    explicit Budget(TDataModuleBank& bank) : bank_(bank) {}

    // The rows of a node: a category (idSubCategory -1) or a sub-category, one line per stored year.
    BudgetBuffer load(qint64 idCategory, qint64 idSubCategory) const;
    // Writes every line of the buffer into the node's rows (created when missing); a sub-category's
    // parent is then summed again.
    void save(qint64 idCategory, qint64 idSubCategory, const BudgetBuffer& buffer);
    // Sets every month of the category's own rows to the sum of its sub-categories' rows of that year,
    // for every year any of them has (all 0 when no sub-category has a row for the year).
    void recomputeCategory(qint64 idCategory);

private:
    TDataModuleBank& bank_;
};
