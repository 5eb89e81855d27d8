// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/StatementImport.h"

#include "categories/Categories.h"
#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/RawRows.h"
#include "data/Rows.h"
#include "data/Session.h"
#include "data/TextFold.h"
#include "exchange/StatementFormats.h"
#include "ledger/Ledger.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <unordered_map>

namespace StatementImport {

namespace {

using Statement::StatementError;

// Fuzzy matches look this far either side of a line's date; a bank reference is looked for a month
// either side, as a bank may date the same line again when it books it.
constexpr int fuzzyDays = 3;
constexpr int referenceDays = 31;

QString compact(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (!c.isSpace()) {
            out += c.toUpper();
        }
    }
    return out;
}

// A French IBAN holds the RIB: FR kk BBBBB GGGGG CCCCCCCCCCC KK.
struct Rib {
    QString bank, branch, number;
};
std::optional<Rib> ribOfIban(const QString& iban) {
    if (iban.size() == 27 && (iban.startsWith(QLatin1String("FR")) || iban.startsWith(QLatin1String("MC")))) {
        return Rib{iban.mid(4, 5), iban.mid(9, 5), iban.mid(14, 11)};
    }
    return std::nullopt;
}

// Whether the folder's account is the file's account.
bool sameAccount(const Statement::Account& file, const BankAccountRow& a) {
    const QString fileIban = compact(file.iban), iban = compact(a.IBAN);
    if (!fileIban.isEmpty() && !iban.isEmpty()) {
        return fileIban == iban;
    }
    Rib mine{compact(a.BankCode), compact(a.BankCounterNumber), compact(a.BankAccountNumber)};
    if (mine.number.isEmpty()) {
        if (const auto r = ribOfIban(iban)) {
            mine = *r;
        }
    }
    Rib theirs{compact(file.bankCode), compact(file.branchCode), compact(file.accountNumber)};
    if (theirs.number.isEmpty()) {
        if (const auto r = ribOfIban(fileIban)) {
            theirs = *r;
        }
    }
    if (theirs.number.isEmpty() || mine.number.isEmpty()) {
        return false;
    }
    // Some banks write the RIB key after the account number in ACCTID.
    const bool number = theirs.number == mine.number ||
                        (theirs.number.size() == mine.number.size() + 2 && theirs.number.startsWith(mine.number) &&
                         theirs.number.endsWith(compact(a.BankRibKey)) && !a.BankRibKey.isEmpty());
    if (!number) {
        return false;
    }
    if (theirs.bank.isEmpty() || mine.bank.isEmpty()) {
        return theirs.bank.isEmpty(); // the file names the number alone (a card, a bank without RIB)
    }
    return theirs.bank == mine.bank && (theirs.branch.isEmpty() || mine.branch.isEmpty() || theirs.branch == mine.branch);
}

// The letters of a label, accents, case, digits, blanks and punctuation aside: card numbers, dates
// and references a bank adds do not make two labels differ.
QString letters(const QString& s) {
    const QString folded = TextFold::fold(s);
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded) {
        if (c.isLetter()) {
            out += c;
        }
    }
    return out;
}

bool similar(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return a == b;
    }
    if (a == b) {
        return true;
    }
    const QString& shorter = a.size() < b.size() ? a : b;
    const QString& longer = a.size() < b.size() ? b : a;
    return shorter.size() >= 4 && longer.contains(shorter);
}

struct Existing {
    qint64 id;
    qint64 day; // julian day
    qint64 cents;
    QString letters;
    QString reference;
    bool checked, imported;
    bool taken = false;
};

void decide(const TDataModuleBank& bank, Target& t) {
    for (Decision& d : t.lines) {
        d.state = State::New;
        d.operationId = -1;
        d.ticked = true;
    }
    if (t.accountId < 0 || t.lines.empty()) {
        return;
    }
    QDate first = t.lines.front().line.date, last = first;
    for (const Decision& d : t.lines) {
        first = std::min(first, d.line.date);
        last = std::max(last, d.line.date);
    }
    std::vector<Existing> ops;
    {
        forEachRow(bank.db(),
                   QByteArrayLiteral("SELECT Id, OperationDate, Amount, Title, Checked, BankReference, Id_Import "
                                     "FROM BANKOPERATION WHERE Id_Bank=? AND OperationDate>=? AND OperationDate<=? "
                                     "AND Id_Automatic<>-99"),
                   {t.accountId, first.addDays(-referenceDays).toString(Qt::ISODate),
                    last.addDays(referenceDays).toString(Qt::ISODate)},
                   [&ops](const auto& row) {
                       const QDate d = row.dateAt(1);
                       if (!d.isValid()) {
                           return;
                       }
                       const QString reference = row.textAt(5);
                       ops.push_back({row.intAt(0), d.toJulianDay(), toCents(row.doubleAt(2)), letters(row.textAt(3)),
                                      reference, row.flagAt(4), row.intAt(6) >= 0 || !reference.isEmpty()});
                   });
    }
    if (ops.empty()) {
        return;
    }
    // First the bank's own reference: the same line imported before.
    std::unordered_map<QString, std::vector<size_t>> byReference;
    std::unordered_map<qint64, std::vector<size_t>> byCents;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (!ops[i].reference.isEmpty()) {
            byReference[ops[i].reference].push_back(i);
        }
        byCents[ops[i].cents].push_back(i);
    }
    for (Decision& d : t.lines) {
        if (d.line.bankReference.isEmpty()) {
            continue;
        }
        const auto it = byReference.find(d.line.bankReference);
        if (it == byReference.end()) {
            continue;
        }
        for (const size_t i : it->second) {
            if (!ops[i].taken) {
                ops[i].taken = true;
                d.state = State::Duplicate;
                d.operationId = ops[i].id;
                d.ticked = false;
                break;
            }
        }
    }
    // Then the same amount, a date within three days and a similar label, among the operations no line
    // has matched yet; the nearest date wins. Two lines that both carry a bank reference are different
    // lines when the references differ.
    for (Decision& d : t.lines) {
        if (d.state != State::New) {
            continue;
        }
        const auto it = byCents.find(toCents(d.line.amount));
        if (it == byCents.end()) {
            continue;
        }
        const qint64 day = d.line.date.toJulianDay();
        const QString label = letters(d.line.label), title = letters(titleOf(d.line));
        size_t best = ops.size();
        qint64 bestGap = fuzzyDays + 1;
        for (const size_t i : it->second) {
            const Existing& e = ops[i];
            const qint64 gap = std::abs(e.day - day);
            if (e.taken || gap >= bestGap) {
                continue;
            }
            if (!e.reference.isEmpty() && !d.line.bankReference.isEmpty()) {
                continue;
            }
            if (similar(e.letters, label) || similar(e.letters, title)) {
                best = i;
                bestGap = gap;
            }
        }
        if (best == ops.size()) {
            continue;
        }
        Existing& e = ops[best];
        e.taken = true;
        d.operationId = e.id;
        if (!e.imported && !e.checked) {
            d.state = State::Typed; // the bank's side of what the user typed: pointing it is the default
            d.ticked = true;
        } else {
            d.state = State::Duplicate;
            d.ticked = false;
        }
    }
}

QString fileHash(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The program's type for the OFX codes a user would recognise; the others tell nothing more than the
// sign does.
QString operationType(Statement::Format format, const QString& type) {
    if (format != Statement::Format::Ofx) {
        return type;
    }
    static const QHash<QString, QString> names = {
        {QStringLiteral("CHECK"), QStringLiteral("Chèque")},      {QStringLiteral("POS"), QStringLiteral("Carte")},
        {QStringLiteral("ATM"), QStringLiteral("Retrait")},       {QStringLiteral("XFER"), QStringLiteral("Virement")},
        {QStringLiteral("DIRECTDEP"), QStringLiteral("Virement")}, {QStringLiteral("DIRECTDEBIT"), QStringLiteral("Prélèvement")},
        {QStringLiteral("REPEATPMT"), QStringLiteral("Prélèvement")}, {QStringLiteral("DEP"), QStringLiteral("Remise")},
        {QStringLiteral("FEE"), QStringLiteral("Frais")},         {QStringLiteral("SRVCHG"), QStringLiteral("Frais")},
        {QStringLiteral("INT"), QStringLiteral("Intérêts")},      {QStringLiteral("CASH"), QStringLiteral("Espèces")},
    };
    return names.value(type);
}

qint64 createAccount(Ledger& ledger, const TDataModuleBank& bank, const Statement::Account& a, const QDate& firstDate) {
    BankAccountRow row = bank.newBankAccount();
    row.Title = !a.name.isEmpty() ? a.name : QStringLiteral("Compte %1").arg(describe(a));
    row.IBAN = a.iban;
    row.BankCode = a.bankCode;
    row.BankCounterNumber = a.branchCode;
    row.BankAccountNumber = a.accountNumber;
    BankOperationRow opening;
    opening.Id_Category = opening.Id_SubCategory = opening.Id_Automatic = OpeningBalanceMarker;
    opening.Checked = true;
    opening.Reference = opening.Title = QStringLiteral("SOLDE INITIAL");
    // The file's opening balance, when it states one, stands the day before its first line.
    const QDate day = a.opening.known && a.opening.date.isValid() ? a.opening.date
                      : firstDate.isValid()                      ? firstDate.addDays(-1)
                                                                 : bank.clock().today();
    opening.CheckedDate = opening.OperationDate = day;
    opening.Amount = a.opening.known ? a.opening.amount : 0;
    return ledger.addBankAccount(row, opening);
}

} // namespace

QString stateText(State state) {
    switch (state) {
    case State::New: return QStringLiteral("nouvelle");
    case State::Duplicate: return QStringLiteral("doublon probable");
    case State::Typed: return QStringLiteral("correspond à une opération saisie");
    }
    return {};
}

QString describe(const Statement::Account& a) {
    if (!a.iban.isEmpty()) {
        return a.iban;
    }
    const QString numbers = QStringList{a.bankCode, a.branchCode, a.accountNumber}.filter(QRegularExpression(QStringLiteral("\\S"))).join(QLatin1Char(' '));
    if (!numbers.isEmpty()) {
        return a.card ? QStringLiteral("carte %1").arg(numbers) : numbers;
    }
    return !a.name.isEmpty() ? a.name : QStringLiteral("sans numéro");
}

QString titleOf(const Statement::Line& line) {
    const QString memo = line.memo.trimmed();
    if (memo.isEmpty() || line.label.contains(memo, Qt::CaseInsensitive)) {
        return line.label;
    }
    if (line.label.isEmpty()) {
        return memo;
    }
    return line.label + QStringLiteral(" - ") + memo;
}

Plan prepare(const TDataModuleBank& bank, Statement::File file, const QString& fileName, const QByteArray& bytes) {
    Plan plan;
    plan.format = file.format;
    plan.fileName = QFileInfo(fileName).fileName();
    plan.fileHash = fileHash(bytes);
    plan.unreadable = std::move(file.unreadable);
    plan.warnings = std::move(file.warnings);
    const qint64 folder = bank.session().folderId();
    {
        QSqlQuery q = bank.db().exec(QStringLiteral("SELECT Id, ImportDate, FileName FROM BANKIMPORT WHERE Id_File=? AND "
                                                    "FileHash=? ORDER BY Id LIMIT 1"),
                                     {folder, plan.fileHash});
        if (q.next()) {
            plan.earlier = Earlier{q.value(0).toLongLong(),
                                   QDateTime::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                   q.value(2).toString()};
        }
    }
    const std::vector<BankAccountRow> accounts = bank.bankAccounts(folder);
    for (Statement::Account& a : file.accounts) {
        Target t;
        for (Statement::Line& l : a.lines) {
            t.lines.push_back({std::move(l)});
        }
        a.lines.clear();
        t.account = std::move(a);
        qint64 found = -1;
        int count = 0;
        for (const BankAccountRow& row : accounts) {
            if (sameAccount(t.account, row)) {
                found = row.Id;
                ++count;
            }
        }
        if (count == 1) {
            t.accountId = found;
            t.matched = true;
        }
        decide(bank, t);
        plan.targets.push_back(std::move(t));
    }
    return plan;
}

void retarget(const TDataModuleBank& bank, Plan& plan, size_t target, qint64 accountId, bool create) {
    Target& t = plan.targets.at(target);
    t.accountId = create ? -1 : accountId;
    t.create = create;
    decide(bank, t);
}

QString earlierText(const Plan& plan) {
    if (!plan.earlier) {
        return {};
    }
    return QStringLiteral("Ce fichier a déjà été importé le %1 à %2 (%3).")
        .arg(plan.earlier->when.date().toString(QStringLiteral("dd/MM/yyyy")),
             plan.earlier->when.time().toString(QStringLiteral("HH:mm")), plan.earlier->fileName);
}

double balanceAfter(const TDataModuleBank& bank, const Target& t) {
    MoneySum sum;
    if (t.accountId >= 0) {
        if (const auto row = bank.bankAccount(t.accountId)) {
            sum += row->EstimatedBalance;
        }
    } else if (t.create && t.account.opening.known) {
        sum += t.account.opening.amount;
    }
    for (const Decision& d : t.lines) {
        if (d.ticked && d.state != State::Typed) {
            sum += d.line.amount;
        }
    }
    return sum.value();
}

Result book(const TDataModule1* lists, TDataModuleBank& bank, const Plan& plan, const Exchange::Progress& progress) {
    for (const Target& t : plan.targets) {
        if (t.accountId < 0 && !t.create) {
            throw StatementError(QStringLiteral("Le compte %1 du fichier ne va vers aucun compte du dossier : choisissez-en "
                                                "un ou créez-le. Rien n'a été importé.")
                                     .arg(describe(t.account)));
        }
    }
    Result result;
    Database& db = bank.db();
    const qint64 folder = bank.session().folderId();
    qint64 total = 0;
    for (const Target& t : plan.targets) {
        total += static_cast<qint64>(t.lines.size());
    }
    Ledger ledger(bank, nullptr);
    Categories categories(bank);
    QHash<QString, std::pair<qint64, qint64>> categoryCache[2];
    QStringList types;
    Transaction tr(db);
    // The journal's step says which file, so that the history and "Annuler" name it.
    db.nameStep(QStringLiteral("import du relevé « %1 »").arg(plan.fileName));
    result.importId = insertRow(db, QStringLiteral("BANKIMPORT"),
                                {{QStringLiteral("Id_File"), folder},
                                 {QStringLiteral("ImportDate"), bank.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                                 {QStringLiteral("FileName"), plan.fileName},
                                 {QStringLiteral("Format"), Statement::formatName(plan.format)},
                                 {QStringLiteral("FileHash"), plan.fileHash},
                                 {QStringLiteral("LineCount"), total}});
    std::vector<std::pair<qint64, const Decision*>> toPoint;
    qint64 done = 0;
    {
        OperationBatch batch(ledger);
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Automatic = -1;
        o.Id_Import = result.importId;
        for (const Target& t : plan.targets) {
            AccountResult ar;
            ar.closing = t.account.closing;
            QDate first;
            for (const Decision& d : t.lines) {
                if (!first.isValid() || d.line.date < first) {
                    first = d.line.date;
                }
            }
            ar.accountId = t.accountId >= 0 ? t.accountId : createAccount(ledger, bank, t.account, first);
            o.Id_Bank = ar.accountId;
            for (const Decision& d : t.lines) {
                if (progress && (done % 512 == 0) && !progress(done, total)) {
                    throw Exchange::Cancelled();
                }
                ++done;
                if (!d.ticked) {
                    ++ar.skipped;
                    continue;
                }
                if (d.state == State::Typed && d.operationId >= 0) {
                    toPoint.emplace_back(ar.accountId, &d);
                    ++ar.pointed;
                    continue;
                }
                const Statement::Line& l = d.line;
                qint64 idCategory = -1, idSubCategory = -1;
                if (l.amount != 0 && !l.category.isEmpty()) {
                    const CategoryType type = l.amount < 0 ? CategoryType::Expense : CategoryType::Income;
                    auto& cache = categoryCache[type == CategoryType::Expense ? 0 : 1];
                    auto it = cache.find(l.category);
                    if (it == cache.end()) {
                        it = cache.insert(l.category, categories.FindOrCreateCategory(l.category, type));
                    }
                    idCategory = it->first;
                    idSubCategory = it->second;
                }
                o.Title = titleOf(l);
                o.OperationDate = l.date;
                o.OperationType = operationType(plan.format, l.type);
                o.Reference = l.chequeNumber;
                o.Amount = l.amount;
                o.Checked = l.checked;
                o.CheckedDate = l.checked ? l.date : QDate();
                o.Id_Category = idCategory;
                o.Id_SubCategory = idSubCategory;
                o.Category = idCategory >= 0 ? l.category : QString();
                o.BankReference = l.bankReference;
                batch.book(o);
                if (!o.OperationType.isEmpty() && !types.contains(o.OperationType)) {
                    types << o.OperationType;
                }
                ++ar.booked;
            }
            result.booked += ar.booked;
            result.pointed += ar.pointed;
            result.skipped += ar.skipped;
            result.accounts.push_back(ar);
        }
        batch.finish();
    }
    // The typed operations the bank's lines confirm are pointed, and keep the line's bank reference so
    // that the next import of the same line finds them first.
    for (const auto& [account, d] : toPoint) {
        std::optional<BankOperationRow> row = bank.bankOperation(d->operationId);
        if (!row || row->Id_Bank != account) {
            throw StatementError(QStringLiteral("L'opération à pointer (ligne %1 du fichier) n'est plus dans le compte. "
                                                "Rien n'a été importé.")
                                     .arg(d->line.sourceLine));
        }
        row->Checked = true;
        row->CheckedDate = bank.clock().today();
        if (row->BankReference.isEmpty()) {
            row->BankReference = d->line.bankReference;
        }
        ledger.amendOperation(*row);
    }
    if (lists && !types.isEmpty()) {
        QStringList remembered = lists->comboList(folder, QStringLiteral("BankOperationType"));
        const qsizetype before = remembered.size();
        for (const QString& t : types) {
            if (!remembered.contains(t, Qt::CaseSensitive)) {
                remembered << t;
            }
        }
        if (remembered.size() != before) {
            lists->setComboList(folder, QStringLiteral("BankOperationType"), remembered);
        }
    }
    db.execute(QStringLiteral("UPDATE BANKIMPORT SET BookedCount=?, PointedCount=?, DuplicateCount=? WHERE Id=?"),
               {result.booked, result.pointed, result.skipped, result.importId});
    if (progress && !progress(total, total)) {
        throw Exchange::Cancelled();
    }
    tr.commit();
    for (AccountResult& ar : result.accounts) {
        if (const auto row = bank.bankAccount(ar.accountId)) {
            ar.balanceAfter = row->EstimatedBalance;
        }
    }
    return result;
}

std::vector<ImportRecord> imports(const Database& db, qint64 folder) {
    std::vector<ImportRecord> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id, ImportDate, FileName, Format, FileHash, LineCount, BookedCount, "
                                         "PointedCount, DuplicateCount FROM BANKIMPORT WHERE Id_File=? ORDER BY Id DESC"),
                          {folder});
    while (q.next()) {
        ImportRecord r;
        r.id = q.value(0).toLongLong();
        r.when = QDateTime::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        r.fileName = q.value(2).toString();
        r.format = q.value(3).toString();
        r.fileHash = q.value(4).toString();
        r.lines = q.value(5).toLongLong();
        r.booked = q.value(6).toLongLong();
        r.pointed = q.value(7).toLongLong();
        r.duplicates = q.value(8).toLongLong();
        out.push_back(r);
    }
    return out;
}

std::vector<qint64> operationsOf(const Database& db, qint64 importId) {
    std::vector<qint64> ids;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Import=? ORDER BY Id"), {importId});
    while (q.next()) {
        ids.push_back(q.value(0).toLongLong());
    }
    return ids;
}

qint64 undoImport(TDataModuleBank& bank, qint64 folder, qint64 importId) {
    Database& db = bank.db();
    const QVariant name = db.value(QStringLiteral("SELECT FileName FROM BANKIMPORT WHERE Id=? AND Id_File=?"),
                                   {importId, folder});
    if (name.isNull()) {
        throw Statement::StatementError(QStringLiteral("Le dossier n'a pas d'import n° %1.").arg(importId));
    }
    Transaction tr(db);
    db.nameStep(QStringLiteral("annulation de l'import du relevé « %1 »").arg(name.toString()));
    Ledger ledger(bank, nullptr);
    qint64 removed = 0;
    for (const qint64 id : operationsOf(db, importId)) {
        if (ledger.removeOperation(id)) {
            ++removed;
        }
    }
    db.execute(QStringLiteral("DELETE FROM BANKIMPORT WHERE Id=?"), {importId});
    tr.commit();
    return removed;
}

} // namespace StatementImport
