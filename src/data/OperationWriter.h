// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class Database;
class ServerCopy;

// Appends many operations through one prepared statement on the raw handle of the program's
// connection: an import of years of operations spends its time in SQLite, not in binding values one by
// one through Qt SQL. Texts are cut to their column size like every other write; errors throw DbError.
// The caller holds the transaction. On a server the rows go by COPY, with ids taken from the table's
// sequence beforehand: they reach the table at flush() (and on their own as they pile up), so flush()
// comes before anything reads them.
class OperationWriter {
public:
    // Each row written is recorded in the open transaction's change set.
    explicit OperationWriter(Database& db);
    ~OperationWriter();
    OperationWriter(const OperationWriter&) = delete;
    OperationWriter& operator=(const OperationWriter&) = delete;

    // Writes the row (its Id is ignored) and returns the new id.
    qint64 insert(const BankOperationRow& row);
    // Sends the rows a server has not had yet; nothing to do on a file.
    void flush();

private:
    Database& database_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::unique_ptr<ServerCopy> copy_;
    std::vector<qint64> ids_; // ids taken from the server's sequence, not used yet (the last first)
    int idBlock_ = 16;
    qint64 nextServerId();
    int titleSize_ = 0, typeSize_ = 0, referenceSize_ = 0, categorySize_ = 0, tagSize_ = 0, bankReferenceSize_ = 0;
};
