// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/Categories.h"

#include "categories/Budget.h"

#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The operation's Category column and every label shown to the user hold at most this many characters.
constexpr int maxCategoryText = 255;
// BANKCATEGORY.Title is a text(128) column.
constexpr int maxTitle = 128;

} // namespace

QString Categories::CategoryText(qint64 idCategory, qint64 idSubCategory) const {
    if (idCategory < 0) {
        return {};
    }
    const Database& db = bank_.db();
    QString text =
        db.value(QStringLiteral("SELECT Title FROM BANKCATEGORY WHERE Id=? AND Level=0"), {idCategory})
            .toString();
    if (idSubCategory >= 0) {
        const QVariant sub = db.value(QStringLiteral("SELECT Title FROM BANKCATEGORY WHERE Id=? AND Level=1"),
                                      {idSubCategory});
        if (!sub.isNull()) {
            text += QLatin1Char('/') + sub.toString();
        }
    }
    return text.left(maxCategoryText);
}

std::pair<qint64, qint64> Categories::FindOrCreateCategory(const QString& text, CategoryType categoryType) {
    const qint64 folder = bank_.session().folderId();
    const int slash = text.indexOf(QLatin1Char('/'));
    const QString title = (slash < 0 ? text : text.left(slash)).left(maxTitle);
    const QString subTitle = (slash < 0 ? QString() : text.mid(slash + 1)).left(maxTitle);
    // Without a category title there is nothing to look up: an empty title never names a category.
    if (folder < 0 || title.isEmpty()) {
        return {-1, -1};
    }

    Database& db = bank_.db();
    Transaction tr(db);
    qint64 idCategory = -1;
    qint64 categoryPos = -1;
    {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT Id, Pos FROM BANKCATEGORY WHERE Id_File=? AND CategoryType=? "
                                   "AND Level=0 AND Title=? ORDER BY Pos, Id LIMIT 1"),
                    {folder, code(categoryType), title});
        if (q.next()) {
            idCategory = q.value(0).toLongLong();
            categoryPos = q.value(1).toLongLong();
        }
    }
    if (idCategory < 0) {
        const qint64 maxPos =
            db.scalar(QStringLiteral("SELECT MAX(Pos) FROM BANKCATEGORY WHERE Id_File=? AND CategoryType=?"),
                      {folder, code(categoryType)});
        categoryPos = maxPos + 1;
        BankCategoryRow row = bank_.newBankCategory();
        row.Title = title;
        row.CategoryType = categoryType;
        row.Level = 0;
        row.Pos = static_cast<int>(categoryPos);
        idCategory = bank_.insertBankCategory(row);
        EnsureBudgetYears(idCategory, -1);
    }

    qint64 idSubCategory = -1;
    if (!subTitle.isEmpty()) {
        const std::vector<BankCategoryRow> rows = bank_.bankCategories(folder, categoryType);
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const BankCategoryRow& r) { return r.Id == idCategory; });
        if (it != rows.end()) {
            for (++it; it != rows.end() && it->Level != 0; ++it) {
                if (it->Title == subTitle) {
                    idSubCategory = it->Id;
                    break;
                }
            }
        }
        if (idSubCategory < 0) {
            // The new sub-category goes first under its category: the rows after the category make room.
            // Other folders and the other tree number their rows on their own, so they are left alone.
            db.execute(QStringLiteral(
                           "UPDATE BANKCATEGORY SET Pos=Pos+1 WHERE Id_File=? AND CategoryType=? AND Pos>?"),
                       {folder, code(categoryType), categoryPos});
            idSubCategory =
                AddSubCategory(idCategory, categoryType, subTitle, static_cast<int>(categoryPos + 1));
        }
    }
    tr.commit();
    return {idCategory, idSubCategory};
}

void Categories::EnsureBudgetYears(qint64 idCategory, qint64 idSubCategory) {
    if (idCategory < 0) {
        return; // "no category" has no budget
    }
    Database& db = bank_.db();
    Transaction tr(db);
    QSet<int> present;
    {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT Year FROM BANKBUDGET WHERE Id_Category=? AND Id_SubCategory=?"),
                    {idCategory, idSubCategory});
        while (q.next()) {
            present.insert(q.value(0).toInt());
        }
    }
    const int year = bank_.clock().today().year();
    for (int y = year - 5; y <= year + 5; ++y) {
        if (present.contains(y)) {
            continue;
        }
        BankBudgetRow b = bank_.newBankBudget();
        b.Id_Category = idCategory;
        b.Id_SubCategory = idSubCategory;
        b.Year = y;
        bank_.insertBankBudget(b);
    }
    tr.commit();
}

qint64 Categories::AddSubCategory(qint64 idCategory, CategoryType categoryType, const QString& title,
                                  int pos) {
    Transaction tr(bank_.db());
    BankCategoryRow row = bank_.newBankCategory();
    row.Title = title.left(maxTitle);
    row.CategoryType = categoryType;
    row.Level = 1;
    row.Pos = pos;
    const qint64 id = bank_.insertBankCategory(row);
    EnsureBudgetYears(idCategory, id);
    // The category's own plan would otherwise stay beside its sub-categories' sum: its months turn read
    // only in the editor and the dashboards would plan money that no sub-category carries.
    Budget(bank_).recomputeCategory(idCategory);
    tr.commit();
    return id;
}

void Categories::ReassignCategory(qint64 oldCategory, qint64 oldSubCategory, qint64 newCategory,
                                  qint64 newSubCategory) {
    Database& db = bank_.db();
    const qint64 folder = bank_.session().folderId();
    const QString text = CategoryText(newCategory, newSubCategory);
    Transaction tr(db);
    // Only the current folder's rows: the pair (-1, -1) also matches every row without a category, and
    // those of other folders are none of this tree's business.
    for (const char* table : {"BANKBUDGET", "BANKAUTOMATIC", "BANKSCHEDULE"}) {
        db.execute(QStringLiteral("UPDATE %1 SET Id_Category=?, Id_SubCategory=? "
                                  "WHERE Id_File=? AND Id_Category=? AND Id_SubCategory=?")
                       .arg(QLatin1String(table)),
                   {newCategory, newSubCategory, folder, oldCategory, oldSubCategory});
    }
    bank_.moveOperationsToCategory(folder, oldCategory, oldSubCategory, newCategory, newSubCategory, text);
    tr.commit();
}
