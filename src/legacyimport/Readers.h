// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "legacyimport/LegacyFile.h"
#include "legacyimport/XmlInput.h"

#include <QString>

namespace legacy {

// Each reader takes a file's document and refuses, with a LegacyError naming what it
// expected, a text of another format or a damaged one.
LegacyFile readHomeBank(const XmlDocument& document);
LegacyFile readGrisbi(const XmlDocument& document);

// After the lines of a split: when they do not add up to the whole operation, the rest is booked
// without a category, so the account keeps the balance the other program showed.
void addSplitRest(LegacyFile& file, const Operation& whole, double linesSum, qint64 line);

// "Carrefour - Courses" from a payee and a memo, either of which may be empty.
QString joinTitle(const QString& payee, const QString& memo);

} // namespace legacy
