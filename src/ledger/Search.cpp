// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Search.h"

#include "data/Database.h"
#include "data/RawStatement.h"

namespace {

// The search's columns 0 to 8 (id, title, date, type, reference, amount, checked, checked date,
// category), the ones searchLineAt reads.
const QString searchColumns = QStringLiteral(
    "SELECT BANKOPERATION.Id, BANKOPERATION.Title, BANKOPERATION.OperationDate, "
    "BANKOPERATION.OperationType, BANKOPERATION.Reference, BANKOPERATION.Amount, BANKOPERATION.Checked, "
    "BANKOPERATION.CheckedDate, BANKOPERATION.Category");
const QString searchOrder = QStringLiteral(" ORDER BY BANKOPERATION.OperationDate, BANKOPERATION.Id");

// One row per operation: its total is its own amount. Read through the raw handle, as the ledger's
// load is: a search over a long account may find tens of thousands of rows.
SearchLine searchLineAt(sqlite3_stmt* st) {
    SearchLine l;
    l.IdOperation = sqlite3_column_int64(st, 0);
    l.OperationTitle = textAt(st, 1);
    l.OperationDate = dateAt(st, 2);
    l.OperationType = textAt(st, 3);
    l.OperationReference = textAt(st, 4);
    l.OperationAmount = sqlite3_column_double(st, 5);
    l.OperationChecked = sqlite3_column_int64(st, 6) != 0;
    l.OperationCheckedDate = dateAt(st, 7);
    l.OperationCategory = textAt(st, 8);
    l.OperationTotal = l.OperationAmount;
    return l;
}

} // namespace

std::vector<SearchLine> searchAccountOperations(const Database& db, qint64 accountId,
                                                const OperationCriteria& criteria) {
    std::vector<SearchLine> out;
    const OperationFilter f = BuildOperationFilter(accountId, criteria);
    RawStatement st(db.raw(),
                    (searchColumns + QStringLiteral(" FROM BANKOPERATION WHERE ") + f.condition + searchOrder).toUtf8());
    st.bind(f.binds);
    while (st.step()) {
        out.push_back(searchLineAt(st.get()));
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
    RawStatement st(db.raw(), (searchColumns +
                               QStringLiteral(", BANKOPERATION.Id_Bank, BANKACCOUNT.Title FROM BANKOPERATION "
                                              "JOIN BANKACCOUNT ON BANKACCOUNT.Id=BANKOPERATION.Id_Bank WHERE ") +
                               f.condition + searchOrder)
                                  .toUtf8());
    st.bind(f.binds);
    while (st.step()) {
        FolderSearchLine r;
        r.line = searchLineAt(st.get());
        r.accountId = sqlite3_column_int64(st.get(), 9);
        r.accountTitle = textAt(st.get(), 10);
        out.push_back(std::move(r));
    }
    return out;
}
