// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Statement.h"

#include <QByteArray>

// The SWIFT MT940 customer statement that banks give for business accounts (and German banks for
// every account): tagged fields ":20:", ":25:" account, ":60F:" opening balance, ":61:" movement,
// ":86:" its details, ":62F:" closing balance, several statements in a file, Latin-1 or UTF-8.
namespace Statement {

// The head holds a ":20:" field and a ":25:" or ":61:" one at the start of their lines, or begins with
// a SWIFT block "{1:".
bool looksLikeMt940(const QByteArray& head);

// Every statement of the file; the statements of one account make one account of the file, its
// opening balance the first one's and its closing balance the last one's. A statement whose opening
// balance and movements do not reach its closing balance gives a warning. Throws StatementError for
// a file without any statement or past the bounds of a text file.
File readMt940(const QByteArray& bytes);

} // namespace Statement
