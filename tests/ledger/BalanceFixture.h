// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ledger/Ledger.h"
#include "data/BankRows.h"
#include "support/Fixture.h"

#include <memory>
#include <utility>

// A folder with a ledger on it, and accounts and operations written straight into the rows.
struct BalanceFixture : Fixture {
    // The folder is created first because the row helpers use it as their default.
    BalanceFixture() {
        folder = addFolder(QStringLiteral("Dossier"));
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
    }

    qint64 account(const QString& title, double real = 0, double estimated = 0, qint64 inFolder = -1,
                   const QString& symbol = QStringLiteral("€")) {
        BankAccountRow r = bank().newBankAccount();
        // A negative inFolder selects the fixture's own folder.
        r.Id_File = inFolder < 0 ? folder : inFolder;
        r.CurrencySymbol = symbol;
        r.Title = title;
        r.RealBalance = real;
        r.EstimatedBalance = estimated;
        return BankRows(bank()).insertBankAccount(r);
    }

    // The session is pointed at the account before the ledger refreshes it.
    void makeCurrent(qint64 id) {
        session().setAccount(id);
        ledger->RefreshBankAccount(id);
    }

    // Writes the row without going through the ledger, so the account's stored balances do not
    // move. Tests use this to make the table and the balances disagree.
    qint64 operation(qint64 accountId, double amount, bool checked, qint64 inFolder = -1) {
        BankOperationRow o = bank().newBankOperation();
        o.Id_File = inFolder < 0 ? folder : inFolder;
        o.Id_Bank = accountId;
        o.Title = QStringLiteral("Op");
        o.Amount = amount;
        o.Checked = checked;
        return BankRows(bank()).insertBankOperation(o);
    }

    std::pair<double, double> stored(qint64 id) const {
        // The lookup result is dereferenced unchecked, so id must name an existing account. The
        // pair is real, then estimated.
        const BankAccountRow r = *bank().bankAccount(id);
        return {r.RealBalance, r.EstimatedBalance};
    }

    qint64 folder = -1;
    // Destroyed before the Fixture base, whose core it was built from.
    std::unique_ptr<Ledger> ledger;
};
