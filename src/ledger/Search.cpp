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

// One row per operation: its total is its own amount. Read as a raw statement, as the ledger's
// load is: a search over a long account may find tens of thousands of rows.
SearchLine searchLineAt(const RawStatement& st) {
    SearchLine l;
    l.IdOperation = st.intAt(0);
    l.OperationTitle = st.textAt(1);
    l.OperationDate = st.dateAt(2);
    l.OperationType = st.textAt(3);
    l.OperationReference = st.textAt(4);
    l.OperationAmount = st.doubleAt(5);
    l.OperationChecked = st.intAt(6) != 0;
    l.OperationCheckedDate = st.dateAt(7);
    l.OperationCategory = st.textAt(8);
    l.OperationTotal = l.OperationAmount;
    return l;
}

} // namespace

std::vector<SearchLine> searchAccountOperations(const Database& db, qint64 accountId,
                                                const OperationCriteria& criteria) {
    std::vector<SearchLine> out;
    const OperationFilter f = BuildOperationFilter(accountId, criteria);
    RawStatement st(db,
                    (searchColumns + QStringLiteral(" FROM BANKOPERATION WHERE ") + f.condition + searchOrder).toUtf8());
    st.bind(f.binds);
    while (st.step()) {
        out.push_back(searchLineAt(st));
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
    RawStatement st(db, (searchColumns +
                               QStringLiteral(", BANKOPERATION.Id_Bank, BANKACCOUNT.Title FROM BANKOPERATION "
                                              "JOIN BANKACCOUNT ON BANKACCOUNT.Id=BANKOPERATION.Id_Bank WHERE ") +
                               f.condition + searchOrder)
                                  .toUtf8());
    st.bind(f.binds);
    while (st.step()) {
        FolderSearchLine r;
        r.line = searchLineAt(st);
        r.accountId = st.intAt(9);
        r.accountTitle = st.textAt(10);
        out.push_back(std::move(r));
    }
    return out;
}
