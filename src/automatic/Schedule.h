// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class Database;
class TDataModuleBank;
class Ledger;

// One row of the schedule as the list shows it: the stored entry and its two calculated texts.
struct ScheduleLine {
    BankScheduleRow row;
    QString Bank;     // the title of the entry's account
    QString Category; // the category text of its pair
};

// An entry raises the alarm while it is not executed and its date is no further than its alarm days
// from today.
bool scheduleAlarmed(const BankScheduleRow& entry, const QDate& today);
// True when the folder has at least one entry that raises the alarm.
bool ScheduleAlarmDue(const Database& db, qint64 folder, const QDate& today);

// What the desktop notification of a folder's alarm says: a summary naming the folder, then one line
// per entry that raises the alarm, the soonest first (five at most, then how many more). No lines when
// none does.
struct ScheduleNotice {
    QString summary;
    QStringList lines;
};
ScheduleNotice scheduleAlarmNotice(const TDataModuleBank& bank, qint64 folder, const QString& folderName,
                                   const QDate& today);

// The schedule of a folder (or only its alarmed entries), as TListBankSchedule shows and changes it.
class ScheduleList {
public:
    // The grid's columns, in order.
    enum Column { Date, Title, Reference, Type, Amount, Automatic, Executed, Alarm, Bank, Category, ColumnCount };
    static QString columnTitle(int column);
    // What a cell shows: dates dd/MM/yyyy, the amount with the currency, "Oui"/"Non", "3 jour(s)".
    static QString cellText(const ScheduleLine& line, int column, const QString& currencySymbol);

    ScheduleList(TDataModuleBank& bank, qint64 folder, bool alarmedOnly);

    bool alarmedOnly() const { return alarmedOnly_; }
    // Reads the entries with their calculated texts, in the current order.
    void load(const QDate& today);
    const std::vector<ScheduleLine>& lines() const { return lines_; }
    int size() const { return static_cast<int>(lines_.size()); }
    int indexOf(qint64 id) const;

    // The list's order: first by date; choosing the same column again reverses it.
    int sortColumn() const { return sortColumn_; }
    bool descending() const { return descending_; }
    void sortBy(int column);

    // A new entry with the defaults: today, inserted by itself, not executed, no alarm, no amount.
    BankScheduleRow newRow(const QDate& today) const;
    // What saving the entry refuses (the French text to show), empty when it may be saved: an entry to
    // insert by itself needs the account that receives it, or it would wait for ever, alarm lit.
    static QString check(const BankScheduleRow& row);
    qint64 add(BankScheduleRow row);
    void update(const BankScheduleRow& row);
    void remove(qint64 id);

    // Books the entry by hand and marks it executed, in one transaction. Refused (with the French text
    // to show) when it is executed already or its account is gone; empty on success.
    static QString execute(Ledger& ledger, qint64 id);

private:
    void sortLines();

    TDataModuleBank& bank_;
    qint64 folder_;
    bool alarmedOnly_;
    std::vector<ScheduleLine> lines_;
    int sortColumn_ = Date;
    bool descending_ = false;
};
