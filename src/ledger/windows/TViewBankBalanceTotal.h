// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ledger/Ledger.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

// Shows a real and an estimated balance with the amount still to check: the totals of the folder's
// accounts, or (with an account id) the balances recomputed for one account, which " &Affecter les
// soldes" stores after a confirmation. Accounts kept in several currencies show one figure per
// currency on each line, never a sum of amounts of different currencies.
class TViewBankBalanceTotal : public QDialog {
    Q_OBJECT
public:
    // assign: stores (real, estimated) for the account; called only after the user confirmed.
    using AssignHandler = std::function<void(qint64 accountId, double real, double estimated)>;

    // totals: one entry per currency, the first in a single-currency folder and for one account.
    TViewBankBalanceTotal(WindowContext& ctx, std::vector<CurrencyTotals> totals, qint64 accountId = -1,
                          const QString& title = QStringLiteral("  Totaux des soldes des comptes banques"),
                          QWidget* parent = nullptr);

    void setAssignHandler(AssignHandler h) { assign_ = std::move(h); }
    bool assigned() const { return assigned_; }

public Q_SLOTS:
    void Btn_AssignClick();

private:
    WindowContext& ctx_;
    qint64 accountId_;
    double real_ = 0, estimated_ = 0;
    AssignHandler assign_;
    bool assigned_ = false;
    QLabel* Lab_RealBalance = nullptr;
    QLabel* Lab_EstimatedBalance = nullptr;
    QLabel* Lab_NotChecked = nullptr;
    QLabel* Lab_Currencies = nullptr;
    QWidget* Pan_Assign = nullptr;
    QPushButton* Btn_Assign = nullptr;
    QPushButton* Btn_Close = nullptr;
};
