#include "data/Database.h"

#include "data/Schema.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

Database::Database(QString connectionName) : name_(std::move(connectionName)) {}

Database::~Database() {
    close();
}

void Database::open(const QString& path) {
    close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString err = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw DbError(err);
        }
    }
    path_ = path;
    depth_ = 0;
    try {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // A file that is not a database fails here, not later in a command.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        Schema::upgrade(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close() {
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
    if (!isOpen()) {
        throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
    }
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw DbError(q.lastError().text() + "\n" + sql);
    }
    return q;
}

void Database::run(QSqlQuery& q) {
    if (!q.exec()) {
        throw DbError(q.lastError().text() + "\n" + q.lastQuery());
    }
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& binds) const {
    QSqlQuery q = prepare(sql);
    for (const QVariant& b : binds) {
        q.addBindValue(b);
    }
    run(q);
    return q;
}

int Database::execute(const QString& sql, const QVariantList& binds) const {
    QSqlQuery q = exec(sql, binds);
    return q.numRowsAffected();
}

qint64 Database::insert(const QString& sql, const QVariantList& binds) const {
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
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        exec(QStringLiteral("SAVEPOINT sp%1").arg(depth_));
    }
    ++depth_;
}

void Database::commit() {
    if (depth_ <= 0) {
        return;
    }
    --depth_;
    if (depth_ == 0) {
        try {
            exec(QStringLiteral("COMMIT"));
        } catch (...) {
            // A failed COMMIT leaves the transaction open: end it so nothing half-done stays.
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            throw;
        }
    } else {
        exec(QStringLiteral("RELEASE sp%1").arg(depth_));
    }
}

void Database::rollback() {
    if (depth_ <= 0) {
        return;
    }
    --depth_;
    if (depth_ == 0) {
        exec(QStringLiteral("ROLLBACK"));
    } else {
        exec(QStringLiteral("ROLLBACK TO sp%1").arg(depth_));
        exec(QStringLiteral("RELEASE sp%1").arg(depth_));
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
