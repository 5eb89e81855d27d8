// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The session extension's declarations are in sqlite3.h behind these (Debian's library is built with
// them); they must come before any header that includes sqlite3.h.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "data/Journal.h"

#include "data/ChangeSet.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QSqlQuery>

#include <cstring>

// A table added here needs its integer id as first column, since Changes::id() reads column 0, and
// an Id_File column if folderOf() is to find its folder.
const std::vector<const char*>& journaledTables() {
    // Every table that holds a folder's data; PROFILES for the folders themselves. The import records
    // go with their operations, so an undone import is no "déjà importé" when its file comes again.
    static const std::vector<const char*> t = {"PROFILES",     "BANKACCOUNT", "BANKOPERATION", "BANKCATEGORY",
                                               "BANKAUTOMATIC", "BANKBUDGET",  "BANKSCHEDULE",  "COMBOITEMS",
                                               "CUSTOMLAB",     "BANKSTATEMENT", "BANKIMPORT",
                                               "BANKRULE"};
    return t;
}

// Owns the SQLite session, so resetting session_ ends the recording and frees what it gathered.
struct JournalRecorder::Session {
    sqlite3_session* s = nullptr;
    ~Session() {
        if (s) {
            sqlite3session_delete(s);
        }
    }
};

JournalRecorder::JournalRecorder(sqlite3* handle) : handle_(handle) {}

// Defaulted here, below Session's definition, because deleting a Session needs the complete type.
JournalRecorder::~JournalRecorder() = default;

// Begins a fresh recording and discards one still open. With a null handle nothing is recorded,
// and take() then returns an empty array.
void JournalRecorder::start() {
    session_.reset();
    if (!handle_) {
        return;
    }
    // Built in a local and moved to session_ once every table is attached: a failure half way
    // deletes it and leaves no partial recording behind.
    auto s = std::make_unique<Session>();
    if (sqlite3session_create(handle_, "main", &s->s) != SQLITE_OK) {
        throw DbError(QStringLiteral("Le journal des modifications n'a pas pu être ouvert."), DbError::Cause::Other,
                      QString::fromUtf8(sqlite3_errmsg(handle_)));
    }
    for (const char* table : journaledTables()) {
        if (sqlite3session_attach(s->s, table) != SQLITE_OK) {
            throw DbError(QStringLiteral("Le journal des modifications n'a pas pu être ouvert."),
                          DbError::Cause::Other, QString::fromUtf8(sqlite3_errmsg(handle_)));
        }
    }
    session_ = std::move(s);
}

// Ends the recording whatever the result, so start() is needed before the next one. The changeset
// holds net effects: a row inserted and then deleted during the session leaves no trace in it.
QByteArray JournalRecorder::take() {
    if (!session_ || sqlite3session_isempty(session_->s)) {
        session_.reset();
        return {};
    }
    int size = 0;
    void* data = nullptr;
    const int rc = sqlite3session_changeset(session_->s, &size, &data);
    // The buffer belongs to the caller and not to the session, so it outlives this reset and has
    // to be released with sqlite3_free() on both paths below.
    session_.reset();
    if (rc != SQLITE_OK) {
        sqlite3_free(data);
        throw DbError(QStringLiteral("Le journal des modifications n'a pas pu être écrit."), DbError::Cause::Other,
                      QString::fromUtf8(sqlite3_errstr(rc)));
    }
    QByteArray out(static_cast<const char*>(data), size);
    sqlite3_free(data);
    return out;
}

void JournalRecorder::drop() { session_.reset(); }

void JournalRecorder::setPaused(bool paused) {
    if (session_) {
        // SQLite's flag means "enabled", hence the inversion. Without an open session the call
        // does nothing.
        sqlite3session_enable(session_->s, paused ? 0 : 1);
    }
}

namespace Journal {

namespace {

// An iterator over a stored step, finalised on every path.
class Changes {
public:
    // SQLite reads the blob in place, so the array must outlive this object and stay unmodified.
    // The cast is there because the C function takes a non-const pointer.
    explicit Changes(const QByteArray& blob) {
        if (sqlite3changeset_start(&it_, static_cast<int>(blob.size()), const_cast<char*>(blob.constData())) !=
            SQLITE_OK) {
            it_ = nullptr;
            throw DbError(QStringLiteral("Une étape du journal des modifications est illisible."));
        }
    }
    ~Changes() {
        if (it_) {
            sqlite3changeset_finalize(it_);
        }
    }
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;

    bool next() { return sqlite3changeset_next(it_) == SQLITE_ROW; }
    sqlite3_changeset_iter* raw() const { return it_; }
    // The table, the kind (SQLITE_INSERT, SQLITE_UPDATE, SQLITE_DELETE) and the row's id (the first
    // column of every journaled table).
    const char* table() {
        read();
        return table_;
    }
    int op() {
        read();
        return op_;
    }
    // An insert has no old values, so its id comes from the new ones; updates and deletes carry
    // the primary key among the old ones. -1 stands for an id that could not be read.
    qint64 id() { return int64(op() == SQLITE_INSERT ? sqlite3changeset_new : sqlite3changeset_old, 0).value_or(-1); }
    // A column's value before and after: none when the change does not carry it (an update carries the
    // columns it changed).
    std::optional<qint64> oldInt(int col) { return int64(sqlite3changeset_old, col); }
    std::optional<qint64> newInt(int col) { return int64(sqlite3changeset_new, col); }
    std::optional<double> oldReal(int col) { return real(sqlite3changeset_old, col); }
    std::optional<double> newReal(int col) { return real(sqlite3changeset_new, col); }

private:
    sqlite3_changeset_iter* it_ = nullptr;
    const char* table_ = nullptr;
    int op_ = 0, columns_ = 0;
    // Describes the change the iterator stands on, so next() must have returned true first. The
    // table name belongs to the iterator and must not be kept past the following next().
    void read() {
        int indirect = 0;
        sqlite3changeset_op(it_, &table_, &columns_, &op_, &indirect);
    }
    using Get = int (*)(sqlite3_changeset_iter*, int, sqlite3_value**);
    // Null when the column is out of range, when the change does not carry it, or when the kind
    // has no such side (old values of an insert, new values of a delete). The value belongs to the
    // iterator.
    sqlite3_value* value(Get get, int col) {
        read();
        if (col >= columns_) {
            return nullptr;
        }
        sqlite3_value* v = nullptr;
        if (get(it_, col, &v) != SQLITE_OK) {
            return nullptr;
        }
        return v;
    }
    // An SQL NULL and a column that is not carried both come out as none, so callers cannot tell
    // them apart.
    std::optional<qint64> int64(Get get, int col) {
        sqlite3_value* v = value(get, col);
        if (!v || sqlite3_value_type(v) == SQLITE_NULL) {
            return std::nullopt;
        }
        return sqlite3_value_int64(v);
    }
    std::optional<double> real(Get get, int col) {
        sqlite3_value* v = value(get, col);
        if (!v || sqlite3_value_type(v) == SQLITE_NULL) {
            return std::nullopt;
        }
        return sqlite3_value_double(v);
    }
};

// Gives the column's position in the Schema description, which is used as an index into
// changesets. Those number columns as the database table does, so both orders must agree. An
// unknown table or column gives -1.
int columnOf(const char* table, const char* column) {
    if (const Schema::Table* t = Schema::table(QLatin1String(table))) {
        for (size_t i = 0; i < t->columns.size(); ++i) {
            if (std::strcmp(t->columns[i].name, column) == 0) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

bool is(const char* table, const char* name) { return std::strcmp(table, name) == 0; }

// The folder a step belongs to: the first row's Id_File (a folder's own id for PROFILES), read back
// from the table when the change does not carry it (an update of other columns). A folder made or
// deleted is no step of its own journal: -2.
constexpr qint64 folderMadeOrGone = -2;
qint64 folderOf(Database& db, const QByteArray& blob) {
    {
        // A full pass comes first because the row that makes or deletes the folder may stand after
        // rows of other tables, and it decides the answer for the whole step.
        Changes c(blob);
        while (c.next()) {
            if (is(c.table(), "PROFILES") && c.op() != SQLITE_UPDATE) {
                return folderMadeOrGone;
            }
        }
    }
    Changes c(blob);
    while (c.next()) {
        const char* table = c.table();
        const qint64 id = c.id();
        // Only updates of PROFILES reach this point, the first pass having returned on the other
        // kinds.
        if (is(table, "PROFILES")) {
            return id;
        }
        const int col = columnOf(table, "Id_File");
        if (col < 0) {
            continue;
        }
        // Inserts and deletes carry the full row. An update carries Id_File only if it changed:
        // for operation 42 with just a new label, folder is empty here and the query below reads
        // it from row 42, which therefore must still be in the table.
        std::optional<qint64> folder = c.op() == SQLITE_INSERT ? c.newInt(col) : c.oldInt(col);
        if (!folder) {
            const QVariant v = db.value(QStringLiteral("SELECT Id_File FROM %1 WHERE rowid=?").arg(QLatin1String(table)),
                                        {id});
            if (!v.isNull()) {
                folder = v.toLongLong();
            }
        }
        if (folder) {
            return *folder;
        }
    }
    return -1;
}

// Reads columns by position, in the order stepColumns lists them; change the two together. The
// date format is the one store() writes.
JournalStep stepFrom(const QSqlQuery& q) {
    JournalStep s;
    s.id = q.value(0).toLongLong();
    s.folder = q.value(1).toLongLong();
    s.caption = q.value(2).toString();
    s.when = QDateTime::fromString(q.value(3).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    s.undone = q.value(4).toInt() != 0;
    return s;
}

const QString stepColumns = QStringLiteral("Id, Id_File, Caption, StepDate, Undone");

// The condition is pasted into the SQL as it stands and must hold exactly one placeholder, for the
// folder. None when no row matches.
std::optional<JournalStep> oneStep(Database& db, const QString& where, qint64 folder) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM JOURNAL WHERE %2").arg(stepColumns, where), {folder});
    if (q.next()) {
        return stepFrom(q);
    }
    return std::nullopt;
}

// What the applied images wrote, told as the writers of the same rows tell it.
void recordApplied(ChangeSet& set, const QByteArray& blob) {
    static const int real = columnOf("BANKACCOUNT", "RealBalance");
    static const int estimated = columnOf("BANKACCOUNT", "EstimatedBalance");
    Changes c(blob);
    while (c.next()) {
        const char* table = c.table();
        const int op = c.op();
        const qint64 id = c.id();
        if (is(table, "BANKOPERATION")) {
            if (op == SQLITE_INSERT) {
                set.operationAdded(id);
            } else if (op == SQLITE_DELETE) {
                set.operationRemoved(id);
            } else {
                set.operationChanged(id);
            }
        } else if (is(table, "BANKACCOUNT")) {
            set.accountWritten(id);
            // Balances are told as differences. An insert counts its whole balance and a delete
            // takes it away. An update from 100 to 130 gives +30, and its undo, with old and new
            // swapped, gives -30. A balance the update does not carry leaves 0.
            double dr = 0, de = 0;
            if (op == SQLITE_INSERT) {
                dr = c.newReal(real).value_or(0);
                de = c.newReal(estimated).value_or(0);
            } else if (op == SQLITE_DELETE) {
                dr = -c.oldReal(real).value_or(0);
                de = -c.oldReal(estimated).value_or(0);
            } else {
                if (const auto n = c.newReal(real)) {
                    dr = *n - c.oldReal(real).value_or(0);
                }
                if (const auto n = c.newReal(estimated)) {
                    de = *n - c.oldReal(estimated).value_or(0);
                }
            }
            set.balanceMoved(id, dr, de);
        } else if (is(table, "BANKCATEGORY")) {
            set.categoryWritten();
        }
    }
}

// Any conflict, such as a missing row or values other than those recorded, aborts. SQLite then
// rolls back what this changeset had done so far and returns an error, so a step is applied whole
// or not at all.
int refuseConflict(void*, int, sqlite3_changeset_iter*) { return SQLITE_CHANGESET_ABORT; }

// Shared by undo() and redo(): the stored changeset is replayed as it is to redo, and inverted to
// undo. Choosing the step, changing the rows and flipping its flag happen in one transaction, so
// the journal and the data move together.
JournalStep apply(Database& db, qint64 folder, bool undoing) {
    Transaction tr(db);
    const std::optional<JournalStep> step = undoing ? nextUndo(db, folder) : nextRedo(db, folder);
    if (!step) {
        throw DbError(undoing ? QStringLiteral("Il n'y a rien à annuler.") : QStringLiteral("Il n'y a rien à rétablir."));
    }
    const QByteArray stored = db.value(QStringLiteral("SELECT Changes FROM JOURNAL WHERE Id=?"), {step->id}).toByteArray();
    QByteArray images = stored;
    if (undoing) {
        int size = 0;
        void* data = nullptr;
        // Inverting turns inserts into deletes and the reverse, and swaps old and new values in
        // updates. The result is a separate SQLite buffer, copied and then freed; the stored
        // changeset stays as it was, ready for a redo.
        const int rc = sqlite3changeset_invert(static_cast<int>(stored.size()), stored.constData(), &size, &data);
        if (rc != SQLITE_OK) {
            sqlite3_free(data);
            throw DbError(QStringLiteral("Une étape du journal des modifications est illisible."));
        }
        images = QByteArray(static_cast<const char*>(data), size);
        sqlite3_free(data);
    }
    // The null filter lets the changes of every table in the changeset through. Any result but
    // SQLITE_OK throws, before the flag below is touched.
    db.applyJournalImages([&](sqlite3* handle) {
        const int rc = sqlite3changeset_apply(handle, static_cast<int>(images.size()), images.data(), nullptr,
                                              refuseConflict, nullptr);
        if (rc != SQLITE_OK) {
            throw DbError(undoing ? QStringLiteral("« %1 » ne peut plus être annulé : les données ont changé depuis.")
                                        .arg(step->caption)
                                  : QStringLiteral("« %1 » ne peut plus être rétabli : les données ont changé depuis.")
                                        .arg(step->caption),
                          DbError::Cause::Other, QString::fromUtf8(sqlite3_errstr(rc)));
        }
    });
    // Must be given images, not stored: for an undo the stored changeset would tell the opposite
    // of what was written.
    db.record([&](ChangeSet& set) { recordApplied(set, images); });
    db.execute(QStringLiteral("UPDATE JOURNAL SET Undone=? WHERE Id=?"), {QVariant(undoing), step->id});
    db.journalWritten();
    tr.commit();
    // The step was read before the UPDATE, so the returned copy gets its new flag by hand.
    JournalStep done = *step;
    done.undone = undoing;
    return done;
}

} // namespace

// Appends a step to its folder's journal, drops the steps that could be redone, then trims the
// oldest. The folder is looked up first, while the changed rows can still be read in their tables.
void store(Database& db, const QByteArray& changes, const QString& caption, int kept, const QDateTime& when) {
    const qint64 folder = folderOf(db, changes);
    if (folder == folderMadeOrGone) {
        // A folder's journal begins once it exists, and goes with the folder's rows when it is deleted:
        // undoing the folder's own making from inside it would leave the user in nothing.
        db.execute(QStringLiteral("DELETE FROM JOURNAL WHERE Id_File NOT IN (SELECT ID FROM PROFILES)"));
        return;
    }
    // A new command after undos: what was undone can no longer be redone.
    db.execute(QStringLiteral("DELETE FROM JOURNAL WHERE Id_File=? AND Undone<>FALSE"), {folder});
    db.execute(QStringLiteral("INSERT INTO JOURNAL (Id_File, Caption, StepDate, Undone, Changes) VALUES (?, ?, ?, 0, ?)"),
               {folder, caption.left(Schema::textSize(QStringLiteral("JOURNAL"), QStringLiteral("Caption"))),
                when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), changes});
    db.journalWritten();
    // The subquery finds the newest step to drop. With kept = 3 and Ids 15, 12, 9, 7, 4, offset 3
    // lands on 7, so 7 and 4 go. With no more than kept steps it yields NULL, the comparison is
    // not true and nothing is deleted. The floor of 1 keeps the step just inserted.
    db.execute(QStringLiteral("DELETE FROM JOURNAL WHERE Id_File=? AND Id <= (SELECT Id FROM JOURNAL WHERE Id_File=? "
                              "ORDER BY Id DESC LIMIT 1 OFFSET ?)"),
               {folder, folder, std::max(kept, 1)});
}

// Newest step still in force. As store() clears undone steps before adding one, the undone steps
// are the latest of their folder: with steps 1, 2, 3 and both 3 and 2 undone, this gives 1 and
// nextRedo() gives 2.
std::optional<JournalStep> nextUndo(Database& db, qint64 folder) {
    return oneStep(db, QStringLiteral("Id_File=? AND Undone=FALSE ORDER BY Id DESC LIMIT 1"), folder);
}

// Oldest undone step, hence the ascending order: redoing goes through the steps in the order they
// were first made.
std::optional<JournalStep> nextRedo(Database& db, qint64 folder) {
    return oneStep(db, QStringLiteral("Id_File=? AND Undone<>FALSE ORDER BY Id LIMIT 1"), folder);
}

// Newest first, undone steps included; JournalStep::undone tells them apart.
std::vector<JournalStep> history(Database& db, qint64 folder) {
    std::vector<JournalStep> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM JOURNAL WHERE Id_File=? ORDER BY Id DESC").arg(stepColumns),
                          {folder});
    while (q.next()) {
        out.push_back(stepFrom(q));
    }
    return out;
}

JournalStep undo(Database& db, qint64 folder) { return apply(db, folder, true); }

JournalStep redo(Database& db, qint64 folder) { return apply(db, folder, false); }

// Ids of the operations the step inserted, updated or deleted, so some may no longer be in the
// table. An unknown step gives an empty set.
QSet<qint64> operationsOf(Database& db, qint64 stepId) {
    QSet<qint64> out;
    const QByteArray blob = db.value(QStringLiteral("SELECT Changes FROM JOURNAL WHERE Id=?"), {stepId}).toByteArray();
    if (blob.isEmpty()) {
        return out;
    }
    Changes c(blob);
    while (c.next()) {
        if (is(c.table(), "BANKOPERATION")) {
            out.insert(c.id());
        }
    }
    return out;
}

namespace {
// A menu caption takes "&" as its mnemonic: the step's own "&" must show as it is.
QString shownInMenu(const QString& text) { return QString(text).replace(QLatin1Char('&'), QLatin1String("&&")); }
} // namespace

// Sorts out what a step touched besides operations: others for any table except BANKOPERATION and
// BANKACCOUNT, accounts for an account added, deleted or changed in more than its followed
// columns. An unknown step leaves the result at its defaults.
StepReach reachOf(Database& db, qint64 stepId) {
    static const int real = columnOf("BANKACCOUNT", "RealBalance");
    static const int estimated = columnOf("BANKACCOUNT", "EstimatedBalance");
    static const int cheque = columnOf("BANKACCOUNT", "CheckNumber");
    StepReach out;
    const QByteArray blob = db.value(QStringLiteral("SELECT Changes FROM JOURNAL WHERE Id=?"), {stepId}).toByteArray();
    if (blob.isEmpty()) {
        return out;
    }
    Changes c(blob);
    while (c.next()) {
        const char* table = c.table();
        if (is(table, "BANKOPERATION")) {
            continue;
        }
        if (!is(table, "BANKACCOUNT")) {
            out.others = true;
            continue;
        }
        if (c.op() != SQLITE_UPDATE) {
            out.accounts = true;
            continue;
        }
        // An update carries the columns it changed: the figures and the cheque counter are followed
        // by the ledger through the change set already.
        sqlite3_value* v = nullptr;
        const int columns = static_cast<int>(Schema::table(QStringLiteral("BANKACCOUNT"))->columns.size());
        // Starts at 1 because column 0 is the id. For an unchanged column SQLite returns SQLITE_OK
        // with a null pointer, so v has to be tested as well; a column set to NULL still gives a
        // value and counts. A change of RealBalance alone leaves accounts unset.
        for (int i = 1; i < columns && !out.accounts; ++i) {
            if (i != real && i != estimated && i != cheque && sqlite3changeset_new(c.raw(), i, &v) == SQLITE_OK && v) {
                out.accounts = true;
            }
        }
    }
    return out;
}

// The first "&" marks the menu's shortcut letter, while those of the caption are doubled: "Pain &
// lait" gives "&Annuler : Pain && lait". Without a step the bare label remains.
QString undoCaption(const std::optional<JournalStep>& step) {
    return step ? QStringLiteral("&Annuler : %1").arg(shownInMenu(step->caption)) : QStringLiteral("&Annuler");
}

QString redoCaption(const std::optional<JournalStep>& step) {
    return step ? QStringLiteral("&Rétablir : %1").arg(shownInMenu(step->caption)) : QStringLiteral("&Rétablir");
}

} // namespace Journal
