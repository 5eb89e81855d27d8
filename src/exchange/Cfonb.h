// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Statement.h"

#include <QByteArray>

// The CFONB 120 account statement ("relevé AFB 120 caractères") that French banks give business
// accounts: fixed records of 120 characters, 01 opening balance, 04 movement, 05 what a movement adds,
// 07 closing balance, several accounts (and several days of one account) in a file.
namespace Statement {

// The first record of the head is an 01 record.
bool looksLikeCfonb(const QByteArray& head);

// Every account of the file with its movements; a movement that cannot be read is in unreadable, and an
// account whose 01 and movements do not reach its 07 gives a warning. Throws StatementError for a file
// that is no CFONB statement or breaks the bounds of a text file.
File readCfonb(const QByteArray& bytes);

} // namespace Statement
