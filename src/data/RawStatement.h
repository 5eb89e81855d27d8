// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariantList>

#include <sqlite3.h>

// The raw statements of the measured hot paths (full ledger load, bulk import and export), on the raw
// handle of the one connection, still with bound values.

// A prepared raw statement, finalised on every path.
class RawStatement {
public:
    RawStatement(sqlite3* db, const QByteArray& sql) : db_(db) {
        if (!db || sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
            const DbError err = DbError::fromRaw(db);
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw err;
        }
    }
    ~RawStatement() { sqlite3_finalize(stmt_); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    void bind(const QVariantList& values) {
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
    // True while there is a row; throws on failure.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            throw DbError::fromRaw(db_);
        }
        return false;
    }
    sqlite3_stmt* get() const { return stmt_; }

    // The typed binds of a statement run many times (1-based index), without a QVariant per value.
    void bindInt(int n, qint64 v) { check(sqlite3_bind_int64(stmt_, n, v)); }
    void bindDouble(int n, double v) { check(sqlite3_bind_double(stmt_, n, v)); }
    void bindNull(int n) { check(sqlite3_bind_null(stmt_, n)); }
    void bindText(int n, const QString& v) {
        const QByteArray t = v.toUtf8();
        check(sqlite3_bind_text(stmt_, n, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT));
    }
    // Runs a writing statement and makes it ready for the next binds.
    void run() {
        step();
        check(sqlite3_reset(stmt_));
    }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK) {
            throw DbError::fromRaw(db_);
        }
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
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

