// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ledger/Ledger.h"
#include "data/BankRows.h"
#include "support/Fixture.h"

#include <QStringList>

#include <memory>

// A folder with two accounts, A current, and helpers to book operations straight into the table.
struct LedgerFixture : Fixture {
    LedgerFixture() {
        folder = addFolder(QStringLiteral("Dossier"));
        accountA = addAccount(QStringLiteral("Compte A"));
        accountB = addAccount(QStringLiteral("Compte B"));
        session().setAccount(accountA);
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
    }

    qint64 addAccount(const QString& title) {
        BankAccountRow a = bank().newBankAccount();
        a.Id_File = folder;
        a.Title = title;
        return BankRows(bank()).insertBankAccount(a);
    }

    // date "yyyy-MM-dd"; checkedDate empty for none.
    qint64 addOperation(const QString& title, const QString& date, double amount, bool checked = false,
                        const QString& checkedDate = {}, const QString& type = {}, const QString& reference = {},
                        const QString& category = {}, qint64 account = -1) {
        BankOperationRow o = bank().newBankOperation();
        o.Id_File = folder;
        o.Id_Bank = account < 0 ? accountA : account;
        o.Title = title;
        o.OperationDate = QDate::fromString(date, Qt::ISODate);
        o.Amount = amount;
        o.Checked = checked;
        o.CheckedDate = QDate::fromString(checkedDate, Qt::ISODate);
        o.OperationType = type;
        o.Reference = reference;
        o.Category = category;
        return BankRows(bank()).insertBankOperation(o);
    }

    // The current account's lines read again, as the window asks for them.
    void reload(qint64 selectId = -1) { ledger->RefreshOperationList(session().accountId(), selectId, true); }
    // One operation's line read again in place.
    void refreshLine(qint64 operationId) { ledger->RefreshOperationList(session().accountId(), operationId, false); }

    QStringList titles() const {
        QStringList t;
        for (const LedgerLine& l : ledger->lines()) {
            t << l.Title;
        }
        return t;
    }

    qint64 folder = -1, accountA = -1, accountB = -1;
    std::unique_ptr<Ledger> ledger;
};
