// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"

#include <QString>
#include <QStringList>

#include <vector>

class TDataModule1;
class TDataModuleBank;

// The French category tree a new folder may start with instead of an empty one: the usual household
// expenses and income, each with its common sub-categories.
namespace DefaultCategories {

struct Group {
    QString title;
    QStringList subCategories;
};

// The tree of one type, in display order.
const std::vector<Group>& tree(CategoryType categoryType);

// Writes both trees into the folder, with the budget rows every category gets, in one transaction.
// The folder is expected to have no categories yet.
void create(const TDataModule1& dm1, TDataModuleBank& bank, qint64 folder);

} // namespace DefaultCategories
