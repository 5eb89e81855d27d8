// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Clock.h"

#include <QString>
#include <QStringList>

#include <memory>

class Core;
class QTextStream;
struct AppPaths;

namespace legacy {

// Exit codes of the program: Success only when every record of the file was brought, Incomplete when
// the import went through but left some out (each said on err), Failure when nothing was written (a
// refused file, a failed import, the database held by compte), Usage for a wrong command line.
enum ExitCode { Success = 0, Failure = 1, Usage = 2, Incomplete = 3 };

// Takes the database's lock, the one compte holds while it runs, then opens the database as compte
// does. Otherwise throws DbError, its text saying why (French), and nothing was written.
void openForImport(Core& core);

QString usageText();

// LegacyImport FILE [--folder NAME] [--new-folder] [--late-occurrences book|skip] [--list]: --list shows
// what the file holds and writes nothing; otherwise every account of the file goes into the folder NAME
// (an existing one, or a new one of that name; by default a new folder named after the file). A new
// folder is refused while one made from a file of that name exists, unless --new-folder is given.
// One summary line on out, errors and remarks on err. "Today" is the clock's, the system's without one.
int runCommandLine(const QStringList& arguments, const AppPaths& paths, QTextStream& out, QTextStream& err,
                   std::unique_ptr<Clock> clock = nullptr);

} // namespace legacy
