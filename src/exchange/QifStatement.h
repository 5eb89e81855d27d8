// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Exchange.h"
#include "exchange/Statement.h"
#include "exchange/Values.h"

#include <QByteArray>
#include <QSet>
#include <QString>

// A QIF file as a bank statement: each "!Account" block of the file is an account (named by its "N"),
// a file without any one account without a name. The records are read as the QIF import of the tools
// menu reads them (Exchange::planQif), so both give the same operations.
namespace Statement {

// A row of the QIF import's plan as a statement line: the transfer's other account its counterparty.
Line qifLine(const Exchange::ImportRow& row);

// A "!Type:", "!Account" or "!Option:" header among the first lines.
bool looksLikeQif(const QByteArray& head);

// The file's accounts with their operations. A transfer "L[Other]" is one line of the block it stands
// in, with the other account as its counterparty: a transfer that both blocks list is one line on each
// side, never a second pair. With onlyAccount, the block of that name alone (case aside); a name that
// no block bears throws StatementError listing the names there are.
File readQif(const QByteArray& bytes, Values::DateOrder order = Values::DateOrder::Auto,
             const QString& onlyAccount = {});
// The same from the file's lines, its categories read with the folder's sub-categories known (see
// Exchange::planQif). With Auto, ambiguous (when given) tells whether day and month read both ways:
// the dates were then read day first.
File readQifLines(const QStringList& lines, Values::DateOrder order, const QString& onlyAccount,
                  const QSet<QString>& knownSubCategories, bool* ambiguous = nullptr);

} // namespace Statement
