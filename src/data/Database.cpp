// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Database.h"

#include "data/Journal.h"
#include "data/Schema.h"
#include "data/ServerLink.h"
#include "data/TextFold.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

QString DbError::causeText(Cause cause) {
    switch (cause) {
    case Cause::DiskFull:
        return QStringLiteral("Le disque est plein : libérez de la place sur le disque puis recommencez.");
    case Cause::Busy:
        return QStringLiteral("La base de données est occupée par un autre programme : fermez-le puis "
                              "recommencez.");
    case Cause::ReadOnly:
        return QStringLiteral("La base de données est en lecture seule : vérifiez les droits sur le fichier "
                              "et sur son dossier.");
    case Cause::Io:
        return QStringLiteral("Erreur d'entrée-sortie sur le disque : vérifiez le disque puis recommencez.");
    case Cause::Constraint:
        return QStringLiteral("La base de données a refusé l'enregistrement (valeur en double ou "
                              "incohérente).");
    case Cause::Corrupt:
        return QStringLiteral("La base de données est endommagée : restaurez une sauvegarde.");
    case Cause::Cancelled:
        return QStringLiteral("L'opération a été interrompue ; rien n'a été modifié.");
    case Cause::Other:
        break;
    }
    return {};
}

namespace {

DbError::Cause causeOf(int code) {
    // SQLite's primary result code is the low byte of an extended one.
    switch (code & 0xff) {
    case SQLITE_FULL: return DbError::Cause::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DbError::Cause::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN: return DbError::Cause::ReadOnly;
    case SQLITE_IOERR: return DbError::Cause::Io;
    case SQLITE_CONSTRAINT: return DbError::Cause::Constraint;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return DbError::Cause::Corrupt;
    default: return DbError::Cause::Other;
    }
}

} // namespace

DbError DbError::fromRaw(sqlite3* db) {
    if (!db) {
        return DbError(QStringLiteral("La base de données n'est pas ouverte."));
    }
    const int code = sqlite3_extended_errcode(db);
    const Cause cause = causeOf(code);
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" [SQLite %1]").arg(code);
    QString text = causeText(cause);
    if (text.isEmpty()) {
        text = QStringLiteral("L'opération sur la base de données a échoué.");
    }
    return DbError(text, cause, detail);
}

DbError DbError::fromDriver(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    Cause cause = Cause::Other;
    if (ok) {
        cause = causeOf(code);
    }
    const QString driver = error.driverText().trimmed();
    const QString database = error.databaseText().trimmed();
    QString detail = database.isEmpty() ? driver : database;
    if (!driver.isEmpty() && !database.isEmpty() && driver != database) {
        detail = database + QStringLiteral(" (") + driver + QLatin1Char(')');
    }
    if (ok) {
        detail += QStringLiteral(" [SQLite %1]").arg(error.nativeErrorCode());
    }
    // The driver's own words are English and technical: they go to the details only.
    QString text = causeText(cause);
    if (text.isEmpty()) {
        text = QStringLiteral("L'opération sur la base de données a échoué.");
    }
    return DbError(text, cause, detail);
}

Database::Database(QString connectionName)
    : name_(std::move(connectionName)), link_(std::make_unique<ServerLink>(*this)) {}

Database::~Database() {
    close();
}

DbError Database::failure(const QSqlError& error) const {
    if (dialect_ == SqlDialect::PostgreSQL && link_->noticeFailure(error)) {
        return ServerLink::lostError();
    }
    return DbError::fromDriver(error);
}

void Database::refuseWhileLost() const {
    if (dialect_ == SqlDialect::PostgreSQL && link_->lost()) {
        throw ServerLink::lostError();
    }
}

namespace {
void clearLevels(std::vector<QString>& names, std::vector<bool>& own) {
    names.clear();
    own.clear();
}
} // namespace

void Database::open(const QString& path) {
    close();
    if (readOnly_ && !QFileInfo::exists(path)) {
        throw DbError(QStringLiteral("La base de données %1 n'existe pas.").arg(path), DbError::Cause::ReadOnly);
    }
    if (!readOnly_) {
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(readOnly_ ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                       : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const DbError err = DbError::fromDriver(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw err;
        }
    }
    dialect_ = SqlDialect::SQLite;
    path_ = path;
    depth_ = 0;
    pending_.clear();
    marks_.clear();
    changes_.clear();
    clearLevels(stepNames_, ownNames_);
    try {
        // A schema read from a file may not run functions or code of its own (triggers, views).
        exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
        // Searches and text sorts compare through fold(), case and accents aside.
        if (!TextFold::registerOn(raw())) {
            throw DbError(QStringLiteral("La fonction de comparaison des textes n'a pas pu être installée."));
        }
        // Deleted rows are overwritten on the disk, not left readable in free pages.
        exec(QStringLiteral("PRAGMA secure_delete=ON"));
        // A file that is not a database fails here, not later in a command.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // Before the journal mode, which rewrites the file's header: a newer program's file is left
        // exactly as it was.
        Schema::refuseNewer(*this);
        // Also before the journal mode: a file whose backup cannot be written stays as it was.
        const int fileVersion = Schema::storedVersion(*this);
        if (readOnly_) {
            if (fileVersion != Schema::version) {
                throw DbError(QStringLiteral("La base de données %1 doit d'abord être mise à jour par le programme.")
                                  .arg(path),
                              DbError::Cause::ReadOnly, QStringLiteral("PRAGMA user_version=%1").arg(fileVersion));
            }
            return;
        }
        const bool upgrading = fileVersion > 0 && fileVersion < Schema::version;
        if (upgrading && upgradeHooks_.before) {
            upgradeHooks_.before(*this, fileVersion);
        }
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // A command the window or compte-cli says is done must survive a power cut: in WAL mode, NORMAL
        // may roll back the last commits after one, FULL syncs the log at every commit.
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        Schema::upgrade(*this);
        if (upgrading && upgradeHooks_.after) {
            upgradeHooks_.after(*this, fileVersion);
        }
        // From here on every committed change of a folder's rows is a step of the undo journal; the
        // schema's own making and upgrades are not.
        journal_ = std::make_unique<JournalRecorder>(raw());
    } catch (...) {
        close();
        throw;
    }
}

namespace {

// Creates the server's fold(), foldmatch() and FRENCH collation where they are missing or differ from this program's
// (an older program's table), so that a user who may not create functions still opens a database
// whose owner has. Two programs opening the database at once create them one after the other.
void installFoldFunctions(Database& db) {
    for (const QString& statement : TextFold::serverFunctions()) {
        const QString name = statement.section(QLatin1Char(' '), 4, 4).section(QLatin1Char('('), 0, 0);
        const QString tag = QLatin1Char('$') + name + QLatin1Char('$');
        const qsizetype from = statement.indexOf(tag) + tag.size();
        const QString body = statement.mid(from, statement.lastIndexOf(tag) - from);
        const auto present = [&] {
            return db.scalar(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname=? AND "
                                            "pronamespace=to_regnamespace(current_schema()) AND prosrc=?"),
                             {name, body}) > 0;
        };
        if (present()) {
            continue;
        }
        Transaction t(db);
        db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('cartovanel.fold'))"));
        if (!present()) {
            db.exec(statement);
        }
        t.commit();
    }
    // The FRENCH order of a file ("ORDER BY Title COLLATE FRENCH"): French, case aside at first, numbers
    // by their value, from the server's ICU.
    const auto collation = [&] {
        return db.scalar(QStringLiteral("SELECT count(*) FROM pg_collation WHERE collname='french' AND "
                                        "collnamespace=to_regnamespace(current_schema())")) > 0;
    };
    if (!collation()) {
        Transaction t(db);
        db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('cartovanel.fold'))"));
        if (!collation()) {
            db.exec(QStringLiteral("CREATE COLLATION french (provider = icu, locale = 'fr-u-kn-true')"));
        }
        t.commit();
    }
}

} // namespace

QString ServerSettings::describe() const {
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

void ServerSettings::check() const {
    static const QStringList sslModes = {QStringLiteral("disable"), QStringLiteral("allow"),
                                         QStringLiteral("prefer"), QStringLiteral("require"),
                                         QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    if (!sslModes.contains(sslMode)) {
        throw DbError(QStringLiteral("Le mode SSL « %1 » n'existe pas : choisissez parmi %2.")
                          .arg(sslMode, sslModes.join(QStringLiteral(", "))));
    }
    if (database.isEmpty()) {
        throw DbError(QStringLiteral("Aucune base n'est indiquée sur le serveur %1.").arg(host));
    }
}

void ServerSettings::applyTo(QSqlDatabase& db, const QString& password) const {
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    if (!password.isEmpty()) {
        db.setPassword(password);
    }
    // The options are passed to libpq as they stand: check() lets only known words in.
    db.setConnectOptions(QStringLiteral("sslmode=%1;connect_timeout=10;application_name=Cartovanel").arg(sslMode));
}

void Database::openServer(const ServerSettings& server, const QString& password) {
    close();
    server.check();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(name_);
            throw DbError(QStringLiteral("Le pilote PostgreSQL de Qt (QPSQL) est introuvable : installez le "
                                         "paquet libqt6sql6-psql."));
        }
        server.applyTo(db, password);
        if (!db.open()) {
            const QSqlError e = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw DbError(QStringLiteral("La connexion au serveur PostgreSQL %1 a échoué.").arg(server.describe()),
                          DbError::Cause::Io, e.databaseText().isEmpty() ? e.driverText() : e.databaseText());
        }
    }
    dialect_ = SqlDialect::PostgreSQL;
    path_ = server.describe();
    depth_ = 0;
    pending_.clear();
    marks_.clear();
    changes_.clear();
    try {
        // Texts and dates travel as the program writes them: UTF-8, ISO dates.
        exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
        exec(QStringLiteral("SET DateStyle TO ISO"));
        // Searches and text sorts compare through fold(), case and accents aside, as in a file.
        installFoldFunctions(*this);
        Schema::upgrade(*this);
        link_->attach();
    } catch (...) {
        close();
        throw;
    }
}

void Database::close() {
    link_->detach();
    journal_.reset();
    if (!QSqlDatabase::contains(name_)) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name_);
    depth_ = 0;
    pending_.clear();
    marks_.clear();
    changes_.clear();
    clearLevels(stepNames_, ownNames_);
}

void Database::optimize() const {
    if (dialect_ == SqlDialect::PostgreSQL) {
        // The server gathers statistics by itself, but a minute or more after a large change: the
        // plans right after an import or a restore would be its guesses (a sort of the whole account
        // rather than its date index). A failure (a user who owns no table) changes nothing.
        if (isOpen() && depth_ == 0) {
            QSqlQuery q(connection());
            q.exec(QStringLiteral("ANALYZE"));
        }
        return;
    }
    sqlite3* h = isOpen() ? raw() : nullptr;
    if (!h || depth_ > 0) {
        return;
    }
    // PRAGMA optimize only analyses the tables this connection's queries used; a file without any
    // statistics would stay without them until it happens to, and its plans be the planner's guesses.
    bool analysed = false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='sqlite_stat1'", -1, &st,
                           nullptr) == SQLITE_OK) {
        analysed = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    if (analysed && sqlite3_prepare_v2(h, "SELECT 1 FROM sqlite_stat1 LIMIT 1", -1, &st, nullptr) == SQLITE_OK) {
        analysed = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
    }
    sqlite3_exec(h, analysed ? "PRAGMA analysis_limit=400; PRAGMA optimize" : "PRAGMA analysis_limit=400; ANALYZE",
                 nullptr, nullptr, nullptr);
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Database::connection() const { return QSqlDatabase::database(name_, false); }

sqlite3* Database::raw() const {
    const QVariant h = connection().driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
        return *static_cast<sqlite3* const*>(h.data());
    }
    return nullptr;
}

QSqlQuery Database::prepare(const QString& sql) const {
    refuseWhileLost();
    if (!isOpen()) {
        throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
    }
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw failure(q.lastError());
    }
    return q;
}

void Database::run(QSqlQuery& q) {
    if (!q.exec()) {
        throw DbError::fromDriver(q.lastError());
    }
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& binds) const {
    // A server prepares only queries and row writes (not DDL, SET or transaction control), and a
    // statement without values gains nothing from it there: it runs as it stands.
    if (binds.isEmpty() && dialect_ == SqlDialect::PostgreSQL) {
        refuseWhileLost();
        if (!isOpen()) {
            throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
        }
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            throw failure(q.lastError());
        }
        return q;
    }
    QSqlQuery q = prepare(sql);
    for (const QVariant& b : binds) {
        q.addBindValue(b);
    }
    if (!q.exec()) {
        throw failure(q.lastError());
    }
    return q;
}

bool Database::wrapsAlone(const QString& sql) const {
    if (depth_ > 0 || !journal_) {
        return false;
    }
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return head == QLatin1String("INSERT") || head == QLatin1String("UPDATE") || head == QLatin1String("DELETE") ||
           head == QLatin1String("REPLACE");
}

int Database::execute(const QString& sql, const QVariantList& binds) const {
    if (wrapsAlone(sql)) {
        auto& self = const_cast<Database&>(*this);
        Transaction tr(self);
        const int n = execute(sql, binds);
        tr.commit();
        return n;
    }
    QSqlQuery q = exec(sql, binds);
    return q.numRowsAffected();
}

qint64 Database::insert(const QString& sql, const QVariantList& binds) const {
    if (wrapsAlone(sql)) {
        auto& self = const_cast<Database&>(*this);
        Transaction tr(self);
        const qint64 id = insert(sql, binds);
        tr.commit();
        return id;
    }
    QSqlQuery q = exec(sql, binds);
    return q.lastInsertId().toLongLong();
}

QVariant Database::value(const QString& sql, const QVariantList& binds) const {
    QSqlQuery q = exec(sql, binds);
    if (q.next()) {
        return q.value(0);
    }
    return {};
}

qint64 Database::scalar(const QString& sql, const QVariantList& binds) const {
    const QVariant v = value(sql, binds);
    if (v.isNull() || v.toString().isEmpty()) {
        return -1;
    }
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : -1;
}

void Database::begin() {
    if (depth_ == 0) {
        // SQLite takes the write lock at once, so a busy file fails here and not halfway through.
        exec(dialect_ == SqlDialect::PostgreSQL ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        if (journal_) {
            try {
                journal_->start();
            } catch (...) {
                exec(QStringLiteral("ROLLBACK"));
                throw;
            }
        }
    } else {
        exec(QStringLiteral("SAVEPOINT sp%1").arg(depth_));
    }
    marks_.push_back(pending_.size());
    changes_.emplace_back();
    stepNames_.emplace_back();
    ownNames_.push_back(false);
    ++depth_;
}

void Database::setJournaling(bool on) {
    if (depth_ > 0 || on == journaling() || !isOpen()) {
        return;
    }
    journal_ = on ? std::make_unique<JournalRecorder>(raw()) : nullptr;
}

void Database::nameStep(const QString& caption) {
    if (stepNames_.empty()) {
        return;
    }
    stepNames_.back() = caption;
    ownNames_.back() = true;
}

void Database::applyJournalImages(const std::function<void(sqlite3*)>& f) {
    if (journal_) {
        journal_->setPaused(true);
    }
    try {
        f(raw());
    } catch (...) {
        if (journal_) {
            journal_->setPaused(false);
        }
        throw;
    }
    if (journal_) {
        journal_->setPaused(false);
    }
}

void Database::commit() {
    if (depth_ <= 0) {
        return;
    }
    --depth_;
    const size_t mark = marks_.back();
    marks_.pop_back();
    ChangeSet changes = std::move(changes_.back());
    changes_.pop_back();
    const QString stepName = std::move(stepNames_.back());
    stepNames_.pop_back();
    ownNames_.pop_back();
    if (depth_ == 0) {
        try {
            if (journal_) {
                // The step is written in the transaction it records: both are in the file, or neither.
                const QByteArray images = journal_->take();
                if (!images.isEmpty()) {
                    ++depth_; // its rows are written inside the open transaction
                    try {
                        Journal::store(*this, images,
                                       stepName.isEmpty() ? QStringLiteral("modification") : stepName, journalKept_,
                                       journalClock_ ? journalClock_() : QDateTime::currentDateTime());
                    } catch (...) {
                        --depth_;
                        throw;
                    }
                    --depth_;
                }
            }
            if (dialect_ == SqlDialect::PostgreSQL) {
                // Sent from inside the transaction: the others hear of it only if it commits.
                link_->announce(changes);
            }
            exec(QStringLiteral("COMMIT"));
        } catch (...) {
            // A failed COMMIT leaves the transaction open: end it so nothing half-done stays.
            dropPendingTo(mark);
            journalWritten_ = false;
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            throw;
        }
        const bool journalMoved = std::exchange(journalWritten_, false);
        // Taken out first: what runs may write again, in a transaction of its own.
        std::vector<Pending> done;
        done.swap(pending_);
        for (Pending& p : done) {
            // The rows are committed whatever happens here: a failure to tell them must not turn the
            // command into a reported failure (the user would enter it again).
            try {
                p.run();
            } catch (const std::exception& e) {
                qWarning("after commit: %s", e.what());
            }
        }
        tellChanges(changes);
        link_->flush();
        if (journalMoved) {
            const auto listeners = journalListeners_;
            for (const auto& [key, f] : listeners) {
                try {
                    f();
                } catch (const std::exception& e) {
                    qWarning("journal listener: %s", e.what());
                }
            }
        }
    } else {
        exec(QStringLiteral("RELEASE sp%1").arg(depth_));
        changes_.back().merge(changes);
        if (!ownNames_.back() && stepNames_.back().isEmpty()) {
            stepNames_.back() = stepName;
        }
    }
}

void Database::rollback() {
    if (depth_ <= 0) {
        return;
    }
    --depth_;
    dropPendingTo(marks_.back());
    marks_.pop_back();
    changes_.pop_back();
    stepNames_.pop_back();
    ownNames_.pop_back();
    if (depth_ == 0) {
        journalWritten_ = false;
        if (journal_) {
            journal_->drop();
        }
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
            link_->flush();
            throw;
        }
        link_->flush();
    } else {
        exec(QStringLiteral("ROLLBACK TO sp%1").arg(depth_));
        exec(QStringLiteral("RELEASE sp%1").arg(depth_));
    }
}

void Database::record(const std::function<void(ChangeSet&)>& change) {
    if (changes_.empty()) {
        ChangeSet alone;
        change(alone);
        tellChanges(alone);
        return;
    }
    change(changes_.back());
}

void Database::addChangeListener(const void* key, std::function<void(const ChangeSet&)> f) {
    removeChangeListener(key);
    listeners_.emplace_back(key, std::move(f));
}

void Database::addJournalListener(const void* key, std::function<void()> f) {
    removeJournalListener(key);
    journalListeners_.emplace_back(key, std::move(f));
}

void Database::removeJournalListener(const void* key) {
    journalListeners_.erase(std::remove_if(journalListeners_.begin(), journalListeners_.end(),
                                           [key](const auto& l) { return l.first == key; }),
                            journalListeners_.end());
}

void Database::removeChangeListener(const void* key) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [key](const auto& l) { return l.first == key; }),
                     listeners_.end());
}

void Database::tellChanges(const ChangeSet& changes) {
    if (changes.empty()) {
        return;
    }
    // A listener may come or go while the others are told (a window closed by what it was told).
    const auto listeners = listeners_;
    for (const auto& [key, f] : listeners) {
        const bool still = std::any_of(listeners_.begin(), listeners_.end(),
                                       [k = key](const auto& l) { return l.first == k; });
        if (!still) {
            continue;
        }
        try {
            f(changes);
        } catch (const std::exception& e) {
            qWarning("change listener: %s", e.what());
        }
    }
}

void Database::afterCommit(const void* key, std::function<void()> f) {
    if (depth_ == 0) {
        f();
        return;
    }
    if (key) {
        for (const Pending& p : pending_) {
            if (p.key == key) {
                return;
            }
        }
    }
    pending_.push_back({key, std::move(f)});
}

void Database::dropPendingTo(size_t size) {
    if (pending_.size() > size) {
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(size), pending_.end());
    }
}

QString Database::sqliteVersion() const { return QString::fromLatin1(sqlite3_libversion()); }

QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

QDate dateFrom(const QVariant& v) {
    if (v.isNull()) {
        return {};
    }
    const QString s = v.toString();
    return QDate::fromString(s.left(10), Qt::ISODate);
}
