// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"

#include <QString>

#include <vector>

struct AppPaths;
class TDataModuleBank;

// What a dashboard compares: the categories of one type, for a year or one of its months, on one
// account or all of them.
struct DashboardParams {
    CategoryType categoryType = CategoryType::Expense;
    int level = 0;        // 0 general (categories), 1 detailed (sub-categories)
    int year = 0;
    int month = 0;       // 1..12, or 0 for the whole year
    qint64 account = -1; // -1: every account of the folder
};

// One line of a dashboard: a category with what was planned and what was booked in the period.
struct DashboardRow {
    qint64 Id = -1;
    QString Title;
    int Pos = 0;
    int Level = 0;
    double RealValue = 0;      // spent (expenses) or received (income): signed sum, refunds taken off
    double EstimatedValue = 0; // the budget of the period
};

// The figures of a dashboard as the page and the printed report show them.
struct DashboardFigures {
    double estimatedTotal = 0, realTotal = 0, differenceTotal = 0;
    double estimatedShare(const DashboardRow& r) const;
    double realShare(const DashboardRow& r) const;
    // Planned minus real for expenses, real minus planned for income: negative means worse than planned.
    double difference(const DashboardRow& r) const;
    CategoryType categoryType = CategoryType::Expense;
};

class Dashboard {
public:
    // The page is written under the paths' HTML work folder.
    Dashboard(const TDataModuleBank& bank, const AppPaths& paths) : bank_(bank), paths_(paths) {}

    // The rows of the current folder in Pos order. The general dashboard lists the categories; the
    // detailed one lists the sub-categories and, in their place, the categories that have none, and
    // after a category's sub-categories a line "Title (sans sous-catégorie)" when the category has
    // operations of its own, so that the two dashboards come to the same totals.
    std::vector<DashboardRow> query(const DashboardParams& p) const;

    static DashboardFigures figures(const std::vector<DashboardRow>& rows, CategoryType categoryType);
    // "Tableau de bord des dépenses" or "Tableau de bord des recettes".
    static QString title(CategoryType categoryType);
    // "2026" or "mars 2026".
    static QString period(const DashboardParams& p);

    // The HTML page of the dashboard.
    static QString html(const std::vector<DashboardRow>& rows, const DashboardParams& p,
                        const QString& currencySymbol);
    // The same lines for a spreadsheet: semicolons, amounts with a decimal comma.
    static QString csv(const std::vector<DashboardRow>& rows, const DashboardParams& p);

    // Runs the query and writes the page to Html/Temp/index.htm, replacing it; returns its path, or
    // an empty text when the file could not be written.
    QString writePage(const DashboardParams& p) const;
    // Writes the CSV form to path (UTF-8 with a byte-order mark, which spreadsheets read as such);
    // false when the file could not be written.
    bool writeCsv(const DashboardParams& p, const QString& path) const;

private:
    const TDataModuleBank& bank_;
    const AppPaths& paths_;
};
