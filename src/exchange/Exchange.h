// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/AppError.h"
#include "data/Session.h"
#include "exchange/Values.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

class Database;
class TDataModule1;
class TDataModuleBank;
namespace Qif {
struct File;
}

// Import and export of an account's operations as delimited text and QIF.
namespace Exchange {

// The seven field labels in their standard order.
const QStringList& fieldLabels();

// A file that cannot be written or read, in French.
class ExchangeError : public AppError {
public:
    using AppError::AppError;
};

// Told as a long import or export goes; returning false cancels it, and nothing is written.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The user cancelled through the progress callback; the transaction has been rolled back.
class Cancelled : public Cancellation {};

// ---- import

// One operation read from a file, ready to be stored.
struct ImportRow {
    int line = 0; // 1-based line of the file it comes from
    QDate date;
    QString title, reference, type, category;
    double amount = 0;
    bool checked = false;
    // The title an earlier version gave the same line (a QIF payee without its memo), when it differs:
    // an operation imported then under it is still found as a duplicate.
    QString formerTitle;
};

// A line of the file that holds no readable operation; it is reported, never stored.
struct Unreadable {
    int line = 0;
    QString reason; // "date illisible « 31/02/2008 »"
};

// Something of a line left out while the line itself was read and stored (text after its date).
using Remark = Unreadable;

struct ImportPlan {
    std::vector<ImportRow> rows;
    std::vector<Unreadable> unreadable;
    std::vector<Remark> remarks;
    // Day and month could be read either way: the caller asks and plans again with the order chosen.
    bool dateOrderAmbiguous = false;
    QString error; // the file as a whole cannot be imported (too many columns...)
};

// The rows of a delimited text: lines[0] is the header, links are "label = column" lines, the date
// order Auto is found from the file; without a linked date, an operation is dated today.
ImportPlan planText(const QStringList& lines, const QStringList& links, const QString& separator,
                    Values::DateOrder order, const QDate& today);
// The rows of a QIF file (its lines). A category written "Cat:Sub" is a category and its
// sub-category, and what follows a "/" is a class, left out; this program's older files wrote
// "Cat/Sub", which is read so in a file that writes no ":" when it begins with this program's header
// or when "Cat/Sub" is among knownSubCategories (the folder's, see knownSubCategories()). A file with
// "C" lines keeps each record's state ("C*", "Cc", "CX" or "CR" checked, else not); in a file without
// any, every operation is checked. A memo follows the payee in the title: "Payee - memo".
ImportPlan planQif(const QStringList& lines, Values::DateOrder order, const QSet<QString>& knownSubCategories = {});
// The same from the file's records already read (Qif::read).
ImportPlan planQif(const Qif::File& file, Values::DateOrder order, const QSet<QString>& knownSubCategories = {});
// "Cat/Sub" for each sub-category of the session's folder, expenses and income.
QSet<QString> knownSubCategories(const TDataModuleBank& bank);

enum class Duplicates { Skip, Keep };

struct ImportResult {
    qint64 imported = 0;
    qint64 pointed = 0;    // operations typed in the account that lines confirmed, pointed instead
    qint64 duplicates = 0; // found in the account (skipped with Duplicates::Skip)
    qint64 unreadable = 0;
};

// The rows that match an operation already in the account by date, amount and title, each existing
// operation matching one row at most (two identical cheques in a file are two cheques).
std::vector<bool> duplicateRows(const Database& db, qint64 accountId, const std::vector<ImportRow>& rows);

// Stores the plan's rows into the account of the session's folder in one transaction: categories found
// or created, the remembered operation types, the account's stored balances moved by the sums. A
// failure (DbError) or a cancel (Cancelled) stores nothing. knownDuplicates, when given, is what
// duplicateRows() said of these rows just before (the caller asked the user about them), so the account
// is not read twice.
ImportResult applyImport(const TDataModule1& dm1, TDataModuleBank& bank, qint64 accountId, const ImportPlan& plan,
                         Duplicates duplicates, const Progress& progress = {},
                         const std::vector<bool>* knownDuplicates = nullptr);

// What the import of a whole file did, with the lines it could not read or left out.
struct FileImport {
    ImportResult result;
    std::vector<Unreadable> unreadable; // in line order
    std::vector<Remark> remarks;
    // The order of day and month could not be told from the file: nothing was stored, the caller asks
    // for it and imports again with it.
    bool dateOrderAmbiguous = false;
    QString earlier; // when the same file was imported before (StatementImport::earlierText), or empty
};

// A QIF file imported as planQif plans it, read twice and never held whole: the first reading finds
// what holds for every record (decimal mark, date order, categories' form, cleared states, the dates'
// span), the second plans the records by bounded batches and hands them to the statement import
// (StatementImport::StreamBooking: duplicates against the account's operations of that span read
// once, an operation typed in the account pointed, one transaction under an import record).
// Throws TextCodec::FileRefused, DbError, Cancelled; nothing is stored then.
FileImport importQifFile(const TDataModule1& dm1, TDataModuleBank& bank, qint64 accountId, const QString& path,
                         Values::DateOrder order, Duplicates duplicates, const QSet<QString>& knownSubCategories = {},
                         const Progress& progress = {});

// "Importation des opérations bancaires": the text import of the lines with their links and separator.
ImportResult ImportOperationsText(const TDataModule1& dm1, TDataModuleBank& bank, qint64 accountId, const QStringList& lines,
                                  const QStringList& links, const QString& separator,
                                  Values::DateOrder order = Values::DateOrder::DayMonth,
                                  Duplicates duplicates = Duplicates::Keep, const Progress& progress = {});

// "0 enregistrement importé", "1 enregistrement importé", "2 enregistrements importés": the singular
// for 0 and 1, as French counts.
QString counted(qint64 n, const char* one, const char* many);

// The one-line summary: "152 opérations importées, 3 doublons ignorés, 0 ligne illisible".
QString summary(const ImportResult& r, Duplicates duplicates);
// The unreadable lines, one "ligne N : reason" each.
QStringList describe(const std::vector<Unreadable>& unreadable);

// ---- export

struct ExportResult {
    qint64 count = 0;      // operations written
    qint64 unmappable = 0; // characters written as "?" (outside Windows-1252)
};

// Writes the account's operations that match the criteria with the labels chosen (labels that are not
// one of the seven are left out), in date order when "Date" is among them, else in entry order. No
// matching operation: nothing is written. Throws ExchangeError when the file cannot be written.
ExportResult ExportOperationsText(const Database& db, qint64 accountId, const OperationCriteria& criteria,
                                  const QStringList& labels, const QString& separator, const QString& path,
                                  const Progress& progress = {});
// The same operations as QIF records, in date order; with none the file holds its header alone. Each
// record says whether it is cleared ("CX", or a blank "C") and writes its category "Cat:Sub".
ExportResult ExportOperationsQif(const Database& db, qint64 accountId, const OperationCriteria& criteria,
                                 const QString& path, const Progress& progress = {});

// "Exportation terminée.{CR}12 enregistrements exportés." and the characters replaced, when any.
QString exportMessage(const ExportResult& r);

} // namespace Exchange
