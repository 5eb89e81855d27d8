// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"
#include "reporting/Statistics.h"
#include "support/Fixture.h"

#include <cmath>
#include <vector>

// A folder with two accounts over three months of 2026, a month before and one after, categories on
// two levels, operation types, a refund and an operation without category; budget rows for a
// category, an income category and a sub-category (which the category's budget does not include).
template <class F = Fixture> struct StatFolderT {
    // Declared first, so it is built before the constructor body uses it. F must offer addFolder()
    // and db(); ReportCurrencyTest passes WindowFixture to open a window on the same data.
    F f;
    qint64 folder = -1, current = -1, savings = -1;
    qint64 food = -1, bread = -1, meat = -1, housing = -1, salary = -1;

    // The order matters: the helpers read the folder member, and the operations and budgets need
    // the ids of the accounts and categories. The tests' expected figures are worked out from
    // these rows, so changing one shifts them.
    StatFolderT() {
        folder = f.addFolder(QStringLiteral("Famille"));
        current = account(QStringLiteral("Compte courant"), 1);
        savings = account(QStringLiteral("Livret A"), 2);
        food = category(QStringLiteral("Alimentation"), CategoryType::Expense, 0, 1);
        // No parent id is given: level 1 at positions 2 and 3 puts both right after Alimentation,
        // level 0 at position 1.
        bread = category(QStringLiteral("Pain"), CategoryType::Expense, 1, 2);
        meat = category(QStringLiteral("Viande"), CategoryType::Expense, 1, 3);
        housing = category(QStringLiteral("Logement"), CategoryType::Expense, 0, 4);
        salary = category(QStringLiteral("Salaire"), CategoryType::Income, 0, 1);
        // Before the period, yet carried into the balance: 1000 - 100 leaves 900 for January, then
        // 2200 for February and 2202.66 for March on this account.
        op(current, "2025-12-15", 1000, salary, -1, "Virement");
        op(current, "2026-01-05", -50, food, bread, "CB");
        op(current, "2026-01-20", -30, food, meat, "CB");
        // An evening time on the last day of the month: the row must still count in January, whose
        // expenses are 50 + 30 + 20 = 100.
        op(current, "2026-01-31 18:30:00", -20, food, -1, "Chèque");
        op(current, "2026-02-03", 2000, salary, -1, "Virement");
        op(current, "2026-02-10", -700, housing, -1, "Prélèvement");
        op(current, "2026-03-01", -12.34, -1, -1, "");
        // The refund counts as income of 15 under Alimentation; it does not lower that category's
        // expenses of 100.
        op(current, "2026-03-02", 15, food, -1, "CB");
        op(savings, "2026-02-15", -100, housing, -1, "Virement");
        op(savings, "2027-01-10", -5, housing, -1, "Virement");
        budget(food, -1, 2026, 40);
        budget(housing, -1, 2026, 750);
        budget(housing, -1, 2025, 1); // another year
        // Must stay out of its parent's budget: over three months Alimentation is expected at 3 ×
        // 40 = 120, Logement at 3 × 750 = 2250.
        budget(food, bread, 2026, 999);
        budget(salary, -1, 2026, 3000);
    }
    qint64 account(const QString& title, int pos) {
        BankAccountRow a;
        a.Id_File = folder;
        a.Title = title;
        a.Pos = pos;
        return insertRow(f.db(), QStringLiteral("BANKACCOUNT"), a.values());
    }
    qint64 category(const QString& title, CategoryType type, int level, int pos) {
        BankCategoryRow c;
        c.Id_File = folder;
        c.Title = title;
        c.CategoryType = type;
        c.Level = level;
        c.Pos = pos;
        return insertRow(f.db(), QStringLiteral("BANKCATEGORY"), c.values());
    }
    // The date starts with yyyy-MM-dd and may carry a time; the first ten characters fill the
    // row's date. The type is read as UTF-8 because of accents, as in Chèque.
    void op(qint64 bank, const char* date, double amount, qint64 cat, qint64 sub, const char* type) {
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Bank = bank;
        o.OperationDate = QDate::fromString(QString::fromLatin1(date).left(10), Qt::ISODate);
        o.Title = QStringLiteral("Opération");
        o.Amount = amount;
        o.Id_Category = cat;
        o.Id_SubCategory = sub;
        o.OperationType = QString::fromUtf8(type);
        const qint64 id = insertRow(f.db(), QStringLiteral("BANKOPERATION"), o.values());
        // Some rows carry a time of day, as older databases store them.
        f.db().execute(QStringLiteral("UPDATE BANKOPERATION SET OperationDate=? WHERE Id=?"),
                       {QString::fromLatin1(date), id});
    }
    // The same amount goes into each month, so a period's budget is that amount times its number
    // of months.
    void budget(qint64 cat, qint64 sub, int year, double monthly) {
        BankBudgetRow b;
        b.Id_File = folder;
        b.Id_Category = cat;
        b.Id_SubCategory = sub;
        b.Year = year;
        for (double& m : b.Months) {
            m = monthly;
        }
        insertRow(f.db(), QStringLiteral("BANKBUDGET"), b.values());
    }
    // The period includes both end days. An account of -1 and an empty type mean no filter. The
    // category matters to the sub-category chart; the category charts still list Logement beside
    // Alimentation.
    Stats::Criteria criteria(qint64 account = -1, const QString& type = {}) const {
        Stats::Criteria c;
        c.folder = folder;
        c.from = QDate(2026, 1, 1);
        c.to = QDate(2026, 3, 31);
        c.account = account;
        c.operationType = type;
        c.category = food;
        return c;
    }
};

using StatFolder = StatFolderT<>;
using Values = std::vector<double>;

// Sizes are compared first, so the loop cannot read past the end of b.
inline bool sameMoney(const Values& a, const Values& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Half a cent absorbs the rounding of summed doubles, while a difference of one cent still
        // fails.
        if (std::abs(a[i] - b[i]) >= 0.005) {
            return false;
        }
    }
    return true;
}

// Text for failure messages: {800, 100, 12.34} gives "800.00 100.00 12.34".
inline QString show(const Values& v) {
    QStringList s;
    for (double d : v) {
        s << QString::number(d, 'f', 2);
    }
    return s.join(QLatin1Char(' '));
}

