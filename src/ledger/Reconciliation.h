// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Money.h"
#include "data/Rows.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class Ledger;

// One bank statement of an account (BANKSTATEMENT), with how many operations it holds.
struct BankStatement {
    enum State { InProgress = 0, Reconciled = 1, ToCheck = 2 };

    qint64 Id = -1;
    qint64 Id_File = -1;
    qint64 Id_Bank = -1;
    int Number = 0;
    QDate StatementDate;
    double OpeningBalance = 0;
    double ClosingBalance = 0;
    int State = InProgress;
    int count = 0; // operations reconciled with it (ticked, while under way)

    // "en cours", "rapproché", "à revoir"
    QString stateText() const;
    // "relevé n° 12 du 31/03/2026"
    QString name() const;
};

// The statements of an account, the latest first.
std::vector<BankStatement> statementsOf(const Ledger& ledger, qint64 accountId);
std::optional<BankStatement> statementById(const Ledger& ledger, qint64 statementId);
// The operations reconciled with a statement, in date order.
std::vector<BankOperationRow> operationsOfStatement(const Ledger& ledger, qint64 statementId);

// Reconciling one account with a paper or imported statement: the statement under way is in the
// database (the session survives a restart), ticking an operation points it and joins it to the
// statement, and the difference to the typed closing balance moves by the ticked amount, without
// reading the account again.
class Reconciliation {
public:
    Reconciliation(Ledger& ledger, qint64 accountId);

    // The statement under way on the account, if any.
    const std::optional<BankStatement>& current() const { return current_; }
    // What a new statement starts from: the number after the last one, today, the last reconciled
    // statement's closing balance (for the first one, the account's opening balance).
    BankStatement proposal() const;
    // Starts a statement (number, date, opening and closing balances of s). Throws DbError with a
    // French text on a date after today, or when one is under way already.
    void start(const BankStatement& s);
    // The closing balance typed again (a figure mistyped).
    void setClosingBalance(double closing);

    // The unreconciled operations of the account up to the statement's date (the ticked ones
    // included), in date order.
    std::vector<BankOperationRow> candidates() const;
    bool isTicked(qint64 operationId) const;
    // Ticks (points and joins) or unticks an operation of the candidates.
    void tick(qint64 operationId, bool on);

    double tickedSum() const { return ticked_.value(); }
    // Opening + ticked.
    double computedClosing() const;
    // Typed closing - computed closing.
    double difference() const;
    bool balanced() const { return current_ && isZeroMoney(difference()); }

    // Ends the statement at a difference of 0,00; with adjust, a difference left is first booked as
    // an operation "Ajustement de rapprochement" of the statement's date, ticked. Throws DbError when
    // the difference is not 0 and no adjustment is asked.
    void finish(bool adjust);
    // Gives up the statement under way: its ticks are undone (the operations stay pointed).
    void abandon();

private:
    Ledger& ledger_;
    qint64 account_;
    std::optional<BankStatement> current_;
    MoneySum ticked_;
    void load();
};
