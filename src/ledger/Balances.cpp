// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Ledger.h"

#include "data/Database.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/RawStatement.h"
#include "data/Session.h"

#include <QSqlQuery>

#include <algorithm>
#include <utility>

void Ledger::CalculBankBalance(qint64 accountId, bool checked, double delta) {
    moveBankBalances(accountId, checked ? delta : 0.0, delta);
}

void Ledger::moveBankBalances(qint64 accountId, double realDelta, double estimatedDelta) {
    // The account row is the one owner of the figures. They move by the delta inside the caller's
    // transaction, never from a figure held in memory: another writer, a restore or a rolled-back
    // command may have left memory behind the file. What memory shows follows once they are committed.
    Transaction tr(db());
    if (db().execute(QStringLiteral("UPDATE BANKACCOUNT SET RealBalance=RealBalance+?, "
                                    "EstimatedBalance=EstimatedBalance+? WHERE Id=?"),
                     {realDelta, estimatedDelta, accountId}) == 0) {
        tr.commit();
        return; // no such account: nothing written, nothing redrawn
    }
    db().record([=](ChangeSet& c) { c.balanceMoved(accountId, realDelta, estimatedDelta); });
    tr.commit();
}

void Ledger::SetBankBalance(qint64 accountId, double estimated, double real) {
    Transaction tr(db());
    db().nameStep(QStringLiteral("calcul des soldes"));
    // Recorded as the move from the stored figures, so figures given again as they were tell nothing.
    QSqlQuery q = db().exec(QStringLiteral("SELECT RealBalance, EstimatedBalance FROM BANKACCOUNT WHERE Id=?"),
                            {accountId});
    if (!q.next()) {
        tr.commit();
        return;
    }
    const double realDelta = real - q.value(0).toDouble(), estimatedDelta = estimated - q.value(1).toDouble();
    q.finish();
    db().execute(QStringLiteral("UPDATE BANKACCOUNT SET RealBalance=?, EstimatedBalance=? WHERE Id=?"),
                 {real, estimated, accountId});
    db().record([=](ChangeSet& c) { c.balanceMoved(accountId, realDelta, estimatedDelta); });
    tr.commit();
}

void Ledger::told(const ChangeSet& changes) {
    if (changes.remote()) {
        toldFromElsewhere(changes);
        return;
    }
    const QList<qint64> balances = changes.balancesChanged();
    if (!balances.isEmpty()) {
        tellBalances(balances);
        Q_EMIT balancesChanged(balances);
    }
    if (changes.operationsTouched()) {
        Q_EMIT operationsChanged(changes);
    }
}

void Ledger::tellBalances(const QList<qint64>& ids) {
    Session& s = session();
    bool listChanged = false, listMissesOne = false;
    for (const qint64 id : ids) {
        QSqlQuery q = db().exec(
            QStringLiteral("SELECT RealBalance, EstimatedBalance FROM BANKACCOUNT WHERE Id=?"), {id});
        if (!q.next()) {
            continue;
        }
        const double real = q.value(0).toDouble(), estimated = q.value(1).toDouble();
        if (currentAccount_ && currentAccount_->Id == id) {
            currentAccount_->RealBalance = real;
            currentAccount_->EstimatedBalance = estimated;
        }
        if (id == s.accountId()) {
            s.setBalances(real, estimated);
            showBalances();
        }
        // Only this account's figures changed: its line of the list takes them in place (an import
        // tells once for all its lines), and a list that does not hold the account yet is rebuilt.
        const auto line = std::find_if(accounts_.begin(), accounts_.end(),
                                       [id](const AccountLine& l) { return l.Id == id; });
        if (line == accounts_.end()) {
            listMissesOne = true;
        } else {
            line->RealBalance = real;
            line->EstimatedBalance = estimated;
            listChanged = true;
        }
    }
    if (listMissesOne) {
        RefreshBankAccountList(s.accountId());
    } else if (listChanged) {
        const auto selected = std::find_if(accounts_.begin(), accounts_.end(),
                                           [&s](const AccountLine& l) { return l.Id == s.accountId(); });
        selectedAccountRow_ = selected == accounts_.end() ? 0 : static_cast<int>(selected - accounts_.begin());
        Q_EMIT accountListChanged();
    }
}

std::pair<double, double> Ledger::recomputeBalances(qint64 accountId) const {
    // One pass over the account's rows for both sums, made in whole cents: SQL's sum of doubles drifts
    // over a large account. Rounding each row in SQL costs a fifth more than this loop on the raw statement.
    // The account's index is the one read; the folder is only checked.
    RawStatement st(db(), QByteArrayLiteral("SELECT Amount, Checked FROM BANKOPERATION "
                                      "WHERE Id_Bank=? AND +Id_File=?"));
    st.bindInt(1, accountId);
    st.bindInt(2, session().folderId());
    MoneySum real, estimated;
    while (st.step()) {
        const double amount = st.doubleAt(0);
        estimated += amount;
        if (st.intAt(1) != 0) {
            real += amount;
        }
    }
    return {real.value(), estimated.value()};
}

std::vector<CurrencyTotals> Ledger::folderTotals() const {
    std::vector<CurrencyTotals> totals;
    QSqlQuery q = db().exec(QStringLiteral("SELECT CurrencySymbol, RealBalance, EstimatedBalance "
                                           "FROM BANKACCOUNT WHERE Id_File=? ORDER BY Pos, Id"),
                            {session().folderId()});
    while (q.next()) {
        const QString symbol = Format::accountSymbol(q.value(0).toString());
        auto t = std::find_if(totals.begin(), totals.end(),
                              [&](const CurrencyTotals& c) { return c.symbol == symbol; });
        if (t == totals.end()) {
            totals.push_back({symbol, 0, 0});
            t = totals.end() - 1;
        }
        t->real += q.value(1).toDouble();
        t->estimated += q.value(2).toDouble();
    }
    if (totals.empty()) {
        totals.push_back({session().currencySymbol, 0, 0});
    }
    return totals;
}

void Ledger::showBalances() {
    balancesKnown_ = true;
    Q_EMIT balancesShown();
}

void Ledger::assignBalances(qint64 accountId, double real, double estimated) {
    Transaction tr(db());
    if (db().dialect() == SqlDialect::PostgreSQL) {
        // Bookings of other programs move this row: held first, their sums are all in or all after.
        db().exec(QStringLiteral("SELECT Id FROM BANKACCOUNT WHERE Id=? FOR UPDATE"), {accountId});
    }
    const auto [nowReal, nowEstimated] = recomputeBalances(accountId);
    // The same sums unless another program booked meanwhile; then its operations count.
    if (!sameMoney(nowReal, real) || !sameMoney(nowEstimated, estimated)) {
        real = nowReal;
        estimated = nowEstimated;
    }
    SetBankBalance(accountId, estimated, real);
    tr.commit();
}
