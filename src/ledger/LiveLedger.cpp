// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// Another program's commits on the same server, as this program's model of the folder follows them:
// by id, like its own, reading each row named again from the server.

#include "ledger/Ledger.h"

#include "data/Database.h"
#include "data/Format.h"
#include "data/Session.h"
#include "ledger/Filter.h"

#include <algorithm>
#include <optional>

namespace {

// Past this many operations one reload costs less than reading each again by id.
constexpr qsizetype manyOperations = 200;

struct Flag {
    explicit Flag(bool& f) : flag(f), was(f) { flag = true; }
    ~Flag() { flag = was; }
    bool& flag;
    bool was;
};

} // namespace

void Ledger::operationFromElsewhere(qint64 operationId, bool added, bool& chartUnknown) {
    const qint64 account = linesAccount_;
    const int old = indexOfLine(operationId);
    std::optional<LedgerLine> before;
    if (old >= 0) {
        before = lines_[static_cast<size_t>(old)];
    }
    const std::optional<BankOperationRow> now = bank_.bankOperation(operationId);
    const bool here = now && now->Id_Bank == account && now->Id_File == session().folderId();
    // A filtered ledger does not hold every operation of the account: one changed or taken out that
    // was not a line may still have been in the chart.
    if (!before && !added && filterIsActive(session().ledgerFilter)) {
        chartUnknown = true;
    }
    if (!before && !here) {
        return;
    }
    placeOperation(operationId, !before);
    if (before) {
        tellEvolution(account, before->OperationDate, before->Amount, -1);
    }
    if (here) {
        tellEvolution(account, now->OperationDate, now->Amount, +1);
    }
}

void Ledger::toldFromElsewhere(const ChangeSet& changes) {
    if (!db().isOpen() || !session().hasFolder()) {
        return;
    }
    Flag telling(elsewhere_);
    const QSet<QString>& reload = changes.tablesToReload();
    const bool allAccounts = reload.contains(QStringLiteral("BANKACCOUNT"));
    const qint64 current = session().accountId();

    // The accounts: written elsewhere (a title, a picture, one added or deleted), the list is read
    // again; only moved balances are taken in place.
    QList<qint64> balances = changes.balancesChanged();
    if (allAccounts || !changes.accountsWritten().isEmpty()) {
        RefreshBankAccountList(current);
        const bool stillThere = std::any_of(accounts_.begin(), accounts_.end(),
                                            [current](const AccountLine& l) { return l.Id == current; });
        if (current >= 0 && !stillThere) {
            // The account shown was deleted elsewhere: the first of the list takes its place.
            RefreshBankAccount(accounts_.empty() ? -1 : accounts_.front().Id);
            RefreshBankAccountList(session().accountId());
            return;
        }
        if (current >= 0 && (allAccounts || changes.accountsWritten().contains(current))) {
            if (std::optional<BankAccountRow> a = bank_.bankAccount(current)) {
                currentAccount_ = std::move(a);
                currentSymbol_ = Format::accountSymbol(currentAccount_->CurrencySymbol);
                session().setBalances(currentAccount_->RealBalance, currentAccount_->EstimatedBalance);
                showBalances();
                Q_EMIT accountHeaderChanged();
            }
        }
        if (allAccounts) {
            balances.clear();
            for (const AccountLine& l : accounts_) {
                balances << l.Id;
            }
        }
    } else if (!balances.isEmpty()) {
        tellBalances(balances);
    }
    if (!balances.isEmpty()) {
        Q_EMIT balancesChanged(balances);
    }

    // The lines of the account shown.
    const bool allOperations = reload.contains(QStringLiteral("BANKOPERATION"));
    if (linesAccount_ >= 0 && (allOperations || changes.operationsTouched())) {
        const qsizetype n = changes.operationsAdded().size() + changes.operationsChanged().size() +
                            changes.operationsRemoved().size();
        if (allOperations || n > manyOperations) {
            fullReload(linesAccount_, -1, true);
        } else {
            bool chartUnknown = false;
            for (const qint64 id : changes.operationsRemoved()) {
                operationFromElsewhere(id, false, chartUnknown);
            }
            for (const qint64 id : changes.operationsChanged()) {
                operationFromElsewhere(id, false, chartUnknown);
            }
            for (const qint64 id : changes.operationsAdded()) {
                operationFromElsewhere(id, true, chartUnknown);
            }
            if (chartUnknown) {
                Q_EMIT evolutionChanged();
            }
        }
    }
    if (changes.operationsTouched() || allOperations) {
        Q_EMIT operationsChanged(changes);
    }
}
