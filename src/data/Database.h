// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/AppError.h"
#include "data/ChangeSet.h"
#include "data/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QDateTime>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
class JournalRecorder;
class ServerLink;

class QSqlError;

// A database or file failure, told by its cause. Writing commands throw it after their transaction has
// been rolled back.
class DbError : public AppError {
public:
    enum class Cause { Other, DiskFull, Busy, ReadOnly, Io, Constraint, Corrupt, Cancelled };

    explicit DbError(const QString& text, Cause cause = Cause::Other, QString detail = {})
        : AppError(text, std::move(detail)), cause_(cause) {}
    // The failure of a driver call, told by its cause.
    static DbError fromDriver(const QSqlError& error);
    // The failure of a call on the raw handle (its last error), told the same way.
    static DbError fromRaw(sqlite3* db);
    // The French sentence for a cause (empty for Other).
    static QString causeText(Cause cause);

    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

// An operation changed or deleted by another program since this one read it: the command that would
// have written over it is refused, and the caller reads the line again.
class ChangedElsewhere : public DbError {
public:
    ChangedElsewhere() : DbError(QStringLiteral("Cette opération a été modifiée sur un autre poste")) {}
};

// Where a shared database lives on a PostgreSQL server. The password is not part of it: libpq finds it
// in its password file (~/.pgpass, PGPASSFILE), or the caller asks the user and passes it to
// openServer, which keeps it for the connection only.
struct ServerSettings {
    QString host;     // a name, an address, or the folder of a Unix socket
    int port = 5432;
    QString database;
    QString user;
    QString sslMode = QStringLiteral("prefer");
    // "utilisateur@hôte:port/base", the words the program shows and logs for it (never a password).
    QString describe() const;
    // Throws DbError in French on an SSL mode libpq does not know (the mode goes into the connection's
    // options, so no other word may) or on a missing base.
    void check() const;
    // The connection's settings, the password given for it only.
    void applyTo(QSqlDatabase& db, const QString& password) const;
};

// The program's single database connection: a SQLite file, or a PostgreSQL server. Every value goes in
// bound; nothing typed by the user is pasted into SQL text.
class Database {
public:
    explicit Database(QString connectionName = QStringLiteral("cartovanel"));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) the database file and brings its schema up to date.
    void open(const QString& path);

    // What open() does around the upgrade of a file of an older schema (its version given): before
    // runs before anything is written to the file, and a throw from it stops the open with the file
    // as it was (the program's own file is backed up there); after runs once every step has committed.
    // A new file or one already up to date runs neither.
    struct UpgradeHooks {
        std::function<void(Database& db, int fromVersion)> before;
        std::function<void(Database& db, int fromVersion)> after;
    };
    void setUpgradeHooks(UpgradeHooks hooks) { upgradeHooks_ = std::move(hooks); }

    // Opens the database on a server and brings its schema up to date (a new database gets every table).
    // The SSL mode must be one libpq knows; a failure says why in French, without the password.
    void openServer(const ServerSettings& server, const QString& password = {});
    SqlDialect dialect() const { return dialect_; }
    // Set before open(): the file is opened for reading only. Nothing is created, upgraded or written,
    // so a reader works beside the program that holds and writes the file (a reader of a WAL database
    // sees its last commit). A file whose schema is older than this program's cannot be read so: open()
    // then throws DbError with the cause ReadOnly and leaves the file as it was.
    void setReadOnly(bool on) { readOnly_ = on; }
    bool isReadOnly() const { return readOnly_; }

    void close();
    // Refreshes the query planner's statistics where they are missing or stale, as SQLite advises at
    // close and after a large change (an import, a restore): PRAGMA optimize, or a first ANALYZE of
    // a file that never had one (an older version's, a restored one), both sampled with
    // analysis_limit so that they take milliseconds on a million operations. Outside a transaction
    // only; a failure (a read-only or full disk) changes nothing and is no failure of the command.
    void optimize() const;
    bool isOpen() const;
    const QString& path() const { return path_; }
    QSqlDatabase connection() const;
    sqlite3* raw() const; // the raw handle of the same connection, for measured hot paths

    // A forward-only statement, prepared and bound, already executed.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {}) const;
    // Prepared but not executed (for repeated execution with new binds).
    QSqlQuery prepare(const QString& sql) const;
    static void run(QSqlQuery& q); // executes a prepared statement, throws on failure
    // Executes a writing statement; returns the number of rows changed.
    int execute(const QString& sql, const QVariantList& binds = {}) const;
    // Executes an INSERT and returns the new row's id.
    qint64 insert(const QString& sql, const QVariantList& binds = {}) const;
    // First column of the first row as an integer; -1 when there is no row or the value is empty.
    qint64 scalar(const QString& sql, const QVariantList& binds = {}) const;
    // First column of the first row, or a null variant.
    QVariant value(const QString& sql, const QVariantList& binds = {}) const;

    // Transactions nest: the outermost is BEGIN/COMMIT, inner ones are savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return depth_; }

    // Runs f once the outermost transaction has committed, in the order asked, at most once per key and
    // transaction (a later request under a queued key is dropped); a rollback drops what was asked
    // since its savepoint, so memory and signals only ever follow committed rows. Outside a
    // transaction f runs at once. This is how in-memory copies of stored figures are told.
    void afterCommit(const void* key, std::function<void()> f);

    // The open transaction's change set, which the writers of operations, balances, accounts and
    // categories record into. Outside a transaction a write is its own transaction: what is recorded
    // then is told at once.
    void record(const std::function<void(ChangeSet&)>& change);
    // f is told each committed transaction's change set once, after the outermost commit and the
    // afterCommit calls, when it is not empty; a rolled-back transaction tells nothing. One listener
    // per key; removeChangeListener forgets it.
    void addChangeListener(const void* key, std::function<void(const ChangeSet&)> f);
    void removeChangeListener(const void* key);

    QString sqliteVersion() const;

    // On a server: the other programs' changes, told to the change listeners, and the connection's
    // state (data/ServerLink.h).
    ServerLink& link() const { return *link_; }

    // ---- the undo journal (data/Journal.h)
    // Names the step the open transaction becomes ("suppression de « Loyer mars »"). A command's own
    // name overrides the names its inner verbs gave; a command that names nothing takes the first of
    // theirs.
    void nameStep(const QString& caption);
    // How many steps each folder keeps (the older ones are folded away), and what dates a step.
    void setJournalKept(int steps) { journalKept_ = steps; }
    int journalKept() const { return journalKept_; }
    void setJournalClock(std::function<QDateTime()> now) { journalClock_ = std::move(now); }
    // Whether committed changes become steps (on from the open; the bench measures the journal's cost
    // against the same commands without it). Changed outside a transaction only.
    void setJournaling(bool on);
    bool journaling() const { return journal_ != nullptr; }
    // Runs f on the raw handle inside the open transaction with the journal paused: what undo and redo
    // write back is not a step of its own.
    void applyJournalImages(const std::function<void(sqlite3*)>& f);
    // The journal's rows changed in the open transaction (a step stored, undone or redone): f is told
    // once it has committed, so that "Annuler" and "Rétablir" name the right steps.
    void journalWritten() { journalWritten_ = true; }
    void addJournalListener(const void* key, std::function<void()> f);
    void removeJournalListener(const void* key);

private:
    friend class ServerLink;
    QString name_;
    QString path_;
    SqlDialect dialect_ = SqlDialect::SQLite;
    int depth_ = 0;
    bool readOnly_ = false;
    UpgradeHooks upgradeHooks_;
    struct Pending {
        const void* key;
        std::function<void()> run;
    };
    std::vector<Pending> pending_;
    std::vector<size_t> marks_; // pending_.size() at each open level
    std::vector<ChangeSet> changes_; // one per open level, the outermost first
    std::vector<std::pair<const void*, std::function<void(const ChangeSet&)>>> listeners_;
    void tellChanges(const ChangeSet& changes);
    void dropPendingTo(size_t size);

    std::unique_ptr<JournalRecorder> journal_; // while open
    std::vector<QString> stepNames_;           // one per open level, as changes_
    std::vector<bool> ownNames_;               // whether the level named itself
    int journalKept_ = 1000;
    std::function<QDateTime()> journalClock_;
    bool journalWritten_ = false;
    std::vector<std::pair<const void*, std::function<void()>>> journalListeners_;
    // A single write outside any transaction is a transaction of its own, so it is journaled too.
    bool wrapsAlone(const QString& sql) const;

    std::unique_ptr<ServerLink> link_;
    // A statement's failure: on a server whose connection is gone, said as such.
    DbError failure(const QSqlError& error) const;
    void refuseWhileLost() const;
};

// Scope guard for one writing command: commits when commit() is called, rolls back when the scope is
// left without it (an exception).
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.begin(); }
    ~Transaction() {
        if (!done_) {
            try {
                db_.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        db_.commit();
        done_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& db_;
    bool done_ = false;
};

// Helpers for the stored forms: dates as ISO text, booleans as 0/1, empty dates as NULL.
QVariant dateValue(const QDate& d);
QDate dateFrom(const QVariant& v);
