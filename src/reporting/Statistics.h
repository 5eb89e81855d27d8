// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class Database;

// The eight statistics charts of a folder. Each chart's figures come from one grouped statement over
// the period's operations (the budget chart adds one over the budget rows), never one per point, so
// opening a chart costs about what SQLite takes to sum the rows.
class TDataModule1;

namespace Stats {

enum class Chart {
    ExpenseCategories,    // expenses by category (pie)
    IncomeCategories,     // income by category (pie)
    ExpenseSubCategories, // expenses by sub-category of one category (bars)
    MonthlyFlows,         // expenses and income month by month (bars)
    Balance,              // balance at the end of each month (line)
    BalanceByYear,        // the same, one line a year over the twelve months
    BudgetReal,           // budget and real expenses by expense category (bars)
    ExpenseTypes,         // expenses by operation type (pie)
};
constexpr int chartCount = 8;

// The menu caption of a chart, and the title drawn over it.
QString caption(Chart chart);

struct Criteria {
    qint64 folder = -1;
    QDate from, to;            // both days included
    qint64 account = -1;       // -1: every account of the folder
    QString operationType;     // empty: every type
    qint64 category = -1;      // the category whose sub-categories ExpenseSubCategories shows
};

enum class Kind { Pie, Bars, Lines };

struct Series {
    QString name;
    std::vector<double> values; // one per label (a line may stop earlier: a year not over yet)
};

// What a chart draws: its labels (slices, bar groups or points along the axis) and its series.
// Amounts are positive for expenses and income alike; balances keep their sign.
struct Figures {
    Chart chart = Chart::ExpenseCategories;
    Kind kind = Kind::Pie;
    QString title;
    QStringList labels;
    std::vector<Series> series;
    bool empty() const;
};

Figures figures(const Database& db, Chart chart, const Criteria& c);

// The type choice: the folder's remembered operation types (the list the entry line, the imports and
// the list editor keep), once each, without the blank one, in French order. Read from that list
// rather than from the operations, which would scan every row of the folder at each opening.
QStringList operationTypes(const TDataModule1& lists, qint64 folder);

// "1 234,56 €": the amount with its thousands grouped, as chart axes and tooltips show it.
QString chartAmount(double value, const QString& symbol);

} // namespace Stats
