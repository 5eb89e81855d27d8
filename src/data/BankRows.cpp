// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/BankRows.h"

#include "data/DataModules.h"
#include "data/Database.h"

BankRows::BankRows(const TDataModuleBank& bank) : db_(bank.db()) {}

qint64 BankRows::insertBankAccount(const BankAccountRow& row) const {
    Transaction tr(db_);
    const qint64 id = insertRow(db_, QStringLiteral("BANKACCOUNT"), row.values());
    db_.record([id](ChangeSet& c) { c.accountWritten(id); });
    tr.commit();
    return id;
}

void BankRows::updateBankAccount(const BankAccountRow& row) const {
    Transaction tr(db_);
    updateRow(db_, QStringLiteral("BANKACCOUNT"), QStringLiteral("Id"), row.Id, row.values());
    db_.record([&row](ChangeSet& c) { c.accountWritten(row.Id); });
    tr.commit();
}

qint64 BankRows::insertBankOperation(const BankOperationRow& row) const {
    Transaction tr(db_);
    const qint64 id = insertRow(db_, QStringLiteral("BANKOPERATION"), row.values());
    db_.record([id](ChangeSet& c) { c.operationAdded(id); });
    tr.commit();
    return id;
}

void BankRows::updateBankOperation(const BankOperationRow& row) const {
    Transaction tr(db_);
    // Written only over the version it was read at, and counted one more: between the caller's read
    // and this write another program may have changed the row (it then waits here for that one's
    // transaction on a server, and finds the version moved).
    if (updateVersionedRow(db_, QStringLiteral("BANKOPERATION"), row.Id, row.RowVersion, row.values()) == 0) {
        throw ChangedElsewhere();
    }
    db_.record([&row](ChangeSet& c) { c.operationChanged(row.Id); });
    tr.commit();
}

void BankRows::deleteBankOperationRow(qint64 id) const {
    Transaction tr(db_);
    if (db_.execute(QStringLiteral("DELETE FROM BANKOPERATION WHERE Id=?"), {id}) > 0) {
        db_.record([id](ChangeSet& c) { c.operationRemoved(id); });
    }
    tr.commit();
}

void BankRows::deleteBankOperationRow(qint64 id, int version) const {
    Transaction tr(db_);
    if (db_.execute(QStringLiteral("DELETE FROM BANKOPERATION WHERE Id=? AND RowVersion=?"), {id, version}) == 0) {
        throw ChangedElsewhere();
    }
    db_.record([id](ChangeSet& c) { c.operationRemoved(id); });
    tr.commit();
}
