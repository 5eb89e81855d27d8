// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"

#include <QByteArray>
#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

// One struct per table row; members bear the column names, and the table's declaration in Schema.cpp
// binds each column to its member. fromRecord() reads a row selected with "SELECT *" (missing columns
// keep their defaults), values() gives the column map for writing; both go through that declaration.

struct ProfileRow {
    qint64 ID = -1;
    QString FullName, LoginName, LoginPassword, Functions;
    bool Administrator = false;

    static ProfileRow fromRecord(const QSqlRecord& r);
    QVariantMap values() const;
};

struct BankAccountRow {
    qint64 Id = -1;
    qint64 Id_File = -1;
    QString Title, BankName, BankCode, BankCounterNumber, BankAccountNumber, BankRibKey, IBAN, BIC,
        HolderName, BankAddress, HolderAddress;
    QDate BeginDate, EndDate;
    int CBTermDay = 0;
    double RealBalance = 0, EstimatedBalance = 0;
    QString CheckNumber, Remark1, Remark2;
    QByteArray Img1, ImgMini1;
    QString Misc01, Misc02, Misc03, Misc04, Misc05, Misc06, Misc07, Misc08, Misc09, Misc10, Misc11, Misc12;
    QString Tag;
    int Pos = 0;
    QString CurrencySymbol = QStringLiteral("€"); // what the account's amounts are shown with
    double OverdraftLimit = 0; // how far below zero the balance may go, as a positive amount
    // A deferred-debit card: the current account it is settled on each month on its CBTermDay; -1 for
    // an account that is no such card.
    qint64 Id_SettlementBank = -1;

    static BankAccountRow fromRecord(const QSqlRecord& r);
    QVariantMap values() const;
};

struct BankOperationRow {
    qint64 Id = -1;
    qint64 Id_File = -1;
    qint64 Id_Bank = -1;
    QString Title;
    QDate OperationDate;
    QString OperationType, Reference;
    double Amount = 0;
    bool Checked = false;
    QDate CheckedDate;
    qint64 Id_Category = -1;
    qint64 Id_SubCategory = -1;
    QString Category;
    qint64 Id_Automatic = -1;
    QString Tag;
    // An imported operation: the bank's own reference of the line (OFX FITID, camt AcctSvcrRef...), the
    // first key its next import is matched on, and the import (BANKIMPORT) that booked it, -1 for none.
    QString BankReference;
    qint64 Id_Import = -1;
    // The bank statement it was reconciled with (BANKSTATEMENT), -1 for none.
    qint64 Id_Statement = -1;
    // One more at each change of the row: a program that read an older one writes nothing over it.
    int RowVersion = 0;

    static BankOperationRow fromRecord(const QSqlRecord& r);
    QVariantMap values() const;
};

struct BankCategoryRow {
    qint64 Id = -1;
    qint64 Id_File = -1;
    ::CategoryType CategoryType = ::CategoryType::Expense;
    QString Title;
    int Level = 0; // 0 category, 1 sub-category
    int Pos = 0;
    QByteArray Img;

    static BankCategoryRow fromRecord(const QSqlRecord& r);
    QVariantMap values() const;
};

struct BankAutomaticRow {
    qint64 Id = -1;
    qint64 Id_File = -1;
    AutomaticKind OperationType = AutomaticKind::Debit;
    QString Title;
    int Level = 0, Pos = 0;
    QByteArray Img;
    qint64 Id_Bank = -1, Id_Category = -1, Id_SubCategory = -1;
    double Amount = 0;
    QDate BeginDate, EndDate;
    int Frequency = 1, Day = 1;
    QString Reference, Remark1;

    static BankAutomaticRow fromRecord(const QSqlRecord& r);
    QVariantMap values() const;
};

struct BankBudgetRow {
    qint64 Id = -1;
    qint64 Id_File = -1;
    qint64 Id_Category = -1, Id_SubCategory = -1;
    int Year = 0;
    double Months[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // January .. December
    QString Tag;

    static const char* monthColumn(int month); // 1..12
    static BankBudgetRow fromRecord(const QSqlRecord& r);
    QVariantMap values() const;
};

struct BankScheduleRow {
    qint64 Id = -1;
    qint64 Id_File = -1;
    qint64 Id_Bank = -1, Id_Category = -1, Id_SubCategory = -1;
    QDate OperationDate;
    QString Title, Reference, OperationType;
    double Amount = 0;
    bool Automatic = true, Executed = false;
    int AlarmDays = 0;
    QDate NextDate, CheckedDate;
    QString Remark1;
    QString Misc01, Misc02, Misc03, Misc04, Misc05, Misc06, Misc07, Misc08, Misc09, Misc10, Misc11, Misc12;
    QString Tag;

    static BankScheduleRow fromRecord(const QSqlRecord& r);
    QVariantMap values() const;
};

struct BackupRow {
    qint64 Id = -1;
    QDate DateSav;
    QString TimeSav, Description, Path;

    static BackupRow fromRecord(const QSqlRecord& r);
    QVariantMap values() const;
};

class Database;

// Generic writers over the column maps above; texts are cut to their column size.
qint64 insertRow(const Database& db, const QString& table, const QVariantMap& values);
void updateRow(const Database& db, const QString& table, const QString& idColumn, qint64 id,
               const QVariantMap& values);
// The row whose Id and RowVersion are given, written and its version counted one more; the number of
// rows written (0 when the stored row has another version or is gone).
int updateVersionedRow(const Database& db, const QString& table, qint64 id, int version, QVariantMap values);
