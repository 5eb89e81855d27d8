#pragma once

#include "data/Rows.h"
#include "data/Values.h"

#include <QDate>
#include <QString>

#include <vector>

class Ledger;

// What one pass of BankAutomaticTasks booked.
struct AutomaticTasksResult {
    struct AccountCount {
        qint64 account = -1;
        QString title;
        int count = 0;
    };
    std::vector<AccountCount> accounts; // in the order of their first booking
    int standingOrders = 0;             // operations booked for standing orders
    int scheduleEntries = 0;            // schedule entries booked by themselves

    int booked() const { return standingOrders + scheduleEntries; }
    // The pass's answer to its callers: true when its last insertion succeeded, which is to say that it
    // inserted anything (an insertion either succeeds or rolls the whole pass back).
    bool inserted() const { return booked() > 0; }
};

// The operation type text and sign of a kind: "Prélèvement" takes money out, "Virement" brings it in.
QString automaticOperationType(AutomaticKind kind);
int automaticSign(AutomaticKind kind);

// The operation a standing order books for one occurrence (categoryText: the text of its pair).
BankOperationRow automaticOperation(const BankAutomaticRow& order, const QDate& occurrence,
                                    const QString& categoryText);
// The operation a schedule entry becomes, by itself or executed by hand: its stored signed amount.
BankOperationRow scheduleOperation(const BankScheduleRow& entry, const QString& categoryText);

// Books every due occurrence of the folder's standing orders that is not booked yet, then every due
// schedule entry that asks to be inserted by itself, through the ledger's insertion routine. The whole
// pass is one transaction: a failure books nothing and throws DbError, and the next pass books each
// due occurrence once.
AutomaticTasksResult BankAutomaticTasks(Ledger& ledger, qint64 folder, const QDate& today);

// "3 opérations automatiques passées sur Compte courant"; empty when nothing was booked.
QString bookedText(const AutomaticTasksResult& result);
