// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"
#include "data/Values.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

class Database;
class Ledger;

// Occurrences a pass leaves alone: standing order id -> the dates the user put off.
using HeldOccurrences = QHash<qint64, QSet<QDate>>;

// One standing order's occurrences that a pass would book.
struct DueStandingOrder {
    BankAutomaticRow order;
    QString accountTitle;
    std::vector<QDate> dates; // not booked yet, oldest first
};

// What a pass would book for the folder's standing orders, read without writing anything.
struct AutomaticPlan {
    std::vector<DueStandingOrder> orders; // in the pass's order, only those with something to book

    // Past either bound a catch-up is asked about before it is booked: an occurrence more than a year
    // old, or more than this many operations in all.
    static constexpr int quietCatchUp = 24;

    int occurrences() const;
    bool empty() const { return orders.empty(); }
    // A long absence: the user says first whether all of it is to be booked now.
    bool needsConsent(const QDate& today) const;
    // The occurrences of the orders not taken (taken[i] for orders[i]), to be put off.
    HeldOccurrences heldExcept(const std::vector<bool>& taken) const;
};

// What one pass of BankAutomaticTasks booked.
struct AutomaticTasksResult {
    struct AccountCount {
        qint64 account = -1;
        QString title;
        int count = 0;
    };
    struct OrderCount {
        qint64 order = -1;
        QString title;
        QString accountTitle;
        int count = 0;
    };
    std::vector<AccountCount> accounts; // in the order of their first booking
    std::vector<OrderCount> orders;     // each standing order that booked, in the pass's order
    int standingOrders = 0;             // operations booked for standing orders
    int scheduleEntries = 0;            // schedule entries booked by themselves
    // Entries due whose operation the ledger already had (typed by hand): marked executed, not booked.
    int scheduleFoundBooked = 0;
    // Deferred-debit card settlements booked, each one debit on the current account and one credit on
    // the card.
    int cardSettlements = 0;

    int booked() const { return standingOrders + scheduleEntries + 2 * cardSettlements; }
    // The pass's answer to its callers: true when its last insertion succeeded, which is to say that it
    // inserted anything (an insertion either succeeds or rolls the whole pass back).
    bool inserted() const { return booked() > 0; }
};

// The operation type text and sign of a kind: "Prélèvement" takes money out, "Virement" brings it in.
QString automaticOperationType(AutomaticKind kind);
int automaticSign(AutomaticKind kind);

// The folder's standing orders as the pass reads them, in its order: only the rows whose dates and
// numbers read as such, each with its kind made a debit or a transfer.
std::vector<BankAutomaticRow> readStandingOrders(const Database& db, qint64 folder);

// The operation a standing order books for one occurrence (categoryText: the text of its pair).
BankOperationRow automaticOperation(const BankAutomaticRow& order, const QDate& occurrence,
                                    const QString& categoryText);
// The operation a schedule entry becomes, by itself or executed by hand: its stored signed amount.
BankOperationRow scheduleOperation(const BankScheduleRow& entry, const QString& categoryText);

// The folder's standing orders' occurrences that are due and not booked yet, less the held ones. An
// occurrence is booked when the order has an operation on its account in the occurrence's month: a
// changed day of the month moves the next bookings, not the ones made.
AutomaticPlan planStandingOrders(const Database& db, qint64 folder, const QDate& today,
                                 const HeldOccurrences& held = {});

// Books every due occurrence of the folder's standing orders that is not booked yet (but the held
// ones), then the deferred-debit cards' settlements whose term date has come, then every due schedule entry that asks to be inserted by itself, through the ledger's
// insertion routine; an entry the ledger already holds is marked executed instead. The whole pass is
// one transaction: a failure books nothing and throws DbError, and the next pass books each due
// occurrence once.
AutomaticTasksResult BankAutomaticTasks(Ledger& ledger, qint64 folder, const QDate& today,
                                        const HeldOccurrences& held = {});

// "3 opérations automatiques passées sur Compte courant"; empty when nothing was booked.
QString bookedText(const AutomaticTasksResult& result);

// The question before a long catch-up: "Passer les 34 opérations en retard ?", each order with its
// count, and what "Non" does.
QString catchUpQuestion(const AutomaticPlan& plan);
// One order of the plan as the question and the list of "Choisir" show it: "Loyer (Compte courant) :
// 12 opérations depuis le 05/01/2023".
QString catchUpLine(const DueStandingOrder& due);
