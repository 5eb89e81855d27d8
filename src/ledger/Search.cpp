// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Search.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace {

// The search's columns 0 to 8 (id, title, date, type, reference, amount, checked, checked date,
// category), the ones searchLineAt reads.
const QString searchColumns = QStringLiteral(
    "SELECT BANKOPERATION.Id, BANKOPERATION.Title, BANKOPERATION.OperationDate, "
    "BANKOPERATION.OperationType, BANKOPERATION.Reference, BANKOPERATION.Amount, BANKOPERATION.Checked, "
    "BANKOPERATION.CheckedDate, BANKOPERATION.Category");
const QString searchOrder = QStringLiteral(" ORDER BY BANKOPERATION.OperationDate, BANKOPERATION.Id");

// One row per operation: its total is its own amount.
SearchLine searchLineAt(const QSqlQuery& q) {
    SearchLine l;
    l.IdOperation = q.value(0).toLongLong();
    l.OperationTitle = q.value(1).toString();
    l.OperationDate = dateFrom(q.value(2));
    l.OperationType = q.value(3).toString();
    l.OperationReference = q.value(4).toString();
    l.OperationAmount = q.value(5).toDouble();
    l.OperationChecked = q.value(6).toInt() != 0;
    l.OperationCheckedDate = dateFrom(q.value(7));
    l.OperationCategory = q.value(8).toString();
    l.OperationTotal = l.OperationAmount;
    return l;
}

} // namespace

std::vector<SearchLine> searchAccountOperations(const Database& db, qint64 accountId,
                                                const OperationCriteria& criteria) {
    std::vector<SearchLine> out;
    const OperationFilter f = BuildOperationFilter(accountId, criteria);
    QSqlQuery q = db.exec(searchColumns + QStringLiteral(" FROM BANKOPERATION WHERE ") + f.condition + searchOrder,
                          f.binds);
    while (q.next()) {
        out.push_back(searchLineAt(q));
    }
    return out;
}

std::vector<FolderSearchLine> searchFolderOperations(const Database& db, qint64 folderId,
                                                     const OperationCriteria& criteria) {
    std::vector<FolderSearchLine> out;
    if (folderId < 0) {
        return out;
    }
    const OperationFilter f = BuildFolderOperationFilter(folderId, criteria);
    QSqlQuery q = db.exec(searchColumns +
                              QStringLiteral(", BANKOPERATION.Id_Bank, BANKACCOUNT.Title FROM BANKOPERATION "
                                             "JOIN BANKACCOUNT ON BANKACCOUNT.Id=BANKOPERATION.Id_Bank WHERE ") +
                              f.condition + searchOrder,
                          f.binds);
    while (q.next()) {
        FolderSearchLine r;
        r.line = searchLineAt(q);
        r.accountId = q.value(9).toLongLong();
        r.accountTitle = q.value(10).toString();
        out.push_back(std::move(r));
    }
    return out;
}
