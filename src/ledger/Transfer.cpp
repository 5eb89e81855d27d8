// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Transfer.h"

#include "data/Database.h"
#include "data/Session.h"
#include "ledger/Ledger.h"

#include <cmath>

namespace {

// One side of a transfer: checked at once, on the transfer's date.
BankOperationRow side(qint64 folder, const TransferSide& s, double amount, const QString& type) {
    BankOperationRow o;
    o.Id_File = folder;
    o.Id_Bank = s.accountId;
    o.Id_Category = s.idCategory;
    o.Id_SubCategory = s.idSubCategory;
    o.Category = s.category;
    o.Checked = true;
    o.Amount = amount;
    o.OperationType = type;
    o.Reference = s.reference;
    o.Title = s.title;
    o.CheckedDate = o.OperationDate = s.date;
    return o;
}

} // namespace

TransferIds TransferA2A(Ledger& ledger, const TransferSide& debit, const TransferSide& credit) {
    const qint64 folder = ledger.session().folderId();
    Transaction tx(ledger.db());
    ledger.db().nameStep(QStringLiteral("virement de compte à compte"));
    TransferIds ids;
    ids.debit =
        ledger.InsertBankOperation(side(folder, debit, -std::fabs(debit.amount), QStringLiteral("Prélèvement")));
    ids.credit =
        ledger.InsertBankOperation(side(folder, credit, std::fabs(credit.amount), QStringLiteral("Virement")));
    tx.commit();
    return ids;
}
