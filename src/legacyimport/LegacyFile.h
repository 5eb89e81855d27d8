// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/AppError.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// What a file of another finance program holds, once read and checked, in the terms this program
// imports: the readers of each format fill it, the import maps it onto folders, accounts, categories
// and operations. Every cross reference is an index into the vectors below (-1 for none), so that the
// import never sees the other program's own keys.
namespace legacy {

enum class FileFormat { HomeBank, Grisbi };

// A file refused: not one of the formats read here, damaged, or holding something that cannot be
// imported. The text is French and says what was expected.
class LegacyError : public AppError {
public:
    using AppError::AppError;
};

struct Currency {
    QString iso, name, symbol;
};

struct Account {
    QString name;
    QString bankName, bankCode, branchCode, number, ribKey, iban, bic, bankAddress;
    QString holder, holderAddress, notes;
    double initial = 0;
    int currency = -1; // index into LegacyFile::currencies
    bool closed = false;
    QString kind; // the other program's kind of account, in French ("Banque", "Espèces", ...)
};

struct Category {
    QString name;
    int parent = -1;     // index of the parent category; chains may be deeper than two levels
    bool income = false; // else expense
};

// One operation as this program books it: a split line of the other program is already one of these.
struct Operation {
    int account = -1;
    QDate date;
    double amount = 0;
    QString payee, memo, number;
    QString type;      // payment mode in this program's French words, empty when none
    int category = -1; // index into categories
    bool checked = false;
    QDate checkedDate; // when known
    int transferAccount = -1; // the other side of a transfer between two accounts of the file
};

// A scheduled (recurring) operation of the other program.
struct Scheduled {
    int account = -1;
    int transferAccount = -1;
    QString payee, memo, type;
    double amount = 0;
    int category = -1;
    QDate next;
    int every = 1;           // count of units
    QString unit;            // "jour", "semaine", "mois", "an"
    QDate limit;             // last date, when the file gives one
    int remaining = -1;      // occurrences left, when the file counts them
    bool weekdayOfMonth = false; // on a weekday of the month ("the second Tuesday"), not on a date
};

struct LegacyFile {
    FileFormat format = FileFormat::HomeBank;
    QString path;
    QString programName; // "HomeBank" or "Grisbi"
    QString version;     // the file's own version text
    QString title;       // the file's own title or owner, may be empty
    std::vector<Currency> currencies;
    int baseCurrency = -1;
    std::vector<Account> accounts;
    std::vector<Category> categories;
    QStringList payees;
    std::vector<Operation> operations;
    std::vector<Scheduled> scheduled;
    int voidSkipped = 0;  // operations marked void in the other program, which count in no balance
    int unknownAccount = 0; // operations on an account the file does not have, said in warnings
    QStringList warnings; // what was read with a repair, in French

    // "Maison - Electricité - Abonnement" for a chain of categories.
    QStringList categoryPath(int index) const;
};

// What the file holds, per account, for the window's and the command line's preview.
struct AccountOverview {
    int index = -1;
    int operations = 0;
    QDate first, last;
    double balance = 0; // opening balance plus every operation
};
std::vector<AccountOverview> overview(const LegacyFile& file);

// Reads and checks a HomeBank (.xhb) or Grisbi (.gsb) file; the format is told by the content.
// Throws LegacyError.
LegacyFile readLegacyFile(const QString& path);

} // namespace legacy
