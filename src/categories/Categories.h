// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"

#include <QString>

#include <utility>

class TDataModuleBank;

// The category tree's rules that other subsystems call.
class Categories {
public:
    explicit Categories(TDataModuleBank& bank) : bank_(bank) {}

    // "Maison" or "Maison/Electricité"; empty for a negative category id.
    QString CategoryText(qint64 idCategory, qint64 idSubCategory) const;
    // (category id, sub-category id) for "Cat/Sub" of the current folder, created when missing.
    std::pair<qint64, qint64> FindOrCreateCategory(const QString& text, CategoryType categoryType);
    void EnsureBudgetYears(qint64 idCategory, qint64 idSubCategory);
    // Every way of making a sub-category comes here: inserts the level-1 row at pos (the caller has made
    // room in the Pos order), gives it its budget years and sums its category again, since a category
    // with sub-categories carries only what they carry. Returns the new row's id.
    qint64 AddSubCategory(qint64 idCategory, CategoryType categoryType, const QString& title, int pos);
    void ReassignCategory(qint64 oldCategory, qint64 oldSubCategory, qint64 newCategory, qint64 newSubCategory);

private:
    TDataModuleBank& bank_;
};
