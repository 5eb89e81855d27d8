// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Exchange.h"
#include "exchange/Statement.h"

// The operations of one account of a statement as rows of the file import (Exchange::applyImport), for
// the commands that book a statement's account into one account of the folder.
namespace Statement {

Exchange::ImportPlan importPlan(const File& file, const Account& account);

} // namespace Statement
