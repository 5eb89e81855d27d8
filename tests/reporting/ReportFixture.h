// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "categories/CategoryFixture.h"
#include "data/BankRows.h"
#include "categories/Budget.h"


// The expense tree of CategoryFixture, one account with a full bank identity and a second one, a year
// of operations with received cheques, two standing orders of each kind and a schedule.
struct ReportFixture : CategoryFixture {
    // Both stay -1 until the constructor's inserts return the real ids.
    qint64 account = -1, other = -1;

    ReportFixture() {
        // Set before any row is created. 15 June 2025 falls inside the 2025 validity period that
        // automatic() gives its orders.
        clock->set(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        BankAccountRow a = bank().newBankAccount();
        a.Id_File = folder;
        a.Title = QStringLiteral("Compte courant");
        a.BankName = QStringLiteral("Banque de Bretagne");
        a.BankAddress = QStringLiteral("2 place du Marché\n35000 Rennes");
        a.BankCode = QStringLiteral("30006");
        a.BankCounterNumber = QStringLiteral("00001");
        a.BankAccountNumber = QStringLiteral("12345678901");
        a.BankRibKey = QStringLiteral("89");
        a.IBAN = QStringLiteral("FR7630006000011234567890189");
        a.BIC = QStringLiteral("AGRIFRPP");
        a.HolderName = QStringLiteral("Marie Dupont");
        a.HolderAddress = QStringLiteral("12 rue des Lilas\n35000 Rennes");
        account = BankRows(bank()).insertBankAccount(a);
        // Only folder and title are filled in; the bank identity keeps whatever newBankAccount()
        // gave.
        BankAccountRow b = bank().newBankAccount();
        b.Id_File = folder;
        b.Title = QStringLiteral("Livret");
        other = BankRows(bank()).insertBankAccount(b);
    }

    // The sign of the amount gives the direction: ReportCurrencyTest books 200 and then -50, and
    // its statement shows a credit of 200,00, a debit of 50,00 and a running balance of 150,00.
    // Returns the id from the insert; -1 stands for no category or sub-category.
    qint64 op(qint64 acc, const QDate& d, const QString& title, double amount, const QString& type = {},
              const QString& ref = {}, bool checked = false, qint64 cat = -1, qint64 sub = -1) const {
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Bank = acc;
        o.OperationDate = d;
        o.Title = title;
        o.Amount = amount;
        o.OperationType = type;
        o.Reference = ref;
        o.Checked = checked;
        o.Id_Category = cat;
        o.Id_SubCategory = sub;
        return BankRows(bank()).insertBankOperation(o);
    }

    // The kind carries the direction, so a debit's amount is passed positive: 650 with
    // AutomaticKind::Debit reads 650,00 € in the report. The order is tied to the first account,
    // so a test that needs one on the other account builds its own row.
    void automatic(AutomaticKind kind, const QString& title, double amount, int day) const {
        BankAutomaticRow r;
        r.Id_File = folder;
        r.OperationType = kind;
        r.Title = title;
        r.Id_Bank = account;
        r.Id_Category = maison;
        r.Id_SubCategory = eau;
        r.Amount = amount;
        r.Day = day;
        r.Frequency = 1;
        r.BeginDate = QDate(2025, 1, 1);
        r.EndDate = QDate(2025, 12, 31);
        bank().insertBankAutomatic(r);
    }

    // The entry is tied to the first account and to a category without a sub-category; the caller
    // varies the date, title, amount and executed flag.
    void scheduled(const QDate& d, const QString& title, double amount, bool executed) const {
        BankScheduleRow r;
        r.Id_File = folder;
        r.Id_Bank = account;
        r.Id_Category = loisirs;
        r.OperationDate = d;
        r.Title = title;
        r.OperationType = QStringLiteral("Virement");
        r.Amount = amount;
        r.Executed = executed;
        r.AlarmDays = 3;
        bank().insertBankSchedule(r);
    }

    // Months count from 1, so March is month 3 and lands in m[2]. The braces zero the remaining
    // months, and the buffer is new on each call, so it holds nothing from an earlier plan().
    void plan(qint64 cat, qint64 sub, int year, int month, double v) const {
        BudgetMonths m{};
        m[month - 1] = v;
        BudgetBuffer buf;
        buf.set(year, m);
        Budget(*core->bank).save(cat, sub, buf);
    }
};
