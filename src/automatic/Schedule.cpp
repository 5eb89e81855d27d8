// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/Schedule.h"

#include "automatic/Automatic.h"
#include "categories/Categories.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/TextFold.h"
#include "ledger/Ledger.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Reads a folder's schedule entries to tell which raise the alarm and to word the notice, holds
// them as a sortable list, and books one into the ledger. Both alarm functions and the list's
// alarmed view rest on scheduleAlarmed, so they agree on what is due. load fills lines_ and
// sortLines orders it; sortBy reorders it without reading again. add, update and remove write to
// the database alone, so load has to run again before the list shows the change. execute uses the
// stored entry and touches no list.
QString yesNo(bool b) { return b ? QStringLiteral("Oui") : QStringLiteral("Non"); }

// The alarm test is left to the callers because it depends on each entry's own alarm days. The
// query sets no order.
std::vector<BankScheduleRow> notExecuted(const Database& db, qint64 folder) {
    std::vector<BankScheduleRow> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM BANKSCHEDULE WHERE Id_File=? AND Executed=FALSE"), {folder});
    while (q.next()) {
        rows.push_back(BankScheduleRow::fromRecord(q.record()));
    }
    return rows;
}

} // namespace

// There is no lower bound, so an overdue entry keeps its alarm until it is executed. With 3 alarm
// days on 10 March, entries of 1 and 13 March raise it and one of 14 March does not. An entry
// without a valid date never does.
bool scheduleAlarmed(const BankScheduleRow& entry, const QDate& today) {
    return !entry.Executed && entry.OperationDate.isValid() && entry.OperationDate <= today.addDays(entry.AlarmDays);
}

bool ScheduleAlarmDue(const Database& db, qint64 folder, const QDate& today) {
    if (folder < 0 || !db.isOpen()) {
        return false;
    }
    const std::vector<BankScheduleRow> rows = notExecuted(db, folder);
    return std::any_of(rows.begin(), rows.end(), [&](const BankScheduleRow& r) { return scheduleAlarmed(r, today); });
}

ScheduleNotice scheduleAlarmNotice(const TDataModuleBank& bank, qint64 folder, const QString& folderName,
                                   const QDate& today) {
    ScheduleNotice notice;
    if (folder < 0 || !bank.db().isOpen()) {
        return notice;
    }
    std::vector<BankScheduleRow> due = notExecuted(bank.db(), folder);
    due.erase(std::remove_if(due.begin(), due.end(), [&](const BankScheduleRow& r) { return !scheduleAlarmed(r, today); }),
              due.end());
    // The rows arrive in no set order, and only the first five are worded below, so the soonest
    // must come to the front here.
    std::stable_sort(due.begin(), due.end(),
                     [](const BankScheduleRow& a, const BankScheduleRow& b) { return a.OperationDate < b.OperationDate; });
    if (due.empty()) {
        return notice;
    }
    // The folder name is filled in last, so a "%1" inside it is not taken for a place to fill.
    notice.summary = due.size() == 1 ? QStringLiteral("Une échéance arrive (dossier %1)").arg(folderName)
                                     : QStringLiteral("%1 échéances arrivent (dossier %2)").arg(due.size()).arg(folderName);
    constexpr size_t shown = 5;
    for (size_t i = 0; i < due.size() && i < shown; ++i) {
        const BankScheduleRow& r = due[i];
        // Positive when the entry is still ahead, negative when it is late: on 10 March an entry
        // of 8 March gives -2, worded "en retard de 2 jours".
        const qint64 days = today.daysTo(r.OperationDate);
        const QString when = days == 0  ? QStringLiteral("aujourd'hui")
                             : days == 1 ? QStringLiteral("demain")
                             : days > 1  ? QStringLiteral("dans %1 jours").arg(days)
                             : days == -1 ? QStringLiteral("en retard d'un jour")
                                          : QStringLiteral("en retard de %1 jours").arg(-days);
        // An entry may have no account that can be found; the symbol is then worked out from an
        // empty text.
        const std::optional<BankAccountRow> account = bank.bankAccount(r.Id_Bank);
        const QString symbol = Format::accountSymbol(account ? account->CurrencySymbol : QString());
        // One arg call with all four texts fills the places in a single pass, so a "%2" typed in a
        // title stays as it is.
        notice.lines << QStringLiteral("%1 : %2 le %3 (%4)")
                            .arg(r.Title, Format::money(r.Amount, symbol), Format::date(r.OperationDate), when);
    }
    // Six entries give five lines and "et une autre"; seven give five lines and "et 2 autres".
    if (due.size() > shown) {
        const size_t more = due.size() - shown;
        notice.lines << (more == 1 ? QStringLiteral("et une autre") : QStringLiteral("et %1 autres").arg(more));
    }
    return notice;
}

QString ScheduleList::columnTitle(int column) {
    // The titles must stay in the order of the Column enum, which indexes them.
    static const char* titles[ColumnCount] = {"Date",      "Titre",     "Référence", "Type",   "Montant",
                                              "Insertion", "Effectuée", "Alarme",    "Banque", "Catégorie"};
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(titles[column]) : QString();
}

// sortLines also compares these texts for the columns it has no typed comparison for, so changing
// a text here can change the list's order.
QString ScheduleList::cellText(const ScheduleLine& line, int column, const QString& currencySymbol) {
    const BankScheduleRow& r = line.row;
    switch (column) {
    case Date: return Format::date(r.OperationDate);
    case Title: return r.Title;
    case Reference: return r.Reference;
    case Type: return r.OperationType;
    case Amount: return Format::money(r.Amount, currencySymbol);
    case Automatic: return yesNo(r.Automatic);
    case Executed: return yesNo(r.Executed);
    case Alarm: return QStringLiteral("%1 jour(s)").arg(r.AlarmDays);
    case Bank: return line.Bank;
    case Category: return line.Category;
    default: return {};
    }
}

ScheduleList::ScheduleList(TDataModuleBank& bank, qint64 folder, bool alarmedOnly)
    : bank_(bank), folder_(folder), alarmedOnly_(alarmedOnly) {}

void ScheduleList::load(const QDate& today) {
    lines_.clear();
    // Account titles are read once for the folder, which saves a query per entry. An entry whose
    // account is not among them shows an empty bank.
    QHash<qint64, QString> accounts;
    QSqlQuery a = bank_.db().exec(QStringLiteral("SELECT Id, Title FROM BANKACCOUNT WHERE Id_File=?"), {folder_});
    while (a.next()) {
        accounts.insert(a.value(0).toLongLong(), a.value(1).toString());
    }
    Categories categories(bank_);
    QSqlQuery q = bank_.db().exec(QStringLiteral("SELECT * FROM BANKSCHEDULE WHERE Id_File=? ORDER BY OperationDate, Id"),
                                {folder_});
    while (q.next()) {
        ScheduleLine l;
        l.row = BankScheduleRow::fromRecord(q.record());
        if (alarmedOnly_ && !scheduleAlarmed(l.row, today)) {
            continue;
        }
        l.Bank = accounts.value(l.row.Id_Bank);
        l.Category = categories.CategoryText(l.row.Id_Category, l.row.Id_SubCategory);
        lines_.push_back(std::move(l));
    }
    sortLines();
}

// Sorting and loading change the positions, so an entry is found again by its id. The result is -1
// when it is not in the list, as when the alarmed view leaves it out.
int ScheduleList::indexOf(qint64 id) const {
    for (int i = 0; i < size(); ++i) {
        if (lines_[i].row.Id == id) {
            return i;
        }
    }
    return -1;
}

void ScheduleList::sortBy(int column) {
    if (column < 0 || column >= ColumnCount) {
        return;
    }
    if (column == sortColumn_) {
        descending_ = !descending_;
    } else {
        sortColumn_ = column;
        descending_ = false;
    }
    sortLines();
}

void ScheduleList::sortLines() {
    const int c = sortColumn_;
    // -1, 0, 1 for one column; ties fall back to the date, then to the entry's creation order.
    auto compare = [&](const ScheduleLine& x, const ScheduleLine& y) -> int {
        const BankScheduleRow& a = x.row;
        const BankScheduleRow& b = y.row;
        auto cmp = [](auto u, auto v) { return u < v ? -1 : (v < u ? 1 : 0); };
        // Dates, amounts, flags and alarm days are compared as values, since their texts would
        // sort wrongly: "02/01/2027" comes before "15/12/2026" as text. The other columns follow
        // French text order.
        switch (c) {
        case Date: return cmp(a.OperationDate, b.OperationDate);
        case Amount: return cmp(a.Amount, b.Amount);
        case Automatic: return cmp(a.Automatic, b.Automatic);
        case Executed: return cmp(a.Executed, b.Executed);
        case Alarm: return cmp(a.AlarmDays, b.AlarmDays);
        default: return TextFold::frenchCompare(cellText(x, c, QString()), cellText(y, c, QString()));
        }
    };
    std::stable_sort(lines_.begin(), lines_.end(), [&](const ScheduleLine& x, const ScheduleLine& y) {
        int r = compare(x, y);
        // Only the column's own result is reversed. Entries equal in that column stay in rising
        // date and id order in both directions.
        if (descending_) {
            r = -r;
        }
        if (r != 0) {
            return r < 0;
        }
        if (x.row.OperationDate != y.row.OperationDate) {
            return x.row.OperationDate < y.row.OperationDate;
        }
        return x.row.Id < y.row.Id;
    });
}

BankScheduleRow ScheduleList::newRow(const QDate& today) const {
    BankScheduleRow r = bank_.newBankSchedule();
    r.Id_File = folder_;
    r.OperationDate = today;
    return r;
}

// An executed entry passes without an account, as nothing is left to insert. add and update do not
// call this check; the caller has to do it before saving.
QString ScheduleList::check(const BankScheduleRow& row) {
    if (row.Automatic && !row.Executed && row.Id_Bank < 0) {
        return QStringLiteral("Vous devez sélectionner un compte banque pour l'insertion automatique de l'opération.");
    }
    return {};
}

qint64 ScheduleList::add(BankScheduleRow row) {
    row.Id_File = folder_;
    return bank_.insertBankSchedule(row);
}

void ScheduleList::update(const BankScheduleRow& row) {
    BankScheduleRow r = row;
    // The list's folder replaces whatever the row carries, so saving cannot move an entry to
    // another folder.
    r.Id_File = folder_;
    Transaction tr(bank_.db());
    bank_.db().nameStep(QStringLiteral("modification de l'échéancier"));
    updateRow(bank_.db(), QStringLiteral("BANKSCHEDULE"), QStringLiteral("Id"), r.Id, r.values());
    tr.commit();
}

void ScheduleList::remove(qint64 id) {
    Transaction tr(bank_.db());
    bank_.db().nameStep(QStringLiteral("modification de l'échéancier"));
    // The folder condition keeps an id from another folder from being deleted.
    bank_.db().execute(QStringLiteral("DELETE FROM BANKSCHEDULE WHERE Id=? AND Id_File=?"), {id, folder_});
    tr.commit();
}

QString ScheduleList::execute(Ledger& ledger, qint64 id) {
    Database& db = ledger.db();
    // The entry is read again rather than taken from a list, which may be out of date: it could
    // have been executed or deleted since.
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM BANKSCHEDULE WHERE Id=?"), {id});
    if (!q.next()) {
        return QStringLiteral("Cette échéance n'existe plus.");
    }
    const BankScheduleRow entry = BankScheduleRow::fromRecord(q.record());
    if (entry.Executed) {
        return QStringLiteral("Cette échéance est déjà effectuée.");
    }
    // An operation on no account would leave the money in no ledger at all.
    if (entry.Id_Bank < 0 || db.scalar(QStringLiteral("SELECT Id FROM BANKACCOUNT WHERE Id=? AND Id_File=?"),
                                       {entry.Id_Bank, entry.Id_File}) < 0) {
        return QStringLiteral("Vous devez sélectionner un compte banque.");
    }
    if (!entry.OperationDate.isValid()) {
        return QStringLiteral("Cette échéance n'a pas de date.");
    }
    const BankOperationRow o = scheduleOperation(
        entry, Categories(ledger.bank()).CategoryText(entry.Id_Category, entry.Id_SubCategory));
    // The mark and the operation go together. The mark alone would lose the payment, and the
    // operation alone would let the entry be booked a second time.
    Transaction tr(db);
    db.execute(QStringLiteral("UPDATE BANKSCHEDULE SET Executed=TRUE WHERE Id=?"), {id});
    ledger.InsertBankOperation(o);
    tr.commit();
    return QString();
}
