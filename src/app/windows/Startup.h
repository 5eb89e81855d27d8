// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/AppPaths.h"

#include <QApplication>

#include <functional>

class Dialogs;
class TMainForm;

// The program's application object: a failure (DbError or another exception) that escapes an event
// handler is shown in an error box through the dialogs service instead of ending the process.
class CompteApplication : public QApplication {
public:
    CompteApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Dialogs* dialogs_ = nullptr;
};
// Runs one delivery; an exception it throws is shown by dialogs (when given) and the event counts as
// not handled.
bool deliverCatching(const std::function<bool()>& deliver, Dialogs* dialogs);

struct StartupOptions {
    // Called once the main window is shown (tests close it from here).
    std::function<void(TMainForm&)> onMainShown;
    // A file to open once the window is up (a backup to restore, a statement to import); when the data
    // root is already open in another start, that one receives it.
    QString openFile;
};

// The whole life of the program over one data root: the single-instance lock, the traced start-up,
// the event loop and the shutdown. Returns the process exit code.
int runProgram(QApplication& app, const AppPaths& paths, Dialogs& dialogs, const StartupOptions& options = {});

// SIGTERM, SIGINT and SIGHUP close the open boxes and the main window the normal way.
void installSignalHandlers();
bool terminationRequested();
void resetTerminationRequest(); // tests

// Where the start-failure page sends the user: the start log's path and the support address of
// compte.ini ([Support] Adresse; no address is offered when it is empty).
struct ErrorReportPlaces {
    QString startLog;
    QString supportAddress;
};
// The page written when the start fails: the report to copy or save as a file, the start log's place and,
// when one is set, the support address to write to. Everything embedded is HTML-escaped.
QString errorReportHtml(const QString& errorText, const QString& trace, const ErrorReportPlaces& places = {});
// The SQLite library must be at least 3.35.
bool dataAccessCheck(const QString& sqliteVersion);
