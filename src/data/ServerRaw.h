// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVariantList>

#include <charconv>
#include <optional>
#include <vector>

#include <libpq-fe.h>

// The measured hot paths on a server, straight on libpq through the one connection's own PGconn (the
// same session and transaction as every other statement), as the raw sqlite3 calls are on a file:
// values cross as text, read without a QVariant each.

// The connection's PGconn, ready for a command of ours: a forward-only query of the driver left
// with rows still coming is ended first, through the driver, which then knows it. Throws when the
// database is not open on a server.
PGconn* serverHandle(const Database& db);

// A server's failure told as a DbError: the French sentence of its cause (from the SQLSTATE), the
// server's own words in the detail.
DbError serverError(PGconn* conn, const PGresult* result);

// The "?" placeholders of a statement written for both dialects as libpq's "$1", "$2"...
QByteArray serverPlaceholders(const QByteArray& sql);

// The values of a statement as libpq takes them: each value as text (a flag "t"/"f", a date ISO, a
// real number in its shortest exact form), a null as a null pointer.
class ServerParams {
public:
    explicit ServerParams(const QVariantList& values);
    int count() const { return static_cast<int>(pointers_.size()); }
    const char* const* values() const { return pointers_.data(); }

private:
    std::vector<QByteArray> texts_;
    std::vector<const char*> pointers_;
};

// A query read through a cursor of its own, a few thousand rows at a time: a million rows never sit
// in memory twice, and between two batches the connection is free for the program's other statements
// (what a progress callback or the event loop runs meanwhile). The cursor lives in a transaction of
// the database (a savepoint inside the caller's), so its rows are one snapshot. The statement runs at
// construction; next() gives each row until the end and throws on a failure.
class ServerRows {
public:
    // A read of a few rows (a line, a block of ids) may come whole: one round trip, no cursor.
    enum class Size { Large, Few };
    ServerRows(const Database& db, const QByteArray& sql, const QVariantList& binds = {}, Size size = Size::Large);
    ~ServerRows();
    ServerRows(const ServerRows&) = delete;
    ServerRows& operator=(const ServerRows&) = delete;

    bool next();

    bool isNull(int col) const { return PQgetisnull(batch_, row_, col) != 0; }
    const char* text(int col) const { return PQgetvalue(batch_, row_, col); }
    int length(int col) const { return PQgetlength(batch_, row_, col); }
    qint64 intAt(int col) const {
        qint64 v = 0;
        const char* p = text(col);
        std::from_chars(p, p + length(col), v);
        return v;
    }
    double doubleAt(int col) const {
        double v = 0;
        const char* p = text(col);
        std::from_chars(p, p + length(col), v);
        return v;
    }
    // A boolean column reads "t" or "f".
    bool flagAt(int col) const { return text(col)[0] == 't'; }
    QDate dateAt(int col) const { return isoDate(text(col), length(col)); }
    QString textAt(int col) const { return QString::fromUtf8(text(col), length(col)); }
    QByteArrayView utf8(int col) const { return QByteArrayView(text(col), length(col)); }

    // "YYYY-MM-DD" (a time of day may follow), read by hand; an invalid date for anything else.
    static QDate isoDate(const char* p, int n) {
        if (n < 10 || p[4] != '-' || p[7] != '-') {
            return {};
        }
        int v[3] = {0, 0, 0};
        const int from[3] = {0, 5, 8}, count[3] = {4, 2, 2};
        for (int k = 0; k < 3; ++k) {
            for (int i = from[k]; i < from[k] + count[k]; ++i) {
                if (p[i] < '0' || p[i] > '9') {
                    return {};
                }
                v[k] = v[k] * 10 + (p[i] - '0');
            }
        }
        return QDate(v[0], v[1], v[2]);
    }

private:
    void fetch();

    Database& db_;
    std::optional<Transaction> transaction_;
    QByteArray cursor_;
    PGresult* batch_ = nullptr;
    int row_ = -1, rows_ = 0;
    bool last_ = false;
};

// Rows written with COPY ... FROM STDIN in its text form: each value escaped (a backslash, a tab, a
// line break stand for themselves, never for a field or row end), so no value can change what the
// COPY does. The rows gather in memory and go to the server as one COPY at flush(), inside the open
// transaction, and on their own once the buffer is large: nothing else runs on the connection while
// a COPY is open, and the program's other statements run between two rows.
class ServerCopy {
public:
    // table and columns are the program's own names, never a user's text.
    ServerCopy(const Database& db, const QByteArray& table, const QByteArray& columns);
    ServerCopy(const ServerCopy&) = delete;
    ServerCopy& operator=(const ServerCopy&) = delete;

    void addNull() { sep(); buffer_ += "\\N"; }
    void addInt(qint64 v);
    void addDouble(double v);
    void addBool(bool v) { sep(); buffer_ += v ? 't' : 'f'; }
    void addDate(const QDate& d); // an invalid date is a null
    void addText(const QString& t);
    // Ends the row; sends the rows gathered when they are many.
    void endRow();
    // Sends every row gathered; throws DbError when the server refuses them (the caller's transaction
    // then rolls back).
    void flush();
    bool pending() const { return !buffer_.isEmpty(); }

private:
    void sep() {
        if (fields_++ > 0) {
            buffer_ += '\t';
        }
    }
    static constexpr qsizetype flushSize = 4 * 1024 * 1024;
    const Database& db_;
    QByteArray command_;
    QByteArray buffer_;
    int fields_ = 0;
};
