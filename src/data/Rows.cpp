// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Rows.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QStringList>

#include <variant>

namespace {

// Carries table rows between SQL records and row structs, then writes them back. The column lists
// of Schema::rowTable drive both directions: readRow fills a struct from a record, and writeRow
// turns a struct into a map of column names to values. The three writers at the end take such a
// map, pass each value through cut and bind it to a "?", while table and column names go into the
// SQL text as given. Names and binds are gathered in one pass over the map, so they stay in step.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduces F from the lambdas in the braces, whose types cannot be written out by name.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// An empty image is stored as NULL, not as a blob of zero bytes; readRow skips that NULL, so the
// member comes back empty. The null QVariant still carries the QByteArray type.
QVariant blobValue(const QByteArray& b) {
    return b.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(b);
}

// A row from a record selected with "SELECT *" (or any subset of the columns): each column its table
// declares is read into its member; a column missing from the record or NULL leaves the member's
// default.
template <class Row>
Row readRow(const QSqlRecord& r) {
    Row row;
    for (const Schema::Field<Row>& f : Schema::rowTable<Row>().fields) {
        // QSqlRecord compares names without regard to case, so "Id_File" is still found when
        // PostgreSQL reports the unquoted column as "id_file".
        const int i = r.indexOf(QLatin1String(f.column.name));
        if (i < 0) {
            continue;
        }
        const QVariant v = r.value(i);
        // Converting a NULL would give 0 or an empty text: an Id_Category would become 0 instead
        // of -1, and a CurrencySymbol would lose its "€".
        if (v.isNull()) {
            continue;
        }
        // The type of the member pointer picks the conversion. A member type added to
        // Schema::Field needs a lambda here and in writeRow, or the visit does not compile. Access
        // serves columns with no member of their own: "March" is read into Months[2].
        std::visit(Overloaded{
                       [&](qint64 Row::*m) { row.*m = v.toLongLong(); },
                       [&](int Row::*m) { row.*m = v.toInt(); },
                       [&](bool Row::*m) { row.*m = v.toInt() != 0; },
                       [&](double Row::*m) { row.*m = v.toDouble(); },
                       [&](QString Row::*m) { row.*m = v.toString(); },
                       [&](QDate Row::*m) { row.*m = dateFrom(v); },
                       [&](QByteArray Row::*m) { row.*m = v.toByteArray(); },
                       [&](::CategoryType Row::*m) { row.*m = categoryTypeFromCode(v.toInt()); },
                       [&](AutomaticKind Row::*m) { row.*m = automaticKindFromCode(v.toInt()); },
                       [&](const typename Schema::Field<Row>::Access& a) { a.read(row, v); },
                   },
                   f.member);
    }
    return row;
}

// Every column of the row's table but its key, with the member's value in its stored form.
template <class Row>
QVariantMap writeRow(const Row& row) {
    QVariantMap out;
    for (const Schema::Field<Row>& f : Schema::rowTable<Row>().fields) {
        // The database numbers a new row itself; writing the key would insert an unsaved struct
        // under its default of -1. An update names its row in the WHERE clause instead.
        if (f.column.type == Schema::ColType::AutoId) {
            continue;
        }
        out.insert(QLatin1String(f.column.name),
                   std::visit(Overloaded{
                                  [&](qint64 Row::*m) { return QVariant(row.*m); },
                                  [&](int Row::*m) { return QVariant(row.*m); },
                                  // A flag goes as a boolean: SQLite stores it as 0/1, a server's
                                  // boolean column takes no integer.
                                  [&](bool Row::*m) { return QVariant(row.*m); },
                                  [&](double Row::*m) { return QVariant(row.*m); },
                                  [&](QString Row::*m) { return QVariant(row.*m); },
                                  [&](QDate Row::*m) { return dateValue(row.*m); },
                                  [&](QByteArray Row::*m) { return blobValue(row.*m); },
                                  [&](::CategoryType Row::*m) { return QVariant(code(row.*m)); },
                                  [&](AutomaticKind Row::*m) { return QVariant(code(row.*m)); },
                                  [&](const typename Schema::Field<Row>::Access& a) { return a.write(row); },
                              },
                              f.member));
    }
    return out;
}

} // namespace

ProfileRow ProfileRow::fromRecord(const QSqlRecord& r) { return readRow<ProfileRow>(r); }
QVariantMap ProfileRow::values() const { return writeRow(*this); }

BankAccountRow BankAccountRow::fromRecord(const QSqlRecord& r) { return readRow<BankAccountRow>(r); }
QVariantMap BankAccountRow::values() const { return writeRow(*this); }

BankOperationRow BankOperationRow::fromRecord(const QSqlRecord& r) { return readRow<BankOperationRow>(r); }
// The map includes RowVersion as it was read; updateVersionedRow takes it out again.
QVariantMap BankOperationRow::values() const { return writeRow(*this); }

BankCategoryRow BankCategoryRow::fromRecord(const QSqlRecord& r) { return readRow<BankCategoryRow>(r); }
QVariantMap BankCategoryRow::values() const { return writeRow(*this); }

BankAutomaticRow BankAutomaticRow::fromRecord(const QSqlRecord& r) { return readRow<BankAutomaticRow>(r); }
QVariantMap BankAutomaticRow::values() const { return writeRow(*this); }

// The names are static, so the schema's budget fields can keep the returned pointer. Month 3 gives
// names[2], "March"; 0 or 13 gives an empty name.
const char* BankBudgetRow::monthColumn(int month) {
    static const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

BankBudgetRow BankBudgetRow::fromRecord(const QSqlRecord& r) { return readRow<BankBudgetRow>(r); }
QVariantMap BankBudgetRow::values() const { return writeRow(*this); }

BankScheduleRow BankScheduleRow::fromRecord(const QSqlRecord& r) { return readRow<BankScheduleRow>(r); }
QVariantMap BankScheduleRow::values() const { return writeRow(*this); }

BackupRow BackupRow::fromRecord(const QSqlRecord& r) { return readRow<BackupRow>(r); }
QVariantMap BackupRow::values() const { return writeRow(*this); }

namespace {

// Makes a value fit its column just before it is bound. Values that are not texts pass unchanged,
// so a null date or blob stays NULL.
QVariant cut(const QString& table, const QString& column, const QVariant& v) {
    if (v.typeId() == QMetaType::QString && v.toString().isNull()) {
        return QString(QLatin1String("")); // an empty text, not NULL
    }
    // The size is 0 for a memo, a column that is not text or an unknown name, and then nothing is
    // cut. BACKUP.TimeSav has size 5, so "12:34:56" is stored as "12:34".
    const int size = Schema::textSize(table, column);
    if (size > 0 && v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.size() > size) {
            return s.left(size);
        }
    }
    return v;
}

} // namespace

qint64 insertRow(const Database& db, const QString& table, const QVariantMap& values) {
    QStringList cols, marks;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        binds << cut(table, it.key(), it.value());
    }
    // Without columns the usual form would read "() VALUES ()", which SQLite and PostgreSQL
    // reject.
    if (cols.isEmpty()) {
        return db.insert(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
    }
    return db.insert(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(',')), binds);
}

// Writes the given columns whatever the row's current version, so a later write replaces an
// earlier one. The map must hold at least one column, or the SET clause is empty.
void updateRow(const Database& db, const QString& table, const QString& idColumn, qint64 id,
               const QVariantMap& values) {
    QStringList sets;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << it.key() + QStringLiteral("=?");
        binds << cut(table, it.key(), it.value());
    }
    // Binds go by position: the id comes last because its "?" follows those of the SET clause.
    binds << id;
    db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(table, sets.join(','), idColumn), binds);
}

// The map needs a column besides RowVersion. The caller's struct keeps its old version after a
// success, so it must be refreshed before the next write.
int updateVersionedRow(const Database& db, const QString& table, qint64 id, int version, QVariantMap values) {
    // Left in, RowVersion would be assigned twice in the same SET, once with the value read and
    // once with the increment.
    values.remove(QStringLiteral("RowVersion"));
    QStringList sets;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << it.key() + QStringLiteral("=?");
        binds << cut(table, it.key(), it.value());
    }
    binds << id << version;
    // The database tests and raises the version in a single statement. If two programs both read
    // version 4, the first write matches and leaves 5; the second still asks for 4, matches no row
    // and returns 0.
    return db.execute(QStringLiteral("UPDATE %1 SET %2, RowVersion=RowVersion+1 WHERE Id=? AND RowVersion=?")
                          .arg(table, sets.join(',')),
                      binds);
}
