// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariantList>

#include <memory>

#include <sqlite3.h>

// The raw statements of the measured hot paths (full ledger load, bulk import and export, the sums of
// balances and charts), still with bound values. On a SQLite file they run on the raw handle of the one
// connection and read each value straight from SQLite; on a server they run as a forward-only query of
// the same connection. Columns are 0-based, binds 1-based, as in SQLite.

inline QString textAt(sqlite3_stmt* st, int col);
inline QDate dateAt(sqlite3_stmt* st, int col);
inline qint64 dayNumberAt(sqlite3_stmt* st, int col);

// A prepared raw statement, finalised on every path.
class RawStatement {
public:
    RawStatement(sqlite3* db, const QByteArray& sql) : db_(db) { prepareSqlite(sql); }
    RawStatement(const Database& db, const QByteArray& sql) : db_(db.dialect() == SqlDialect::SQLite ? db.raw() : nullptr) {
        if (db.dialect() == SqlDialect::SQLite) {
            prepareSqlite(sql);
            return;
        }
        server_ = std::make_unique<QSqlQuery>(db.prepare(QString::fromUtf8(sql)));
    }
    ~RawStatement() { sqlite3_finalize(stmt_); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    void bind(const QVariantList& values) {
        if (server_) {
            // A server takes each value in its own type: a flag as a boolean, a date as a date.
            for (int i = 0; i < values.size(); ++i) {
                server_->bindValue(i, values[i]);
            }
            return;
        }
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            const int n = i + 1;
            int rc = SQLITE_OK;
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt_, n);
            } else {
                switch (v.typeId()) {
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt_, n, v.toDouble());
                    break;
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(stmt_, n, v.toLongLong());
                    break;
                default: {
                    const QByteArray t = v.toString().toUtf8();
                    rc = sqlite3_bind_text(stmt_, n, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                }
                }
            }
            if (rc != SQLITE_OK) {
                throw DbError::fromRaw(db_);
            }
        }
    }
    // True while there is a row; throws on failure. The first call runs the statement with its binds.
    bool step() {
        if (server_) {
            if (!serverRun_) {
                Database::run(*server_);
                serverRun_ = true;
            }
            return server_->next();
        }
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            throw DbError::fromRaw(db_);
        }
        return false;
    }
    // The SQLite statement, for the readers still written against it; null on a server.
    sqlite3_stmt* get() const { return stmt_; }
    SqlDialect dialect() const { return server_ ? SqlDialect::PostgreSQL : SqlDialect::SQLite; }

    // The typed binds of a statement run many times (1-based index), without a QVariant per value.
    void bindInt(int n, qint64 v) {
        if (server_) {
            server_->bindValue(n - 1, v);
        } else {
            check(sqlite3_bind_int64(stmt_, n, v));
        }
    }
    void bindDouble(int n, double v) {
        if (server_) {
            server_->bindValue(n - 1, v);
        } else {
            check(sqlite3_bind_double(stmt_, n, v));
        }
    }
    void bindNull(int n) {
        if (server_) {
            server_->bindValue(n - 1, QVariant());
        } else {
            check(sqlite3_bind_null(stmt_, n));
        }
    }
    void bindText(int n, const QString& v) {
        if (server_) {
            server_->bindValue(n - 1, v);
            return;
        }
        const QByteArray t = v.toUtf8();
        check(sqlite3_bind_text(stmt_, n, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT));
    }
    // A flag: a boolean on a server, 0 or 1 in a SQLite file.
    void bindBool(int n, bool v) {
        if (server_) {
            server_->bindValue(n - 1, v);
        } else {
            check(sqlite3_bind_int64(stmt_, n, v ? 1 : 0));
        }
    }
    // Makes a statement read to its end ready for new binds and another run.
    void reset() {
        if (server_) {
            serverRun_ = false;
            return;
        }
        check(sqlite3_reset(stmt_));
    }
    // Runs a writing statement and makes it ready for the next binds.
    void run() {
        if (server_) {
            Database::run(*server_);
            return;
        }
        step();
        check(sqlite3_reset(stmt_));
    }

    // Runs an INSERT and gives the new row's id; on a server the statement ends with "RETURNING Id".
    qint64 runInsert() {
        if (server_) {
            Database::run(*server_);
            if (!server_->next()) {
                throw DbError(QStringLiteral("L'opération sur la base de données a échoué."));
            }
            return server_->value(0).toLongLong();
        }
        step();
        check(sqlite3_reset(stmt_));
        return sqlite3_last_insert_rowid(db_);
    }

    // The current row's values. A NULL reads as 0, an empty text or an invalid date; a flag reads as
    // 0 or 1 on both.
    bool isNullAt(int col) const {
        return server_ ? server_->isNull(col) : sqlite3_column_type(stmt_, col) == SQLITE_NULL;
    }
    qint64 intAt(int col) const {
        return server_ ? server_->value(col).toLongLong() : sqlite3_column_int64(stmt_, col);
    }
    double doubleAt(int col) const {
        return server_ ? server_->value(col).toDouble() : sqlite3_column_double(stmt_, col);
    }
    QString textAt(int col) const { return server_ ? server_->value(col).toString() : ::textAt(stmt_, col); }
    QDate dateAt(int col) const {
        if (!server_) {
            return ::dateAt(stmt_, col);
        }
        const QVariant v = server_->value(col);
        return v.typeId() == QMetaType::QDate ? v.toDate() : dateFrom(v);
    }
    // A date as the number YYYYMMDD, which orders and compares as the date does without making one;
    // -1 for a NULL or a text that is not a date's.
    qint64 dayNumberAt(int col) const {
        if (!server_) {
            return ::dayNumberAt(stmt_, col);
        }
        const QDate d = dateAt(col);
        return d.isValid() ? qint64(d.year()) * 10000 + d.month() * 100 + d.day() : -1;
    }

private:
    void prepareSqlite(const QByteArray& sql) {
        if (!db_ || sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
            const DbError err = DbError::fromRaw(db_);
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw err;
        }
    }
    void check(int rc) const {
        if (rc != SQLITE_OK) {
            throw DbError::fromRaw(db_);
        }
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::unique_ptr<QSqlQuery> server_;
    bool serverRun_ = false;
};

inline QString textAt(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

// Stored dates are "YYYY-MM-DD" (a time of day may follow); read by hand, the bulk path's hot spot.
inline QDate dateAt(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    if (!p || sqlite3_column_bytes(st, col) < 10) {
        return {};
    }
    auto digits = [p](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (p[i] < '0' || p[i] > '9') {
                return -1;
            }
            v = v * 10 + (p[i] - '0');
        }
        return v;
    };
    if (p[4] != '-' || p[7] != '-') {
        return {};
    }
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0) {
        return {};
    }
    return QDate(y, m, d);
}


// The date at col as YYYYMMDD, -1 when it is NULL or not a date's "YYYY-MM-DD".
inline qint64 dayNumberAt(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    if (!p || sqlite3_column_bytes(st, col) < 10 || p[4] != '-' || p[7] != '-') {
        return -1;
    }
    qint64 day = 0;
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (p[i] < '0' || p[i] > '9') {
            return -1;
        }
        day = day * 10 + (p[i] - '0');
    }
    return day;
}
