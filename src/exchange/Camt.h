// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Statement.h"

#include <QByteArray>

// ISO 20022 account statements: camt.053 (end of day, versions 001.02 to 001.08) and camt.052 (the
// intraday report), whatever namespace prefix the bank writes.
namespace Camt {

// Whether the bytes are an XML document of the camt.052 or camt.053 namespace or root.
bool looksLikeCamt(const QByteArray& bytes);

// Every statement (or report) of the file; statements of the same account join into one account,
// and each one's opening balance and entries are checked against its closing balance (a mismatch is
// a warning, the entries stay). Throws Statement::StatementError in French, naming the line.
Statement::File readCamt(const QByteArray& bytes);

} // namespace Camt
