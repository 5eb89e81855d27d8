// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/ServerRaw.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <charconv>
#include <cstring>
#include <exception>
#include <optional>

// Runs statements directly on libpq over the database's own connection. ServerRows reads, either
// the whole result at once or through a cursor in batches; ServerCopy gathers rows in a buffer and
// sends them as COPY commands. Both ask serverHandle for the connection just before a command,
// since a driver query may have been left active in between, and turn a failed result into a
// DbError through serverError. ServerParams and serverPlaceholders put bound values and "?" marks
// into the form libpq takes.
PGconn* serverHandle(const Database& db) {
    if (db.dialect() != SqlDialect::PostgreSQL || !db.isOpen()) {
        throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
    }
    const QVariant h = db.connection().driver()->handle();
    // Qt names the type by its declaration or by libpq's struct, as its version has it.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) {
        throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
    }
    // The variant holds the pointer itself, so data() is the address of a PGconn*, read through
    // once.
    PGconn* conn = *static_cast<PGconn* const*>(h.data());
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        // A forward-only query of the driver was left with rows still coming: a statement run through
        // the driver ends it as the driver's next statement would, and leaves the connection idle for
        // ours (libpq runs one command at a time).
        QSqlQuery q(db.connection());
        if (!q.exec(QStringLiteral("SELECT 1"))) {
            throw DbError::fromDriver(q.lastError());
        }
    }
    return conn;
}

// The result may be null: there is then no SQLSTATE, and the cause rests on the connection's
// status alone. Callers build the error before PQclear, because the code and the message are read
// from the result.
DbError serverError(PGconn* conn, const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    DbError::Cause cause = DbError::Cause::Other;
    if (code == "53100") {
        cause = DbError::Cause::DiskFull;
    } else if (code == "40001" || code == "40P01" || code == "55P03") {
        // A serialization failure, a deadlock or a lock not obtained: the same work may succeed
        // when tried again.
        cause = DbError::Cause::Busy;
    } else if (code == "25006" || code.startsWith("42501")) {
        cause = DbError::Cause::ReadOnly;
    } else if (code.startsWith("08") || code.startsWith("58") || (!result && PQstatus(conn) != CONNECTION_OK)) {
        cause = DbError::Cause::Io;
    } else if (code.startsWith("23")) {
        cause = DbError::Cause::Constraint;
    } else if (code.startsWith("XX")) {
        cause = DbError::Cause::Corrupt;
    } else if (code == "57014") {
        cause = DbError::Cause::Cancelled;
    }
    QString detail = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    if (detail.isEmpty()) {
        detail = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    }
    if (!code.isEmpty()) {
        detail += QStringLiteral(" [PostgreSQL %1]").arg(QString::fromLatin1(code));
    }
    QString text = DbError::causeText(cause);
    if (text.isEmpty()) {
        text = QStringLiteral("L'opération sur la base de données a échoué.");
    }
    return DbError(text, cause, detail);
}

// Numbers the marks from left to right, leaving those inside single quotes: "a = ? AND b = '?' AND
// c = ?" becomes "a = $1 AND b = '?' AND c = $2".
QByteArray serverPlaceholders(const QByteArray& sql) {
    QByteArray out;
    out.reserve(sql.size() + 16);
    int n = 0;
    bool quoted = false;
    for (const char c : sql) {
        if (c == '\'') {
            // A doubled quote inside a literal closes and opens it again: the state comes back.
            quoted = !quoted;
        }
        if (c == '?' && !quoted) {
            out += '$';
            out += QByteArray::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

// Fills two parallel lists in two passes, the texts first and the pointers into them after. A null
// value still takes an empty text, so that index i is the same value in both lists and in the "$"
// numbering.
ServerParams::ServerParams(const QVariantList& values) {
    texts_.reserve(static_cast<size_t>(values.size()));
    pointers_.reserve(static_cast<size_t>(values.size()));
    for (const QVariant& v : values) {
        if (v.isNull()) {
            texts_.emplace_back();
            pointers_.push_back(nullptr);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            texts_.emplace_back(v.toBool() ? "t" : "f");
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            texts_.push_back(QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            texts_.push_back(QByteArray::number(v.toLongLong()));
            break;
        case QMetaType::QDate:
            texts_.push_back(v.toDate().toString(Qt::ISODate).toUtf8());
            break;
        default:
            texts_.push_back(v.toString().toUtf8());
        }
        pointers_.push_back(nullptr);
    }
    // The texts have stopped moving: their pointers now hold.
    for (size_t i = 0; i < texts_.size(); ++i) {
        // libpq tells a null from an empty string by the pointer alone: an empty text gets a real
        // pointer, a null keeps nullptr.
        if (!values[static_cast<qsizetype>(i)].isNull()) {
            pointers_[i] = texts_[i].constData();
        }
    }
}

namespace {

// Rows a cursor hands over at a time: few round trips, a batch of a megabyte or so.
constexpr int batchRows = 4096;

} // namespace

// A read changes nothing the caller holds: its transaction (or savepoint) only keeps the cursor.
ServerRows::ServerRows(const Database& db, const QByteArray& sql, const QVariantList& binds, Size size)
    : db_(const_cast<Database&>(db)) {
    if (size == Size::Few) {
        const ServerParams params(binds);
        const QByteArray text = serverPlaceholders(sql);
        PGconn* conn = serverHandle(db_);
        // The last 0 asks for results as text, which intAt(), dateAt() and the other readers
        // parse.
        PGresult* r = PQexecParams(conn, text.constData(), params.count(), nullptr, params.values(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const DbError err = serverError(conn, r);
            PQclear(r);
            throw err;
        }
        batch_ = r;
        rows_ = PQntuples(r);
        // With no cursor behind this batch, next() must stop at its end and not call fetch().
        last_ = true;
        return;
    }
    static int cursors = 0;
    // The counter keeps names distinct, so that several reads can be open at once in the same
    // session.
    cursor_ = "cartovanel_rows_" + QByteArray::number(++cursors);
    // The transaction comes before DECLARE, as such a cursor exists only inside one. If DECLARE
    // fails, the constructor throws and the destructor's body never runs, but this member is still
    // destroyed.
    transaction_.emplace(db_);
    const ServerParams params(binds);
    const QByteArray text = "DECLARE " + cursor_ + " NO SCROLL CURSOR FOR " + serverPlaceholders(sql);
    PGconn* conn = serverHandle(db_);
    PGresult* r = PQexecParams(conn, text.constData(), params.count(), nullptr, params.values(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        const DbError err = serverError(conn, r);
        PQclear(r);
        throw err;
    }
    PQclear(r);
}

ServerRows::~ServerRows() {
    PQclear(batch_);
    if (!transaction_ || std::uncaught_exceptions() > 0) {
        return; // the transaction's guard rolls back, and the cursor with it
    }
    try {
        PGconn* conn = serverHandle(db_);
        // Closed by name because releasing a savepoint would leave the cursor open until the outer
        // transaction ends.
        PQclear(PQexec(conn, ("CLOSE " + cursor_).constData()));
        transaction_->commit();
    } catch (...) {
        // A failed read's transaction is rolled back by its guard.
    }
}

void ServerRows::fetch() {
    PQclear(batch_);
    // serverHandle may throw just below: a null here keeps the destructor from clearing the same
    // batch twice.
    batch_ = nullptr;
    PGconn* conn = serverHandle(db_);
    PGresult* r = PQexec(conn, ("FETCH FORWARD " + QByteArray::number(batchRows) + " FROM " + cursor_).constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const DbError err = serverError(conn, r);
        PQclear(r);
        // After a failure next() returns false instead of fetching again.
        last_ = true;
        throw err;
    }
    batch_ = r;
    rows_ = PQntuples(r);
    row_ = 0;
    // A short batch is the last one. A result of exactly 4096 rows costs one more fetch, which
    // brings 0 rows and makes next() return false.
    last_ = rows_ < batchRows;
}

// Moves within the batch, then fetches another. A fetch frees the previous batch, so what text()
// or utf8() returned must be copied before the next call.
bool ServerRows::next() {
    if (batch_ && row_ + 1 < rows_) {
        ++row_;
        return true;
    }
    if (last_) {
        return false;
    }
    fetch();
    return rows_ > 0;
}

ServerCopy::ServerCopy(const Database& db, const QByteArray& table, const QByteArray& columns)
    : db_(db), command_("COPY " + table + " (" + columns + ") FROM STDIN") {
    // The size is tested only at the end of a row: the extra 4096 bytes let a usual last row pass
    // the limit without a reallocation.
    buffer_.reserve(flushSize + 4096);
}

void ServerCopy::addInt(qint64 v) {
    sep();
    char out[24];
    // The longest qint64 takes 20 characters with its sign, so the 24 bytes are enough.
    const auto r = std::to_chars(out, out + sizeof out, v);
    buffer_.append(out, r.ptr - out);
}

void ServerCopy::addDouble(double v) {
    sep();
    // The shortest text that reads back as the same double.
    char out[32];
    const auto r = std::to_chars(out, out + sizeof out, v);
    buffer_.append(out, r.ptr - out);
}

void ServerCopy::addDate(const QDate& d) {
    // The fixed form below has four digits for the year, so years outside 1 to 9999 become nulls
    // too. addNull() writes its own separator, hence the test before sep().
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
        addNull();
        return;
    }
    sep();
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    const char out[10] = {static_cast<char>('0' + y / 1000),     static_cast<char>('0' + y / 100 % 10),
                          static_cast<char>('0' + y / 10 % 10),  static_cast<char>('0' + y % 10),
                          '-',                                   static_cast<char>('0' + m / 10),
                          static_cast<char>('0' + m % 10),       '-',
                          static_cast<char>('0' + day / 10),     static_cast<char>('0' + day % 10)};
    buffer_.append(out, 10);
}

// Escapes byte by byte, which UTF-8 allows: no byte of a multi-byte character equals one of these
// four. A text reading \N leaves as \\N and so is not taken for a null.
void ServerCopy::addText(const QString& t) {
    sep();
    const QByteArray utf8 = t.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\': buffer_ += "\\\\"; break;
        case '\t': buffer_ += "\\t"; break;
        case '\n': buffer_ += "\\n"; break;
        case '\r': buffer_ += "\\r"; break;
        default: buffer_ += c;
        }
    }
}

// Sending only at a row's end means that no COPY carries half a row.
void ServerCopy::endRow() {
    buffer_ += '\n';
    fields_ = 0;
    if (buffer_.size() >= flushSize) {
        flush();
    }
}

// Opens, fills and ends one COPY within the call. endRow() sends only large buffers, so the caller
// must call this after the last row.
void ServerCopy::flush() {
    if (buffer_.isEmpty()) {
        return;
    }
    PGconn* conn = serverHandle(db_);
    PGresult* r = PQexec(conn, command_.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        const DbError err = serverError(conn, r);
        PQclear(r);
        while (PGresult* rest = PQgetResult(conn)) {
            PQclear(rest);
        }
        throw err;
    }
    PQclear(r);
    const bool sent = PQputCopyData(conn, buffer_.constData(), static_cast<int>(buffer_.size())) == 1;
    // A row that could not be sent ends the COPY in failure: the server keeps none of its rows.
    PQputCopyEnd(conn, sent ? nullptr : "envoi interrompu");
    // Emptied before the outcome is known: refused rows are not sent again by a later flush().
    buffer_.clear();
    fields_ = 0;
    std::optional<DbError> err;
    // Reads until null even after an error, since libpq takes no new command before that; the
    // first error is the one kept.
    while (PGresult* rest = PQgetResult(conn)) {
        if (!err && PQresultStatus(rest) != PGRES_COMMAND_OK) {
            err = serverError(conn, rest);
        }
        PQclear(rest);
    }
    // A failed send may leave no result to blame: the error then comes from the connection.
    if (!err && !sent) {
        err = serverError(conn, nullptr);
    }
    if (err) {
        throw *err;
    }
}
