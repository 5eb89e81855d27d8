// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"

#include <QString>

#include <optional>

class TDataModule1;
class TDataModuleBank;

// The demonstration folder that a first start offers: a household's year on two accounts, made by
// the program so that a new user sees every part of it at work before typing anything.
namespace Demonstration {

inline const QString folderName = QStringLiteral("Démonstration");

// The demonstration folder when the database has one (the first folder of that name).
std::optional<ProfileRow> find(const TDataModule1& dm1);

// The demonstration folder's id: the existing one, or one written now in one transaction (no
// password, the default category tree, a current account and a savings account over the twelve months
// up to the clock's today, with their standing orders, a schedule entry and budgets). The session
// is left as it was. Throws DbError, with nothing written, on failure.
qint64 openOrCreate(TDataModule1& dm1, TDataModuleBank& bank);

} // namespace Demonstration
