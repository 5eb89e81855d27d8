// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Ledger.h"

#include "data/BankRows.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/OperationWriter.h"
#include "data/RawStatement.h"
#include "data/Session.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <utility>

void Ledger::guardReconciled(const BankOperationRow& stored, const BankOperationRow* edited) {
    if (stored.Id_Statement < 0) {
        return;
    }
    QSqlQuery q = db().exec(QStringLiteral("SELECT Number, StatementDate, State FROM BANKSTATEMENT WHERE Id=?"),
                            {stored.Id_Statement});
    // A statement under way is what ticks and unticks its operations.
    if (!q.next() || q.value(2).toInt() == 0) {
        return;
    }
    const int number = q.value(0).toInt();
    const QDate date = dateFrom(q.value(1));
    q.finish();
    if (edited && sameMoney(edited->Amount, stored.Amount) && edited->OperationDate == stored.OperationDate &&
        edited->Id_Bank == stored.Id_Bank && edited->Checked == stored.Checked &&
        edited->Id_Statement == stored.Id_Statement) {
        return; // its title, reference or category: the statement's figures stay true
    }
    const QString statement = QStringLiteral("relevé n° %1 du %2").arg(number).arg(date.toString(QStringLiteral("dd/MM/yyyy")));
    const QString doing = !edited ? QStringLiteral("la supprimer")
                          : (!edited->Checked && stored.Checked) ? QStringLiteral("la dépointer")
                                                                 : QStringLiteral("la modifier");
    if (!reconciledHook_) {
        throw DbError(QStringLiteral("Cette opération fait partie du %1 : elle ne peut pas être modifiée.").arg(statement));
    }
    if (!reconciledHook_(QStringLiteral("Cette opération fait partie du %1 : %2 fausse ce relevé. Continuer ?")
                             .arg(statement, doing))) {
        throw Cancellation();
    }
    // Its figures no longer hold: the statement is to be checked again.
    db().execute(QStringLiteral("UPDATE BANKSTATEMENT SET State=2 WHERE Id=?"), {stored.Id_Statement});
}

qint64 Ledger::InsertBankOperation(const BankOperationRow& row) {
    Transaction tr(db());
    db().nameStep(QStringLiteral("saisie de « %1 »").arg(row.Title));
    const qint64 id = BankRows(db()).insertBankOperation(row);
    CalculBankBalance(row.Id_Bank, row.Checked, row.Amount);
    tr.commit();
    return id;
}

bool Ledger::amendOperation(const BankOperationRow& row) {
    Transaction tr(db());
    // The stored row, read inside the transaction, is what leaves the balances: a copy held by a
    // window may be older.
    const std::optional<BankOperationRow> stored = bank_.bankOperation(row.Id);
    if (!stored) {
        return false;
    }
    if (stored->RowVersion != row.RowVersion) {
        throw ChangedElsewhere();
    }
    guardReconciled(*stored, &row);
    db().nameStep(QStringLiteral("modification de « %1 »").arg(row.Title));
    CalculBankBalance(stored->Id_Bank, stored->Checked, -stored->Amount);
    BankRows(db()).updateBankOperation(row);
    CalculBankBalance(row.Id_Bank, row.Checked, row.Amount);
    tr.commit();
    return true;
}

std::optional<BankOperationRow> Ledger::removeOperation(qint64 operationId, std::optional<int> version) {
    Transaction tr(db());
    std::optional<BankOperationRow> stored = bank_.bankOperation(operationId);
    if (version && (!stored || stored->RowVersion != *version)) {
        throw ChangedElsewhere();
    }
    if (stored) {
        guardReconciled(*stored, nullptr);
        db().nameStep(QStringLiteral("suppression de « %1 »").arg(stored->Title));
        CalculBankBalance(stored->Id_Bank, stored->Checked, -stored->Amount);
        // At the version read above: its amount is what left the balances.
        BankRows(db()).deleteBankOperationRow(operationId, stored->RowVersion);
    }
    tr.commit();
    return stored;
}

void Ledger::rereadOperation(qint64 operationId) {
    if (db().transactionDepth() > 0) {
        return; // the command's own transaction is being taken back: its caller reads after it
    }
    reloadStoredBalances();
    if (linesAccount_ < 0) {
        return;
    }
    // What the other program changed is not known here (its amount, its date, its account): the
    // account is read again whole, lines and chart, as rare as such a refusal is.
    const std::optional<BankOperationRow> now = bank_.bankOperation(operationId);
    RefreshOperationList(linesAccount_, now && now->Id_Bank == linesAccount_ ? operationId : -1, true);
}

QSet<qint64> Ledger::removeOperationsOfImport(qint64 importId) {
    Transaction tr(db());
    // The partial index holds the imported operations only; its condition is repeated word for word
    // so that SQLite reads through it.
    RawStatement read(db(), QByteArrayLiteral("SELECT Id, Id_Bank, Checked, Amount, Id_Statement FROM BANKOPERATION "
                                              "WHERE Id_Import=? AND Id_Import<>-1"));
    read.bindInt(1, importId);
    QSet<qint64> ids;
    std::vector<qint64> reconciled;
    std::vector<std::pair<qint64, std::pair<MoneySum, MoneySum>>> sums;
    while (read.step()) {
        const qint64 id = read.intAt(0), account = read.intAt(1);
        const double amount = read.doubleAt(3);
        ids.insert(id);
        if (!read.isNullAt(4) && read.intAt(4) >= 0) {
            reconciled.push_back(id);
        }
        auto it = sums.rbegin();
        while (it != sums.rend() && it->first != account) {
            ++it;
        }
        auto& s = it == sums.rend() ? sums.emplace_back(account, std::pair<MoneySum, MoneySum>{}).second : it->second;
        if (read.intAt(2) != 0) {
            s.first += amount;
        }
        s.second += amount;
    }
    for (const qint64 id : reconciled) {
        if (const std::optional<BankOperationRow> stored = bank_.bankOperation(id)) {
            guardReconciled(*stored, nullptr);
        }
    }
    RawStatement remove(db(), QByteArrayLiteral("DELETE FROM BANKOPERATION WHERE Id_Import=? AND Id_Import<>-1"));
    remove.bindInt(1, importId);
    remove.run();
    db().record([&ids](ChangeSet& c) {
        for (const qint64 id : ids) {
            c.operationRemoved(id);
        }
    });
    for (const auto& [account, s] : sums) {
        moveBankBalances(account, -s.first.value(), -s.second.value());
    }
    tr.commit();
    return ids;
}

OperationBatch::OperationBatch(Ledger& ledger)
    : ledger_(ledger), writer_(std::make_unique<OperationWriter>(ledger.db())) {}

OperationBatch::~OperationBatch() = default;

qint64 OperationBatch::book(const BankOperationRow& row) {
    const qint64 id = writer_->insert(row);
    // An import fills one account, or a few in turn: the last one is the one to look at first.
    auto it = sums_.rbegin();
    while (it != sums_.rend() && it->first != row.Id_Bank) {
        ++it;
    }
    std::pair<MoneySum, MoneySum>* sums = nullptr;
    if (it == sums_.rend()) {
        sums_.push_back({row.Id_Bank, {MoneySum(), MoneySum()}});
        sums = &sums_.back().second;
    } else {
        sums = &it->second;
    }
    if (row.Checked) {
        sums->first += row.Amount;
    }
    sums->second += row.Amount;
    return id;
}

void OperationBatch::finish() {
    // The rows a server has not had yet go first: the balances move by what the table holds.
    writer_->flush();
    for (const auto& [account, sums] : std::exchange(sums_, {})) {
        ledger_.moveBankBalances(account, sums.first.value(), sums.second.value());
    }
}

void Ledger::ToggleCheck(qint64 operationId, std::optional<int> version) {
    std::optional<BankOperationRow> found = bank_.bankOperation(operationId);
    if (version && (!found || found->RowVersion != *version)) {
        rereadOperation(operationId);
        throw ChangedElsewhere();
    }
    // The opening balance is always checked: its amount belongs to the real balance from the start.
    if (!found || found->Id_Automatic == OpeningBalanceMarker) {
        return;
    }
    BankOperationRow o = *found;
    o.Checked = !o.Checked;
    o.CheckedDate = o.Checked ? clock().today() : QDate();
    try {
        Transaction tr(db());
        db().nameStep((o.Checked ? QStringLiteral("pointage de « %1 »") : QStringLiteral("dépointage de « %1 »"))
                          .arg(o.Title));
        amendOperation(o);
        tr.commit();
    } catch (const ChangedElsewhere&) {
        rereadOperation(operationId); // once the transaction is taken back
        throw;
    }
    // Sorted on the check or its date, the line moves to its new place.
    const SortColumn sort = session().sortColumn;
    if (sort == SortColumn::Checked || sort == SortColumn::CheckedDate) {
        placeOperation(operationId, false, &*found);
    } else if (found->Id_Bank == linesAccount_) {
        RefreshOperationList(linesAccount_, operationId, false);
    }
}

void Ledger::DeleteOperation(qint64 operationId, std::optional<int> version) {
    const std::optional<BankOperationRow> found = bank_.bankOperation(operationId);
    if (version && (!found || found->RowVersion != *version)) {
        rereadOperation(operationId);
        throw ChangedElsewhere();
    }
    // Every account keeps its opening balance operation; it is edited, never deleted.
    if (!found || found->Id_Automatic == OpeningBalanceMarker) {
        return;
    }
    const BankOperationRow& o = *found;
    try {
        removeOperation(o.Id, o.RowVersion);
    } catch (const ChangedElsewhere&) {
        rereadOperation(operationId);
        throw;
    }

    tellEvolution(o.Id_Bank, o.OperationDate, o.Amount, -1);

    // The other lines are unchanged by a deletion, so the ledger drops the one line instead of reading
    // the whole account again: what it shows is what a full reload would show, at the cost of one line
    // whatever the size of the account.
    if (o.Id_Bank != linesAccount_) {
        return;
    }
    const int row = findLine(LedgerLine::of(o));
    if (row < 0) {
        return; // not shown by the ledger (filtered out): nothing on screen changes
    }
    lines_.erase(static_cast<size_t>(row));
    linesMoved();
    const bool last = row >= static_cast<int>(lines_.size());
    const qint64 next = last ? -1 : lines_[static_cast<size_t>(row)].Id;
    recent_ = {next, row};
    Q_EMIT lineRemoved(o.Id, o.Amount, next);
}

void Ledger::AddComboItem(const QString& column, const QString& value) {
    // The pickers always offer an empty item first; a blank line in the list would only repeat it.
    if (value.isEmpty() || !lists_ || !session().hasFolder()) {
        return;
    }
    const qint64 folder = session().folderId();
    Transaction tr(db());
    QStringList items = lists_->comboList(folder, column);
    if (!items.contains(value, Qt::CaseSensitive)) {
        items << value;
        lists_->setComboList(folder, column, items);
    }
    tr.commit();
}

void Ledger::reloadStoredBalances() {
    Session& s = session();
    if (s.hasAccount()) {
        if (const std::optional<BankAccountRow> a = bank_.bankAccount(s.accountId())) {
            if (currentAccount_ && currentAccount_->Id == a->Id) {
                currentAccount_->RealBalance = a->RealBalance;
                currentAccount_->EstimatedBalance = a->EstimatedBalance;
                currentAccount_->CheckNumber = a->CheckNumber;
            }
            s.setBalances(a->RealBalance, a->EstimatedBalance);
        }
    }
    showBalances();
    RefreshBankAccountList(s.accountId());
}
