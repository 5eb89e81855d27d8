// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/Core.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

// A synthetic data root for the benchmarks: one folder, its accounts, a French two-level category tree
// of expenses and income, and operations spread over twenty years, brought in by the program's own
// import (one per account), as a user's are.
struct SyntheticFolder {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Core> core;
    qint64 folder = -1;
    std::vector<qint64> accounts;   // in creation order, one per entry of operationsPerAccount
    std::vector<qint64> categories; // every category and sub-category id
};

struct SyntheticShape {
    std::vector<int> operationsPerAccount{1000};
    int years = 20;
    int thisYear = 0; // how many of the first account's operations fall in the current year
    unsigned seed = 20240101;
    // The folder on this server database instead of a file of the data root.
    const ServerSettings* server = nullptr;
};

// Builds the folder (stored balances equal to the operations' sums) and makes it the current folder;
// no account is current.
std::unique_ptr<SyntheticFolder> makeSyntheticFolder(const SyntheticShape& shape);
