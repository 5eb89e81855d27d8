// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Ledger.h"

#include "data/Database.h"
#include "data/Session.h"

Ledger::Ledger(TDataModuleBank& bank, TDataModule1* lists, QObject* parent)
    : QObject(parent), bank_(bank), lists_(lists) {
    db().addChangeListener(this, [this](const ChangeSet& changes) { told(changes); });
}

Ledger::~Ledger() {
    db().removeChangeListener(this);
}

void Ledger::clear() {
    accounts_.clear();
    selectedAccountRow_ = -1;
    currentAccount_.reset();
    lines_.release();
    linesMoved();
    linesAccount_ = -1;
    recent_ = {-1, -1};
    // No account, no figures: the labels go blank rather than keep the last account's.
    session().setBalances(0, 0);
    balancesKnown_ = false;
    Q_EMIT accountListChanged();
    Q_EMIT accountHeaderChanged();
    Q_EMIT ledgerReset(-1);
    Q_EMIT balancesShown();
}
