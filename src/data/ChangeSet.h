// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QSet>

#include <map>
#include <utility>

// What one transaction changed, by id, as the writers recorded it: the operations added, changed and
// removed, the accounts whose stored balances moved, the accounts written, and whether categories
// changed. The database keeps one per open transaction level; a savepoint's set joins the outer one
// when it is released and is dropped when it is rolled back, and the outermost set is told once, after
// the commit.
class ChangeSet {
public:
    void operationAdded(qint64 id) { added_.insert(id); }
    void operationChanged(qint64 id) {
        if (!added_.contains(id)) {
            changed_.insert(id);
        }
    }
    // An operation added and removed in the same transaction was never there for anyone else.
    void operationRemoved(qint64 id) {
        if (!added_.remove(id)) {
            changed_.remove(id);
            removed_.insert(id);
        }
    }
    // The stored balances moved by these amounts.
    void balanceMoved(qint64 accountId, double realDelta, double estimatedDelta) {
        auto& d = deltas_[accountId];
        d.first += realDelta;
        d.second += estimatedDelta;
    }
    void accountWritten(qint64 accountId) { accounts_.insert(accountId); }
    void categoryWritten() { categories_ = true; }

    // Another program's commit, told through the server: its rows are read again from there, and the
    // accounts named moved by amounts this program does not know.
    void markRemote() { remote_ = true; }
    bool remote() const { return remote_; }
    void balanceMovedElsewhere(qint64 accountId) { elsewhere_.insert(accountId); }
    // Too much changed to name it by id (an import elsewhere, a connection back after a loss): whatever
    // this program holds of these tables is to be read again.
    void reloadTable(const QString& table) { reload_.insert(table); }
    const QSet<QString>& tablesToReload() const { return reload_; }

    // The inner level's changes, after the ones already here.
    void merge(const ChangeSet& inner);

    const QSet<qint64>& operationsAdded() const { return added_; }
    const QSet<qint64>& operationsChanged() const { return changed_; }
    const QSet<qint64>& operationsRemoved() const { return removed_; }
    // The accounts whose stored figures are not what they were: moves that cancel out are left out.
    QList<qint64> balancesChanged() const;
    const QSet<qint64>& accountsWritten() const { return accounts_; }
    bool categoriesChanged() const { return categories_; }
    bool operationsTouched() const { return !added_.isEmpty() || !changed_.isEmpty() || !removed_.isEmpty(); }
    bool empty() const;

private:
    QSet<qint64> added_, changed_, removed_;
    std::map<qint64, std::pair<double, double>> deltas_;
    QSet<qint64> accounts_;
    bool categories_ = false;
    bool remote_ = false;
    QSet<qint64> elsewhere_;
    QSet<QString> reload_;
};
