// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "legacyimport/LegacyFile.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

class TDataModule1;
class TDataModuleBank;

namespace legacy {

// What becomes of the occurrences of a scheduled operation that fell due while the other program was
// not opened: its standing order starts at the first occurrence after today (Skip), or it starts on the
// file's next date and the folder's first opening books every occurrence since (Book).
enum class LateOccurrences { Skip, Book };

// The occurrences on or before today of the scheduled operations that become standing orders.
struct LateCount {
    int orders = 0; // scheduled operations of the file with at least one
    int occurrences = 0;
    QDate since; // the first of them
};

struct ImportOptions {
    qint64 folder = -1;       // an existing folder, or -1 for a new one named newFolderName
    QString newFolderName;
    std::vector<int> accounts; // indexes into the file's accounts; empty brings them all
    LateOccurrences late = LateOccurrences::Skip;
};

struct ImportResult {
    qint64 folder = -1;
    QString folderName;
    bool newFolder = false;
    QString programName;
    int accounts = 0, operations = 0, transfers = 0, categories = 0, standingOrders = 0;
    LateCount late;
    LateOccurrences lateChoice = LateOccurrences::Skip;
    QDate today; // the day the late occurrences were counted on
    // Records of the file that were not brought: operations on an unknown account or void ones,
    // scheduled operations that make no standing order. Each is said in notes.
    int leftOut = 0;
    QStringList notes; // foreign currencies, what was not brought, repairs made while reading

    // One line for the command line and the top of the window's summary.
    QString summaryLine() const;
};

// The user stopped the import; nothing was written.
class ImportCancelled : public Cancellation {};

// Called now and then with (done, total); returning false stops the import.
using ImportProgress = std::function<bool(int done, int total)>;

// The late occurrences of the scheduled operations of the chosen accounts (indexes into the file's
// accounts; empty: all of them), counted on today as the import counts them.
LateCount lateOccurrences(const LegacyFile& file, const std::vector<int>& accounts, const QDate& today);
// "3 opérations planifiées ont 800 occurrences en retard depuis le 24/05/2004"; empty when none.
QString lateText(const LateCount& late);

// A folder that an earlier import made from a file of the same name, as its remarks record it.
struct FolderFromFile {
    qint64 id = -1;
    QString name;
};
std::vector<FolderFromFile> foldersMadeFrom(const TDataModule1& dm1, const LegacyFile& file);
// "Le dossier « famille » a déjà été fait à partir du fichier famille.xhb."
QString madeFromText(const LegacyFile& file, const std::vector<FolderFromFile>& folders);

// The name a new folder gets by default: the file's name without its extension, made unique among the
// folders of the database.
QString defaultFolderName(const TDataModule1& dm1, const QString& path);
// The id of the folder of that name, -1 when there is none.
qint64 folderNamed(const TDataModule1& dm1, const QString& name);

// Writes the chosen accounts of the file, with their operations, the file's categories and a new
// folder when asked, in one transaction: on any failure or a cancel nothing is written (DbError,
// LegacyError or ImportCancelled goes on to the caller). The stored balances of every account written
// equal the sums of its operations.
ImportResult importFile(const TDataModule1& dm1, TDataModuleBank& bank, const LegacyFile& file,
                        const ImportOptions& options, const ImportProgress& progress = {});

// "Loisirs" and "Sport - Tennis": the two levels a chain of the file's categories becomes here.
std::pair<QString, QString> categoryLevels(const LegacyFile& file, int index);

// The folder's currency is the program's own symbol; is the account's currency another one?
bool isForeignCurrency(const Currency& currency, const QString& programSymbol);

// The symbol an account of the file kept in that currency shows here: the file's own sign, else the
// one of its ISO code, else its name.
QString accountCurrencySymbol(const Currency& currency);

// An account's balance as the file shows it: "1234,50 €" in the program's currency, "80,00 USD" in
// another one.
QString balanceText(const LegacyFile& file, const AccountOverview& account, const QString& programSymbol);

// "Loyer (Compte courant) : -650,00, tous les 1 mois, prochaine le 01/02/2024"
QString describeScheduled(const LegacyFile& file, const Scheduled& s);

} // namespace legacy
