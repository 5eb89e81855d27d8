// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automatic/Automatic.h"
#include "ledger/Ledger.h"
#include "support/Fixture.h"

#include <QSqlQuery>

#include <memory>

// A folder with two accounts made through the ledger (each with its opening operation), a category
// Logement/Loyer, and a fixed "today".
struct AutomaticFixture : Fixture {
    // The members' default values, today included, are in place before this body runs, so the
    // clock can use today. The ledger has to be built before createAccount, which goes through it.
    AutomaticFixture() {
        clock->set(QDateTime(today, QTime(12, 0)));
        folder = addFolder(QStringLiteral("Dossier"));
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
        account = createAccount(QStringLiteral("Compte courant"));
        savings = createAccount(QStringLiteral("Livret A"));
        BankCategoryRow c = bank().newBankCategory();
        c.Title = QStringLiteral("Logement");
        c.CategoryType = CategoryType::Expense;
        category = bank().insertBankCategory(c);
        // The same row is inserted a second time with a new title, level and position, so Loyer
        // keeps the Expense type set for Logement.
        c.Title = QStringLiteral("Loyer");
        c.Level = 1;
        c.Pos = 1;
        subCategory = bank().insertBankCategory(c);
    }

    qint64 createAccount(const QString& title) {
        BankAccountRow r = bank().newBankAccount();
        r.Title = title;
        return ledger->createBankAccount(r, false);
    }

    // A default argument cannot name a member, so -2 stands for the main account, which leaves -1
    // free for an order without an account. The amount is stored with the sign given, whatever the
    // kind.
    qint64 addOrder(AutomaticKind kind, const QString& title, double amount, const QDate& begin, const QDate& end, int day,
                    int frequency = 1, qint64 onAccount = -2) {
        BankAutomaticRow a = bank().newBankAutomatic();
        a.Id_File = folder;
        a.OperationType = kind;
        a.Title = title;
        a.Reference = QStringLiteral("REF-") + title;
        a.Amount = amount;
        a.BeginDate = begin;
        a.EndDate = end;
        a.Day = day;
        a.Frequency = frequency;
        a.Id_Bank = onAccount == -2 ? account : onAccount;
        return bank().insertBankAutomatic(a);
    }

    // Uses the same -2 convention as addOrder. An entry has no kind to give it a direction, so the
    // sign of the amount does: negative takes money out.
    qint64 addEntry(const QString& title, double amount, const QDate& date, bool automatic = true,
                    int alarmDays = 0, qint64 onAccount = -2) {
        BankScheduleRow s = bank().newBankSchedule();
        s.Id_File = folder;
        s.Title = title;
        s.Reference = QStringLiteral("ECH");
        s.OperationType = QStringLiteral("Chèque");
        s.Amount = amount;
        s.OperationDate = date;
        s.Automatic = automatic;
        s.AlarmDays = alarmDays;
        s.Id_Bank = onAccount == -2 ? account : onAccount;
        return bank().insertBankSchedule(s);
    }

    // The day is a parameter, so a test can run passes on later days without moving the clock.
    AutomaticTasksResult pass(const QDate& on) { return BankAutomaticTasks(*ledger, folder, on); }

    // The -99 filter leaves out the opening operations of the accounts, so a new fixture counts 0.
    // The extra condition is appended without parentheses: an OR inside it would escape the
    // filter.
    qint64 operations(const QString& where = {}, const QVariantList& binds = {}) const {
        return count(QStringLiteral("BANKOPERATION"),
                     QStringLiteral("Id_Automatic<>-99") + (where.isEmpty() ? QString() : QStringLiteral(" AND ") + where),
                     binds);
    }
    // A column name cannot be bound as a parameter, so it is spliced into the text; pass literal
    // names.
    double stored(const char* column, qint64 acc) const {
        return db()
            .value(QStringLiteral("SELECT %1 FROM BANKACCOUNT WHERE Id=?").arg(QLatin1String(column)), {acc})
            .toDouble();
    }
    bool executed(qint64 entry) const {
        return db().value(QStringLiteral("SELECT Executed FROM BANKSCHEDULE WHERE Id=?"), {entry}).toBool();
    }

    qint64 folder = -1, account = -1, savings = -1, category = -1, subCategory = -1;
    // Held by pointer because it is built in the constructor body, once the folder has been added.
    std::unique_ptr<Ledger> ledger;
    const QDate today{2024, 5, 15};
};
