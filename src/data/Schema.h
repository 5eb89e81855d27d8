#pragma once

#include <QString>
#include <vector>

class Database;

// The one declarative description of every table: the DDL is made from it and a test checks the
// live database against it.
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
};

struct Table {
    const char* name;
    std::vector<Column> columns;
};

const std::vector<Table>& tables();
const Table* table(const QString& name);
int textSize(const QString& table, const QString& column); // 0 when not a sized text

QString createStatement(const Table& t);
constexpr int version = 1;

// Creates the missing tables and indexes and records the schema version.
void upgrade(Database& db);

} // namespace Schema
