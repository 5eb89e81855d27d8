// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>

class Ledger;

// One side of an account-to-account transfer.
struct TransferSide {
    qint64 accountId = -1;
    QDate date;
    QString title, reference, category;
    double amount = 0; // its sign is ignored: side 1 is debited, side 2 credited
    qint64 idCategory = -1, idSubCategory = -1;
};

// The ids of the two operations a transfer wrote.
struct TransferIds {
    qint64 debit = -1, credit = -1;
};

// Writes the transfer into the current folder: a checked debit "Prélèvement" of |debit.amount| on the
// first account, then a checked credit "Virement" of |credit.amount| on the second, each with its
// balances updated. Both are written or neither (DbError after the rollback).
TransferIds TransferA2A(Ledger& ledger, const TransferSide& debit, const TransferSide& credit);
