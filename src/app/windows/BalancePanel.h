// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

#include <QString>

class Ledger;
class QLabel;

// The three texts of the balance labels: the real and the estimated balance and what is left to check
// (estimated minus real), each with the account's currency symbol.
struct BalanceTexts {
    QString real, estimated, notChecked;
};
BalanceTexts balanceTexts(double real, double estimated, const QString& symbol);
// The current account's texts from the ledger's figures; all three blank while it knows none.
BalanceTexts balanceTexts(const Ledger& ledger);

// The three balances of the current account, each under its caption: "SOLDE RÉEL"
// (`Lab_RealBalance`), "SOLDE PRÉVISIONNEL" (`Lab_EstimatedBalance`) and "À POINTER"
// (`Lab_NotChecked`). They follow the ledger's figures as soon as it shows new ones.
class BalancePanel : public QWidget {
    Q_OBJECT
public:
    BalancePanel(Ledger& ledger, const QFont& bold, QWidget* parent = nullptr);

    // Rewrites the three figures from the ledger.
    void showBalances();
    // A narrow column keeps the captions whole with a smaller font, never cut.
    void fit(bool wide);

private:
    Ledger& ledger_;
    QLabel* captions_[3] = {};
    QLabel* figures_[3] = {};
};
