// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"
#include "ledger/Ledger.h"

#include <QDate>

#include <memory>

// Another program on the same database of the test server: a connection of its own with its session,
// data modules and ledger, whose verbs write as that program's window would.
struct ServerPeer {
    ServerPeer(const ServerSettings& server, const QString& name) : db(name), clock(QDateTime(QDate(2026, 3, 20), QTime(12, 0))) {
        db.openServer(server);
        dm1 = std::make_unique<TDataModule1>(db, session);
        bank = std::make_unique<TDataModuleBank>(db, session, clock);
        ledger = std::make_unique<Ledger>(*bank, dm1.get());
    }
    ~ServerPeer() {
        ledger.reset();
        bank.reset();
        dm1.reset();
        db.close();
    }

    void useFolder(qint64 folder) { session.setFolder(folder, QStringLiteral("Maison")); }
    qint64 addFolder() {
        ProfileRow p;
        p.LoginName = QStringLiteral("Maison");
        const qint64 id = dm1->insertProfile(p);
        useFolder(id);
        return id;
    }
    qint64 account(const QString& title, double opening) {
        BankAccountRow r = bank->newBankAccount();
        r.Id_File = session.folderId();
        r.Title = title;
        r.CurrencySymbol = QStringLiteral("€");
        return ledger->addBankAccount(r, operation(-1, QStringLiteral("Solde initial"), opening, QDate(2025, 12, 31)));
    }
    BankOperationRow operation(qint64 accountId, const QString& title, double amount, const QDate& date) const {
        BankOperationRow o = bank->newBankOperation();
        o.Id_File = session.folderId();
        o.Id_Bank = accountId;
        o.Title = title;
        o.Amount = amount;
        o.OperationDate = date;
        return o;
    }
    qint64 book(qint64 accountId, const QString& title, double amount, const QDate& date = QDate(2026, 3, 14)) {
        return ledger->InsertBankOperation(operation(accountId, title, amount, date));
    }

    Database db;
    Session session;
    FixedClock clock;
    std::unique_ptr<TDataModule1> dm1;
    std::unique_ptr<TDataModuleBank> bank;
    std::unique_ptr<Ledger> ledger;
};
