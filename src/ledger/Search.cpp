#include "ledger/Search.h"

#include "data/Database.h"

#include <QSqlQuery>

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

std::vector<FolderSearchLine> searchFolderOperations(const Database& db, qint64 folderId,
                                                     const OperationCriteria& criteria) {
    std::vector<FolderSearchLine> out;
    if (folderId < 0) {
        return out;
    }
    const OperationFilter f = BuildFolderOperationFilter(folderId, criteria);
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT BANKOPERATION.Id, BANKOPERATION.Title, BANKOPERATION.OperationDate, "
                       "BANKOPERATION.OperationType, BANKOPERATION.Reference, BANKOPERATION.Amount, "
                       "BANKOPERATION.Checked, BANKOPERATION.CheckedDate, BANKOPERATION.Category, "
                       "BANKOPERATION.Id_Bank, BANKACCOUNT.Title FROM BANKOPERATION "
                       "JOIN BANKACCOUNT ON BANKACCOUNT.Id=BANKOPERATION.Id_Bank WHERE ") +
            f.condition + QStringLiteral(" ORDER BY BANKOPERATION.OperationDate, BANKOPERATION.Id"),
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
