// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/OperationWriter.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerRaw.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// The user reads the cause in French; which write failed and SQLite's own words go to the details.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    // Must follow the failed call before other work on the handle, because SQLite keeps only the
    // error of the most recent call.
    const DbError e = DbError::fromRaw(db);
    throw DbError(e.text(), e.cause(), QString::fromUtf8(what) + QStringLiteral(" : ") + e.detail());
}

// 'YYYY-MM-DD', the stored form of a date, written without going through QDate::toString.
int isoDate(const QDate& d, char out[16]) {
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    // The form has exactly four digits for the year. Zero tells bindDate to store NULL; otherwise
    // the result is the length, since the buffer gets no terminating zero.
    if (y < 0 || y > 9999) {
        return 0;
    }
    out[0] = static_cast<char>('0' + y / 1000);
    out[1] = static_cast<char>('0' + y / 100 % 10);
    out[2] = static_cast<char>('0' + y / 10 % 10);
    out[3] = static_cast<char>('0' + y % 10);
    out[4] = '-';
    out[5] = static_cast<char>('0' + m / 10);
    out[6] = static_cast<char>('0' + m % 10);
    out[7] = '-';
    out[8] = static_cast<char>('0' + day / 10);
    out[9] = static_cast<char>('0' + day % 10);
    return 10;
}

// A size of zero or less means no limit. The cut is made on the QString, so it counts UTF-16 units
// and not UTF-8 bytes. A null QString is stored as an empty text, not as NULL. SQLITE_TRANSIENT
// makes SQLite take its own copy, as utf8 is gone on return.
void bindText(sqlite3_stmt* st, int index, const QString& text, int size) {
    const QByteArray utf8 = (size > 0 ? text.left(size) : text).toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void bindDate(sqlite3_stmt* st, int index, const QDate& d) {
    char buffer[16];
    const int n = d.isValid() ? isoDate(d, buffer) : 0;
    if (n == 0) {
        sqlite3_bind_null(st, index);
    } else {
        sqlite3_bind_text(st, index, buffer, n, SQLITE_TRANSIENT);
    }
}

} // namespace

OperationWriter::OperationWriter(Database& db) : database_(db), db_(db.raw()) {
    const QString table = QStringLiteral("BANKOPERATION");
    // The sizes are looked up once here, as insert needs them for every row.
    titleSize_ = Schema::textSize(table, QStringLiteral("Title"));
    typeSize_ = Schema::textSize(table, QStringLiteral("OperationType"));
    referenceSize_ = Schema::textSize(table, QStringLiteral("Reference"));
    categorySize_ = Schema::textSize(table, QStringLiteral("Category"));
    tagSize_ = Schema::textSize(table, QStringLiteral("Tag"));
    bankReferenceSize_ = Schema::textSize(table, QStringLiteral("BankReference"));
    if (db.dialect() == SqlDialect::PostgreSQL) {
        // insert adds its values by position, so this list and its calls must change together. Id
        // comes first here because it is known beforehand; the file's INSERT leaves it out and
        // SQLite assigns it.
        copy_ = std::make_unique<ServerCopy>(
            db, "BANKOPERATION",
            "Id, Id_File, Id_Bank, Title, OperationDate, OperationType, Reference, Amount, Checked, CheckedDate, "
            "Id_Category, Id_SubCategory, Category, Id_Automatic, Tag, BankReference, Id_Import");
        return;
    }
    if (!db_) {
        throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
    }
    static const char sql[] =
        "INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title, OperationDate, OperationType, Reference, Amount, "
        "Checked, CheckedDate, Id_Category, Id_SubCategory, Category, Id_Automatic, Tag, BankReference, Id_Import) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        fail(db_, "Préparation de l'écriture des opérations");
    }
}

OperationWriter::~OperationWriter() {
    // On a server no statement was prepared, and sqlite3_finalize does nothing with a null
    // pointer.
    sqlite3_finalize(statement_);
}

// COPY gives no ids back, yet insert has to return one, so they are drawn from the sequence before
// the row is sent.
qint64 OperationWriter::nextServerId() {
    if (ids_.empty()) {
        // Taken in growing blocks: a booking of a few rows spends few ids, an import of a million few
        // round trips. Ids a rollback or an unfinished block leaves unused are only a gap.
        ServerRows r(database_,
                     "SELECT nextval(pg_get_serial_sequence('bankoperation', 'id')) FROM generate_series(1, CAST(? AS integer))",
                     {idBlock_}, ServerRows::Size::Few);
        while (r.next()) {
            ids_.push_back(r.intAt(0));
        }
        // Reversed so that pop_back, which is cheap, hands them out in ascending order: of 101 to
        // 116, 101 goes first.
        std::reverse(ids_.begin(), ids_.end());
        // The blocks run 16, 64, 256, 1024, 4096, then 16384 from there on. The first six hold
        // 21840 ids, so a million rows take 66 queries.
        idBlock_ = std::min(idBlock_ * 4, 16384);
        if (ids_.empty()) {
            throw DbError(QStringLiteral("L'opération sur la base de données a échoué."));
        }
    }
    const qint64 id = ids_.back();
    ids_.pop_back();
    return id;
}

void OperationWriter::flush() {
    if (copy_) {
        copy_->flush();
    }
}

// On a server the returned id is final although the row may still be waiting for flush(); on a
// file the row is in the table on return.
qint64 OperationWriter::insert(const BankOperationRow& o) {
    if (copy_) {
        ServerCopy& c = *copy_;
        const qint64 id = nextServerId();
        const auto text = [&c](const QString& t, int size) { c.addText(size > 0 ? t.left(size) : t); };
        // From here to endRow the calls follow the column list given to ServerCopy in the
        // constructor, one value for each column.
        c.addInt(id);
        c.addInt(o.Id_File);
        c.addInt(o.Id_Bank);
        text(o.Title, titleSize_);
        c.addDate(o.OperationDate);
        text(o.OperationType, typeSize_);
        text(o.Reference, referenceSize_);
        c.addDouble(o.Amount);
        c.addBool(o.Checked);
        c.addDate(o.CheckedDate);
        c.addInt(o.Id_Category);
        c.addInt(o.Id_SubCategory);
        text(o.Category, categorySize_);
        c.addInt(o.Id_Automatic);
        if (o.Tag.isNull()) {
            c.addNull();
        } else {
            text(o.Tag, tagSize_);
        }
        text(o.BankReference, bankReferenceSize_);
        c.addInt(o.Id_Import);
        c.endRow();
        database_.record([id](ChangeSet& ch) { ch.operationAdded(id); });
        return id;
    }
    sqlite3_stmt* st = statement_;
    // Indexes start at 1 and follow the INSERT's column list. Every parameter is bound each time,
    // NULL included, because sqlite3_reset keeps the bindings and a skipped one would carry over
    // the previous row's value.
    sqlite3_bind_int64(st, 1, o.Id_File);
    sqlite3_bind_int64(st, 2, o.Id_Bank);
    bindText(st, 3, o.Title, titleSize_);
    bindDate(st, 4, o.OperationDate);
    bindText(st, 5, o.OperationType, typeSize_);
    bindText(st, 6, o.Reference, referenceSize_);
    sqlite3_bind_double(st, 7, o.Amount);
    sqlite3_bind_int(st, 8, o.Checked ? 1 : 0);
    bindDate(st, 9, o.CheckedDate);
    sqlite3_bind_int64(st, 10, o.Id_Category);
    sqlite3_bind_int64(st, 11, o.Id_SubCategory);
    bindText(st, 12, o.Category, categorySize_);
    sqlite3_bind_int64(st, 13, o.Id_Automatic);
    // A row without a tag stores none (an import's lines), an empty one stores an empty text.
    if (o.Tag.isNull()) {
        sqlite3_bind_null(st, 14);
    } else {
        bindText(st, 14, o.Tag, tagSize_);
    }
    bindText(st, 15, o.BankReference, bankReferenceSize_);
    sqlite3_bind_int64(st, 16, o.Id_Import);
    const int rc = sqlite3_step(st);
    // Reset before the result is examined, so the statement is ready for another row after a
    // failure too. After a failed step the reset reports that same error, so fail can still read
    // it.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        fail(db_, "Écriture d'une opération");
    }
    // The rowid belongs to the connection's latest insert, so it is read before record or anything
    // else can write through it.
    const qint64 id = sqlite3_last_insert_rowid(db_);
    database_.record([id](ChangeSet& c) { c.operationAdded(id); });
    return id;
}
