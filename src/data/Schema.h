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
    const char* defaultText = nullptr; // for Text: the value a row gets when none is given ('' else)
};

struct Table {
    const char* name;
    std::vector<Column> columns;
};

const std::vector<Table>& tables();
const Table* table(const QString& name);
int textSize(const QString& table, const QString& column); // 0 when not a sized text

QString createStatement(const Table& t);

// The version this program writes. A file of an older version is brought to it one step at a time; a
// file of a newer one is refused.
constexpr int version = 3;

// What takes a file from version to - 1 to version to. Steps are never edited once released: a change
// of the schema adds a step, bumps `version`, and changes the declaration above to match.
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

} // namespace Schema
