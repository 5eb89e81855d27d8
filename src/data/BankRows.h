// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"

class Database;
class TDataModuleBank;

// The raw writers of the rows that carry money: operations and accounts, whose stored balances must
// stay the sums of their operations. They write the row and nothing else, so only the data layer and
// the ledger's verbs (which move the balances with them, in the same transaction) use them; the layers
// test fails when any other file includes this header.
class BankRows {
public:
    explicit BankRows(Database& db) : db_(db) {}
    explicit BankRows(const TDataModuleBank& bank);

    qint64 insertBankAccount(const BankAccountRow& row) const;
    void updateBankAccount(const BankAccountRow& row) const;
    qint64 insertBankOperation(const BankOperationRow& row) const;
    // Written over the row's RowVersion only (then one more); throws ChangedElsewhere when the stored
    // row has another version or is gone.
    void updateBankOperation(const BankOperationRow& row) const;
    void deleteBankOperationRow(qint64 id) const;
    // Deleted only at that version; throws ChangedElsewhere otherwise.
    void deleteBankOperationRow(qint64 id, int version) const;

private:
    Database& db_;
};
