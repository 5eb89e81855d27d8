// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ChangeSet;
class Database;
struct sqlite3;

// One step of the undo journal: what one writing command changed in one folder, stored in the
// database beside the rows, in the same transaction as the change.
struct JournalStep {
    qint64 id = -1;
    qint64 folder = -1;
    QString caption; // "suppression de « Loyer mars »"
    QDateTime when;
    bool undone = false;
};

// Records, for each outermost transaction, the before and after images of every row it wrote in the
// folder tables (SQLite's session extension, which sees each row where the engine writes it, so no
// writer of the program can forget to tell it). The settings, the backup history and the journal itself
// are not recorded. Owned by the Database; each committed transaction with changes becomes one step.
class JournalRecorder {
public:
    explicit JournalRecorder(sqlite3* handle);
    ~JournalRecorder();
    JournalRecorder(const JournalRecorder&) = delete;
    JournalRecorder& operator=(const JournalRecorder&) = delete;

    // Around one outermost transaction.
    void start();
    // The images of what the transaction changed (empty: nothing recorded), before its COMMIT.
    QByteArray take();
    void drop();
    // Undo and redo write rows that must not become a step of their own.
    void setPaused(bool paused);

private:
    sqlite3* handle_;
    struct Session;
    std::unique_ptr<Session> session_;
};

// The folder tables the journal records.
const std::vector<const char*>& journaledTables();

namespace Journal {

// The steps a new step of a folder leaves at most (the oldest are folded away).
constexpr int defaultKeptSteps = 1000;

// Writes the step of a committed-to-be transaction (inside it): the redo branch of its folder goes, the
// folder keeps its last `kept` steps.
void store(Database& db, const QByteArray& changes, const QString& caption, int kept, const QDateTime& when);

// The step Ctrl+Z would undo in the folder, and the one Ctrl+Y would redo.
std::optional<JournalStep> nextUndo(Database& db, qint64 folder);
std::optional<JournalStep> nextRedo(Database& db, qint64 folder);
// The folder's steps, newest first (undone ones included, marked).
std::vector<JournalStep> history(Database& db, qint64 folder);

// Undoes the folder's last step (redo: its first undone one) in one transaction whose change set tells
// the operations, balances, accounts and categories it wrote back. Throws DbError with a French text
// when there is nothing to undo or when the rows are no longer what the step left.
JournalStep undo(Database& db, qint64 folder);
JournalStep redo(Database& db, qint64 folder);

// The operations a step wrote (by id), so that a window can follow them in memory.
QSet<qint64> operationsOf(Database& db, qint64 stepId);
// What else a step wrote: accounts made, deleted or edited beyond their balances, or rows of the
// other tables (categories, budget, standing orders, schedule, folder, lists).
struct StepReach {
    bool accounts = false;
    bool others = false;
};
StepReach reachOf(Database& db, qint64 stepId);

// "Annuler : suppression de « Loyer mars »" and the same for "Rétablir".
QString undoCaption(const std::optional<JournalStep>& step);
QString redoCaption(const std::optional<JournalStep>& step);

} // namespace Journal
