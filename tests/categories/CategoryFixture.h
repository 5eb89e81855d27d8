// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "categories/Categories.h"
#include "data/BankRows.h"
#include "categories/CategoryTree.h"
#include "support/Fixture.h"

#include <QSqlQuery>

// A folder with a small expense tree written straight into the rows:
//   Alimentation (Pos 0) / Pain, Lait      Maison (Pos 3) / Eau, Gaz, Electricité      Loisirs (Pos 7)
// and an income tree "Salaire" so that the two types can be told apart.
struct CategoryFixture : Fixture {
    qint64 folder = -1;
    qint64 alim = -1, pain = -1, lait = -1, maison = -1, eau = -1, gaz = -1, elec = -1, loisirs = -1;
    qint64 salaire = -1;

    CategoryFixture() {
        folder = addFolder(QStringLiteral("Famille"));
        int pos = 0;
        alim = row(1, "Alimentation", 0, pos++);
        pain = row(1, "Pain", 1, pos++);
        lait = row(1, "Lait", 1, pos++);
        maison = row(1, "Maison", 0, pos++);
        eau = row(1, "Eau", 1, pos++);
        gaz = row(1, "Gaz", 1, pos++);
        elec = row(1, "Electricité", 1, pos++);
        loisirs = row(1, "Loisirs", 0, pos++);
        salaire = row(2, "Salaire", 0, 9); // beyond the expense rows: a shift there must not reach it
    }

    Categories categories() const { return Categories(*core->bank); }

    qint64 row(int type, const char* title, int level, int pos, qint64 inFolder = -2) const {
        BankCategoryRow r;
        r.Id_File = inFolder == -2 ? folder : inFolder;
        r.CategoryType = categoryTypeFromCode(type);
        r.Title = QString::fromUtf8(title);
        r.Level = level;
        r.Pos = pos;
        return bank().insertBankCategory(r);
    }

    qint64 operation(qint64 cat, qint64 sub, const QString& text, qint64 inFolder = -2) const {
        BankOperationRow o;
        o.Id_File = inFolder == -2 ? folder : inFolder;
        o.Id_Bank = 1;
        o.Title = QStringLiteral("op");
        o.OperationDate = QDate(2024, 3, 1);
        o.Amount = -10;
        o.Id_Category = cat;
        o.Id_SubCategory = sub;
        o.Category = text;
        return BankRows(bank()).insertBankOperation(o);
    }

    // (Id_Category, Id_SubCategory, Category) of an operation.
    std::tuple<qint64, qint64, QString> operationCategory(qint64 id) const {
        QSqlQuery q = db().exec(
            QStringLiteral("SELECT Id_Category, Id_SubCategory, Category FROM BANKOPERATION WHERE Id=?"),
            {id});
        if (!q.next()) {
            return {-100, -100, QStringLiteral("<deleted>")};
        }
        return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()};
    }

    qint64 pos(qint64 id) const {
        return db().scalar(QStringLiteral("SELECT Pos FROM BANKCATEGORY WHERE Id=?"), {id});
    }
    qint64 level(qint64 id) const {
        return db().scalar(QStringLiteral("SELECT Level FROM BANKCATEGORY WHERE Id=?"), {id});
    }
    // "Alimentation[Pain,Lait] Maison[Eau] Loisirs"
    static QString shape(const CategoryTree& tree) {
        QStringList tops;
        for (const CategoryNode& c : tree.nodes()) {
            QStringList subs;
            for (const CategoryNode& s : c.children) {
                subs << s.title;
            }
            tops << (subs.isEmpty() ? c.title : c.title + '[' + subs.join(',') + ']');
        }
        return tops.join(' ');
    }
    // The structure the rows hold now, read afresh.
    QString storedShape(int type = 1) const {
        CategoryTree t(*core->bank, categoryTypeFromCode(type));
        t.load();
        return shape(t);
    }

    qint64 budgetRows(qint64 cat, qint64 sub) const {
        return count(QStringLiteral("BANKBUDGET"), QStringLiteral("Id_Category=? AND Id_SubCategory=?"),
                     {cat, sub});
    }
};
