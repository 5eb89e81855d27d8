// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/SqlDialect.h"
#include "data/Values.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include <utility>
#include <variant>
#include <vector>

class Database;

// The one declarative description of every table: the DDL is made from it, the row structs of
// data/Rows.h read and write through it, and a test checks the live database against it.
namespace Schema {

enum class ColType {
    AutoId,   // INTEGER PRIMARY KEY AUTOINCREMENT
    Ref,      // 64-bit reference (Id_...), -1 meaning none
    Int,      // integer
    Bool,     // 0/1
    Real,     // double
    Text,     // text cut to its size at input
    Memo,     // long text
    Date,     // 'YYYY-MM-DD' text, NULL when empty
    DateTime, // 'YYYY-MM-DD HH:MM:SS' text
    Blob,
};

struct Column {
    const char* name;
    ColType type;
    int size = 0; // for Text
    const char* defaultText = nullptr; // for Text: the value a row gets when none is given ('' else)
};

struct Table {
    const char* name;
    std::vector<Column> columns;
};

// One column of a table that has a row struct, with the member that holds its value: reading a row
// and writing it back both go through this, so a column is named once. The member's C++ type says
// how a stored value is read (a NULL or missing value leaves the member's default) and written
// (a boolean as 0/1, a date as ISO text or NULL, an empty blob as a typed NULL, a kind by its code).
template <class Row>
struct Field {
    // For a value the member types below do not cover (a month of the budget's array).
    struct Access {
        void (*read)(Row& row, const QVariant& stored);
        QVariant (*write)(const Row& row);
    };
    using Member = std::variant<qint64 Row::*, int Row::*, bool Row::*, double Row::*, QString Row::*,
                                QDate Row::*, QByteArray Row::*, ::CategoryType Row::*, AutomaticKind Row::*,
                                Access>;

    Column column;
    Member member;

    template <class M>
    Field(const char* name, ColType type, M Row::*m, int size = 0, const char* defaultText = nullptr)
        : column{name, type, size, defaultText}, member(m) {}
    Field(const char* name, ColType type, Access access) : column{name, type}, member(access) {}
};

// A table whose rows are read into and written from a struct of data/Rows.h.
template <class Row>
struct RowTable {
    const char* name;
    std::vector<Field<Row>> fields;
};

// The declaration of the table of each row struct (one specialisation per struct, below).
template <class Row>
const RowTable<Row>& rowTable();

const std::vector<Table>& tables();
const Table* table(const QString& name);
int textSize(const QString& table, const QString& column); // 0 when not a sized text

// The CREATE TABLE of a table in the dialect's own types: on a server an identity key, bigint
// references, double precision, boolean, date, timestamp and bytea; unquoted names, which the server
// folds to lower case as it folds those of every statement.
QString createStatement(const Table& t, SqlDialect dialect);

// The version this program writes. A file of an older version is brought to it one step at a time; a
// file of a newer one is refused. A SQLite file keeps it in its header (user_version); a server
// database in the one-row table CARTOVANEL_SCHEMA, which belongs to no folder.
constexpr int version = 12;

// What takes a file from version to - 1 to version to. Steps are never edited once released: a change
// of the schema adds a step, bumps `version`, and changes the declaration above to match. A step runs on
// either dialect: its SQL is the shared kind (ALTER TABLE ... ADD COLUMN, CREATE INDEX, UPDATE) and a
// new table comes from createStatement(t, db.dialect()). Server databases began at version 3, so the
// steps up to it only ever run on SQLite files.
struct Step {
    int to;
    void (*run)(Database& db);
};
const std::vector<Step>& steps();

// Refuses, before anything is written, a file made by a newer program (DbError with a French text).
void refuseNewer(Database& db);
// Creates every table and index of a new file, or runs the steps an older file has not had yet, each
// in its own transaction, and records the version reached.
void upgrade(Database& db);
// The version the database records (0 for a new one).
int storedVersion(Database& db);

} // namespace Schema

struct ProfileRow;
struct BankAccountRow;
struct BankOperationRow;
struct BankCategoryRow;
struct BankAutomaticRow;
struct BankBudgetRow;
struct BankScheduleRow;
struct BackupRow;

namespace Schema {
template <> const RowTable<ProfileRow>& rowTable<ProfileRow>();
template <> const RowTable<BankAccountRow>& rowTable<BankAccountRow>();
template <> const RowTable<BankOperationRow>& rowTable<BankOperationRow>();
template <> const RowTable<BankCategoryRow>& rowTable<BankCategoryRow>();
template <> const RowTable<BankAutomaticRow>& rowTable<BankAutomaticRow>();
template <> const RowTable<BankBudgetRow>& rowTable<BankBudgetRow>();
template <> const RowTable<BankScheduleRow>& rowTable<BankScheduleRow>();
template <> const RowTable<BackupRow>& rowTable<BackupRow>();
} // namespace Schema
