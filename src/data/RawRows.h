// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/RawStatement.h"
#include "data/ServerRaw.h"

#include <QByteArrayView>

// One reading loop for the bulk readers on both kinds of database: f is called with each row, a
// SqliteRow over the file's statement or the server's ServerRows, which read their columns alike
// (isNull, utf8, intAt, doubleAt, flagAt, dateAt, textAt; a NULL reads as 0, an empty text or an
// invalid date). On a file nothing stands between SQLite and f.

// The current row of a raw SQLite statement, read as a server's row is.
class SqliteRow {
public:
    explicit SqliteRow(sqlite3_stmt* st) : st_(st) {}
    bool isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
    QByteArrayView utf8(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        return p ? QByteArrayView(p, sqlite3_column_bytes(st_, col)) : QByteArrayView();
    }
    qint64 intAt(int col) const { return sqlite3_column_int64(st_, col); }
    double doubleAt(int col) const { return sqlite3_column_double(st_, col); }
    bool flagAt(int col) const { return sqlite3_column_int64(st_, col) != 0; }
    QDate dateAt(int col) const { return ::dateAt(st_, col); }
    QString textAt(int col) const { return ::textAt(st_, col); }

private:
    sqlite3_stmt* st_;
};

// Runs the statement ("?" placeholders) with its values and calls f on each row; returns the count.
template <class F> qint64 forEachRow(const Database& db, const QByteArray& sql, const QVariantList& binds, F&& f) {
    qint64 n = 0;
    if (db.dialect() == SqlDialect::PostgreSQL) {
        ServerRows r(db, sql, binds);
        while (r.next()) {
            f(static_cast<const ServerRows&>(r));
            ++n;
        }
        return n;
    }
    RawStatement st(db.raw(), sql);
    st.bind(binds);
    while (st.step()) {
        f(SqliteRow(st.get()));
        ++n;
    }
    return n;
}
