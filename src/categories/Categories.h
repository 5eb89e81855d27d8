// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"

#include <QHash>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class TDataModuleBank;

// The category tree's rules that other subsystems call.
class Categories {
public:
    explicit Categories(TDataModuleBank& bank) : bank_(bank) {}

    // "Maison" or "Maison/Electricité"; empty for a negative category id.
    QString CategoryText(qint64 idCategory, qint64 idSubCategory) const;
    // (category id, sub-category id) for "Cat/Sub" of the current folder, created when missing. A
    // category an import makes this way gets no budget row: a year without a row plans 0 for every
    // reader of BANKBUDGET, and the row appears when a value is first saved.
    std::pair<qint64, qint64> FindOrCreateCategory(const QString& text, CategoryType categoryType);
    // The eleven zero rows (this year and five either side) the category editor gives a node it makes.
    void EnsureBudgetYears(qint64 idCategory, qint64 idSubCategory);
    enum class BudgetYears { Eleven, None };
    // Every way of making a sub-category comes here: inserts the level-1 row at pos (the caller has made
    // room in the Pos order), gives it its budget years when asked and sums its category again, since a
    // category with sub-categories carries only what they carry. Returns the new row's id.
    qint64 AddSubCategory(qint64 idCategory, CategoryType categoryType, const QString& title, int pos,
                          BudgetYears years = BudgetYears::Eleven);
    void ReassignCategory(qint64 oldCategory, qint64 oldSubCategory, qint64 newCategory, qint64 newSubCategory);

private:
    TDataModuleBank& bank_;
};

// FindOrCreateCategory for a whole import, inside the import's transaction: the folder's two trees are
// read once and kept in memory, so a file naming many categories costs in proportion to them and not to
// their square. The rows get the same ids and, once finish() has run, the same Pos and budget rows as
// the same calls of Categories::FindOrCreateCategory one after the other would give them (no budget row
// for a category made here: 10⁵ new categories would otherwise write over a million zero rows).
class CategoryBatch {
public:
    explicit CategoryBatch(TDataModuleBank& bank);
    ~CategoryBatch();
    CategoryBatch(const CategoryBatch&) = delete;
    CategoryBatch& operator=(const CategoryBatch&) = delete;

    std::pair<qint64, qint64> FindOrCreateCategory(const QString& text, CategoryType categoryType);
    // CategoryText of a pair this batch has handed out, without reading the database.
    QString CategoryText(qint64 idCategory, qint64 idSubCategory) const;
    // Writes the rows' final Pos and sums the budget of each category that gained a sub-category. Must
    // run before the import's transaction commits.
    void finish();

private:
    struct Tree;
    Tree& tree(CategoryType categoryType);

    TDataModuleBank& bank_;
    qint64 folder_;
    std::unique_ptr<Tree> trees_[2];
    QHash<qint64, QString> titles_; // of every row handed out
    struct Statements;
    std::unique_ptr<Statements> st_;
};
