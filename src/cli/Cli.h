// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

class QTextStream;

// compte-cli: the import, export and account list of the program for scripts, over the same core and
// the same data root ($CARTOVANEL_HOME), without windows.
namespace Cli {

// Runs one command line (without the program name); what it says goes to out, errors and unreadable
// lines to err. Returns the exit status: 0 done, 1 failure (nothing written, the database locked by
// the program included), 2 wrong usage, 3 an import that refused unreadable lines and stored the rest.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

QString usage();
// The manual page compte-cli(1), in roff, made from the same help texts as "compte-cli help COMMAND".
QString manPage();

} // namespace Cli
