// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/ServerRaw.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <cstring>

PGconn* serverHandle(const Database& db) {
    if (db.dialect() != SqlDialect::PostgreSQL || !db.isOpen()) {
        throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
    }
    const QVariant h = db.connection().driver()->handle();
    // Qt names the type by its declaration or by libpq's struct, as its version has it.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) {
        throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
    }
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

DbError serverError(PGconn* conn, const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    DbError::Cause cause = DbError::Cause::Other;
    if (code == "53100") {
        cause = DbError::Cause::DiskFull;
    } else if (code == "40001" || code == "40P01" || code == "55P03") {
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
        if (!values[static_cast<qsizetype>(i)].isNull()) {
            pointers_[i] = texts_[i].constData();
        }
    }
}

ServerRows::ServerRows(const Database& db, const QByteArray& sql, const QVariantList& binds)
    : conn_(serverHandle(db)) {
    const ServerParams params(binds);
    const QByteArray text = serverPlaceholders(sql);
    if (!PQsendQueryParams(conn_, text.constData(), params.count(), nullptr, params.values(), nullptr, nullptr, 0)) {
        throw serverError(conn_, nullptr);
    }
    if (!PQsetSingleRowMode(conn_)) {
        drain();
        throw serverError(conn_, nullptr);
    }
}

ServerRows::~ServerRows() {
    PQclear(row_);
    drain();
}

bool ServerRows::next() {
    PQclear(row_);
    row_ = nullptr;
    if (done_) {
        return false;
    }
    PGresult* r = PQgetResult(conn_);
    if (!r) {
        done_ = true;
        return false;
    }
    switch (PQresultStatus(r)) {
    case PGRES_SINGLE_TUPLE:
        row_ = r;
        return true;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        PQclear(r);
        drain();
        return false;
    default: {
        const DbError err = serverError(conn_, r);
        PQclear(r);
        drain();
        throw err;
    }
    }
}

void ServerRows::drain() {
    while (PGresult* r = PQgetResult(conn_)) {
        PQclear(r);
    }
    done_ = true;
}
