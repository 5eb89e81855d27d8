// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/Budget.h"

#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"
#include "data/Rows.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

BudgetMonths BudgetBuffer::months(int year) const {
    auto it = lines_.find(year);
    if (it == lines_.end()) {
        return BudgetMonths{};
    }
    return it->second;
}

void BudgetBuffer::keep(int year, const BudgetMonths& shown) {
    if (hasYear(year) || std::any_of(shown.begin(), shown.end(), [](double v) { return v != 0; })) {
        lines_[year] = shown;
    }
}

namespace {

std::vector<BankBudgetRow> budgetRows(const Database& db, const QString& sql, const QVariantList& binds) {
    std::vector<BankBudgetRow> rows;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) {
        rows.push_back(BankBudgetRow::fromRecord(q.record()));
    }
    return rows;
}

// The node's row of a year, created with zeros when missing; its id.
qint64 findOrCreateRow(TDataModuleBank& bank, qint64 idCategory, qint64 idSubCategory, int year) {
    const qint64 id =
        bank.db().scalar(QStringLiteral("SELECT Id FROM BANKBUDGET WHERE Id_Category=? AND Id_SubCategory=? "
                                      "AND Year=? ORDER BY Id LIMIT 1"),
                       {idCategory, idSubCategory, year});
    if (id >= 0) {
        return id;
    }
    BankBudgetRow b = bank.newBankBudget();
    b.Id_Category = idCategory;
    b.Id_SubCategory = idSubCategory;
    b.Year = year;
    return bank.insertBankBudget(b);
}

void writeMonths(const Database& db, qint64 id, const BudgetMonths& m) {
    QString sql = QStringLiteral("UPDATE BANKBUDGET SET ");
    QVariantList binds;
    for (int month = 1; month <= 12; ++month) {
        sql += QLatin1String(BankBudgetRow::monthColumn(month)) + QStringLiteral("=?");
        sql += month < 12 ? QStringLiteral(", ") : QStringLiteral(" WHERE Id=?");
        binds << m[month - 1];
    }
    binds << id;
    db.execute(sql, binds);
}

} // namespace

BudgetBuffer Budget::load(qint64 idCategory, qint64 idSubCategory) const {
    // A sub-category's id is its own: no other pair carries it.
    const std::vector<BankBudgetRow> rows =
        idSubCategory < 0
            ? budgetRows(bank_.db(),
                         QStringLiteral("SELECT * FROM BANKBUDGET WHERE Id_SubCategory=-1 AND Id_Category=? "
                                        "ORDER BY Year, Id"),
                         {idCategory})
            : budgetRows(bank_.db(),
                         QStringLiteral("SELECT * FROM BANKBUDGET WHERE Id_SubCategory=? ORDER BY Year, Id"),
                         {idSubCategory});
    BudgetBuffer buffer;
    for (const BankBudgetRow& r : rows) {
        if (buffer.hasYear(r.Year)) {
            continue; // one row per year counts; a stray duplicate is not shown over it
        }
        BudgetMonths m;
        std::copy(std::begin(r.Months), std::end(r.Months), m.begin());
        buffer.set(r.Year, m);
    }
    return buffer;
}

void Budget::save(qint64 idCategory, qint64 idSubCategory, const BudgetBuffer& buffer) {
    if (idCategory < 0) {
        return;
    }
    Transaction tr(bank_.db());
    bank_.db().nameStep(QStringLiteral("modification du budget"));
    for (const auto& [year, months] : buffer.lines()) {
        writeMonths(bank_.db(), findOrCreateRow(bank_, idCategory, idSubCategory, year), months);
    }
    if (idSubCategory >= 0) {
        recomputeCategory(idCategory);
    }
    tr.commit();
}

void Budget::recomputeCategory(qint64 idCategory) {
    if (idCategory < 0) {
        return;
    }
    Database& db = bank_.db();
    Transaction tr(db);
    db.nameStep(QStringLiteral("modification du budget"));
    std::map<int, BudgetMonths> sums;
    for (const BankBudgetRow& r :
         budgetRows(db, QStringLiteral("SELECT * FROM BANKBUDGET WHERE Id_Category=? ORDER BY Year, Id"),
                    {idCategory})) {
        BudgetMonths& s = sums[r.Year]; // a year of the category's own rows counts, at 0 when alone
        if (r.Id_SubCategory >= 0) {
            for (int m = 0; m < 12; ++m) {
                s[m] += r.Months[m];
            }
        }
    }
    for (const auto& [year, months] : sums) {
        writeMonths(db, findOrCreateRow(bank_, idCategory, -1, year), months);
    }
    tr.commit();
}
