// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Filter.h"

#include "data/Database.h"
#include "data/TextFold.h"

#include <QSqlQuery>

namespace {

// Equality and the "%" match alike compare the folded texts, so "ecole", "École" and "ÉCOLE" find
// "école" either way; "%" is the only wildcard the user types, every other character stands for
// itself. foldmatch() folds each row's text without allocating, so a filter over a long account costs
// about what a bare LIKE does.
void addText(OperationFilter& f, const char* column, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    f.condition += QStringLiteral(" AND foldmatch(BANKOPERATION.%1, ?)").arg(QLatin1String(column));
    f.binds << TextFold::fold(text);
}

void addDateRange(OperationFilter& f, const char* column, const QDate& from, const QDate& to) {
    f.condition += QStringLiteral(" AND BANKOPERATION.%1>=? AND BANKOPERATION.%1<=?").arg(QLatin1String(column));
    f.binds << dateValue(from) << dateValue(to);
}

// The criteria's conditions after the one that names whose operations they are (an account's, a
// folder's).
OperationFilter buildFilter(const QString& ownerTerm, qint64 ownerId, const OperationCriteria& c) {
    OperationFilter f;
    f.condition = ownerTerm;
    f.binds << ownerId;

    if (c.dateOn) {
        addDateRange(f, "OperationDate", c.dateFrom, c.dateTo);
    }
    if (c.checkedDateOn) {
        addDateRange(f, "CheckedDate", c.checkedDateFrom, c.checkedDateTo);
    }
    if (c.checkedWanted && c.uncheckedWanted) {
        f.condition += QStringLiteral(" AND (BANKOPERATION.Checked=1 OR BANKOPERATION.Checked=0)");
    } else if (c.checkedWanted) {
        f.condition += QStringLiteral(" AND BANKOPERATION.Checked=1");
    } else if (c.uncheckedWanted) {
        f.condition += QStringLiteral(" AND BANKOPERATION.Checked=0");
    }

    addText(f, "Title", c.title);
    addText(f, "Reference", c.reference);
    addText(f, "OperationType", c.type);
    addText(f, "Category", c.category);

    if (c.debitOn) {
        f.condition += QStringLiteral(" AND ");
        if (c.creditOn) {
            f.condition += QLatin1Char('(');
        }
        f.condition += QStringLiteral("(BANKOPERATION.Amount<0 AND abs(BANKOPERATION.Amount)>=? "
                                      "AND abs(BANKOPERATION.Amount)<=?)");
        f.binds << c.debitFrom << c.debitTo;
    }
    if (c.creditOn) {
        f.condition += c.debitOn ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        f.condition += QStringLiteral("(BANKOPERATION.Amount>0 AND BANKOPERATION.Amount>=? "
                                      "AND BANKOPERATION.Amount<=?)");
        f.binds << c.creditFrom << c.creditTo;
        if (c.debitOn) {
            f.condition += QLatin1Char(')');
        }
    }
    return f;
}

} // namespace

OperationFilter BuildOperationFilter(qint64 accountId, const OperationCriteria& criteria) {
    return buildFilter(QStringLiteral("BANKOPERATION.Id_Bank=?"), accountId, criteria);
}

OperationFilter BuildFolderOperationFilter(qint64 folderId, const OperationCriteria& criteria) {
    return buildFilter(QStringLiteral("BANKOPERATION.Id_File=?"), folderId, criteria);
}

bool filterIsActive(const OperationCriteria& c) {
    return c.dateOn || c.checkedDateOn || c.checkedWanted != c.uncheckedWanted || !c.title.isEmpty() ||
           !c.reference.isEmpty() || !c.type.isEmpty() || !c.category.isEmpty() || c.debitOn || c.creditOn;
}

void bindFilter(QSqlQuery& query, const QVariantList& binds, int firstIndex) {
    for (int i = 0; i < binds.size(); ++i) {
        query.bindValue(firstIndex + i, binds[i]);
    }
}
