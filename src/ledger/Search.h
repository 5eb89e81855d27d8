// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ledger/Filter.h"

#include <vector>

class Database;

// One operation found by a search over every account of a folder, with the account it belongs to.
struct FolderSearchLine {
    SearchLine line;
    qint64 accountId = -1;
    QString accountTitle;
};

// The operations of one account that match the criteria, in date order; each one's total is its own
// amount.
std::vector<SearchLine> searchAccountOperations(const Database& db, qint64 accountId,
                                                const OperationCriteria& criteria);

// The operations of every account of the folder that match the criteria (the same conditions as the
// ledger's, the account aside), in date order, each with its account's id and title.
std::vector<FolderSearchLine> searchFolderOperations(const Database& db, qint64 folderId,
                                                     const OperationCriteria& criteria);
