// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Exchange.h"
#include "exchange/Statement.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QString>

#include <optional>
#include <vector>

class Database;
class TDataModule1;
class TDataModuleBank;

// What follows the reader of a bank statement file, the same for the window, the handed file and
// compte-cli: each account of the file finds its account of the folder, each line is told new, a
// probable duplicate or the bank's side of an operation the user typed, and the lines kept are booked
// in one transaction through the ledger's batch, under an import record.
namespace StatementImport {

enum class State { New, Duplicate, Typed };

// "nouvelle", "doublon probable", "correspond à une opération saisie".
QString stateText(State state);

// One line of the file and what the import does with it.
struct Decision {
    Statement::Line line;
    State state = State::New;
    qint64 operationId = -1; // the operation of the account it matches (Duplicate, Typed)
    bool ticked = true;      // New: booked; Typed: the operation is pointed; Duplicate: booked anyway
    // What the folder's assignment rules give a line the file leaves without them: a category (when the
    // file names none), a title (instead of the bank's wording), a type (when the file gives none).
    qint64 ruleCategory = -1, ruleSubCategory = -1;
    QString ruleCategoryText, ruleTitle, ruleType;
    QString rule; // "règle 3 (le libellé contient « edf »)": the rule that filed the line, empty for none
};

// The title, type and category text the line is booked with, the rules' included.
QString bookedTitle(const Decision& d);
QString bookedCategory(const Decision& d);
// The state as the preview shows it: "nouvelle, règle 3 (...)" for a line a rule filed.
QString stateText(const Decision& d);

// One account of the file with the folder's account it goes to.
struct Target {
    Statement::Account account; // its lines are in `lines`
    qint64 accountId = -1;      // the folder's account, -1 while none is chosen
    bool create = false;        // a new account is made for it at booking
    bool matched = false;       // found by its IBAN or bank numbers
    std::vector<Decision> lines;
};

// The earlier import of the same bytes into this folder.
struct Earlier {
    qint64 id = -1;
    QDateTime when;
    QString fileName;
};

struct Plan {
    Statement::Format format = Statement::Format::Text;
    QString fileName; // without its folder
    QString fileHash; // SHA-256 of the bytes, in hex
    std::vector<Target> targets;
    std::vector<Exchange::Unreadable> unreadable;
    QStringList warnings;
    std::optional<Earlier> earlier;
};

// How an account of the file is named to the user: its IBAN, its bank numbers or its name.
QString describe(const Statement::Account& account);

// The plan of a file read: targets found (IBAN, else bank code + branch + account number, else the
// account number alone when the file gives no bank code), duplicates decided for each one found.
Plan prepare(const TDataModuleBank& bank, Statement::File file, const QString& fileName, const QByteArray& bytes);

// Another account of the folder (or none, -1) for a target: its lines are decided again against it.
// create makes a new account at booking instead.
void retarget(const TDataModuleBank& bank, Plan& plan, size_t target, qint64 accountId, bool create = false);

// "Ce fichier a déjà été importé le 03/01/2027 à 09:15 (releve.ofx)."; empty when it never was.
QString earlierText(const Plan& plan);

// The title an operation gets from a line: its label, and its memo when it adds to it.
QString titleOf(const Statement::Line& line);

// The account's estimated balance once the ticked lines of the target are booked (0 for no account).
double balanceAfter(const TDataModuleBank& bank, const Target& target);

struct AccountResult {
    qint64 accountId = -1;
    qint64 booked = 0, pointed = 0, skipped = 0;
    Statement::Balance closing; // what the file says the account holds
    double balanceAfter = 0;    // the account's estimated balance after the import
};

struct Result {
    qint64 importId = -1;
    qint64 booked = 0, pointed = 0, skipped = 0;
    std::vector<AccountResult> accounts; // one for each target, in the plan's order
    QStringList unfiled; // the titles booked without a category, each once
};

// Books the plan in one transaction: the import record, the new accounts, the ticked new lines (with
// their bank reference and import), the ticked typed operations pointed. A target with no account
// throws StatementError before anything is written; a failure or a cancel stores nothing.
Result book(const TDataModule1* lists, TDataModuleBank& bank, const Plan& plan, const Exchange::Progress& progress = {});

// One import of the folder, as recorded.
struct ImportRecord {
    qint64 id = -1;
    QDateTime when;
    QString fileName, format, fileHash;
    qint64 lines = 0, booked = 0, pointed = 0, duplicates = 0;
};

// The folder's imports, the latest first.
std::vector<ImportRecord> imports(const Database& db, qint64 folder);
// The operations an import booked, by id.
std::vector<qint64> operationsOf(const Database& db, qint64 importId);

// An operation of an import changed since it (or a typed operation it pointed): its title, amount,
// date, category, check, reconciliation or account is no longer what the import left.
struct EditedOperation {
    qint64 id = -1;
    bool pointed = false; // a typed operation the import pointed, rather than one it booked
    qint64 accountId = -1;
    QDate date;
    QString title;
    double amount = 0;
    QStringList changes; // "titre", "montant", "date", "catégorie", "pointage", "rapprochement", "compte"
};

// The operations of the import that were edited since, in the order the import wrote them.
std::vector<EditedOperation> editedSince(const TDataModuleBank& bank, qint64 folder, qint64 importId);
// "31/12/2026  Boulangerie  -12,50 € (modifiée : titre, montant)", the line a user chooses on.
QString describe(const TDataModuleBank& bank, const EditedOperation& edited);

struct UndoneImport {
    qint64 removed = 0;   // operations it booked, deleted
    qint64 unpointed = 0; // typed operations it pointed, given back their state before it
    qint64 kept = 0;      // edited operations left as they are
    QSet<qint64> removedIds, changedIds; // what a window follows in memory
};

// Takes one import of the folder back, whatever came after it: the operations it booked leave the ledger
// through its verbs (balances, journal and change set with them), the typed operations it pointed are
// unpointed with the bank reference they had before, and its record goes, so the same file imported
// again is a new import, neither "déjà importé" nor duplicates. The edited operations named in keep
// (editedSince) stay as they are, no longer tied to the import. One transaction, one journal step.
// Throws StatementError for an import the folder does not have.
UndoneImport undoImport(TDataModuleBank& bank, qint64 folder, qint64 importId, const QSet<qint64>& keep = {});

} // namespace StatementImport
