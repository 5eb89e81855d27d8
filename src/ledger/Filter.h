// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Session.h"

#include <QString>
#include <QVariantList>

// A WHERE condition over BANKOPERATION with "?" placeholders and the values to bind to them, in order.
// Nothing typed by the user is ever part of the condition text.
struct OperationFilter {
    QString condition;
    QVariantList binds;
};

// The condition that selects the operations of one account matching a criteria record: the account
// first, then the date range, the checked-date range, the checked state, the four texts (equality, or a
// LIKE match where "%" is the only wildcard when the text holds one) and the two amount ranges (one
// parenthesised OR when both are on). Dates are bound as ISO text, the way they are stored.
OperationFilter BuildOperationFilter(qint64 accountId, const OperationCriteria& criteria);
// The same conditions over every account of a folder: the folder in the account's place.
OperationFilter BuildFolderOperationFilter(qint64 folderId, const OperationCriteria& criteria);

// Whether a criteria record hides anything the defaults would show: a date or amount range, a text, or
// one checked state only. The dates of a range that is off do not count.
bool filterIsActive(const OperationCriteria& criteria);

// Binds the values of a filter to a prepared Qt SQL statement, in order.
class QSqlQuery;
void bindFilter(QSqlQuery& query, const QVariantList& binds, int firstIndex = 0);

// One row found by the search, named as the search statement's columns.
struct SearchLine {
    qint64 IdOperation = -1;
    QString OperationTitle;
    QDate OperationDate;
    QString OperationType, OperationReference;
    double OperationAmount = 0;
    bool OperationChecked = false;
    QDate OperationCheckedDate;
    QString OperationCategory;
    double OperationTotal = 0;
};
