// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

#include <QDate>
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
// (`Lab_NotChecked`). They follow the ledger's figures as soon as it shows new ones. Under them, in a
// smaller size, the forecast balance at the month's end (`Lab_ForecastBalance`, "Solde au 31/01 :
// 1234,56 €", red below zero) and, for a deferred-debit card, its "Encours" (`Lab_CardOutstanding`).
class BalancePanel : public QWidget {
    Q_OBJECT
public:
    BalancePanel(Ledger& ledger, const QFont& bold, QWidget* parent = nullptr);

    // Rewrites the three figures from the ledger.
    void showBalances();
    // A narrow column keeps the captions whole with a smaller font, never cut.
    void fit(bool wide);
    // The forecast line; blank when not known.
    void showForecast(const QDate& day, double balance, bool known);
    QLabel* forecastLabel() const { return forecast_; }

private:
    Ledger& ledger_;
    QLabel* captions_[3] = {};
    QLabel* figures_[3] = {};
    QLabel* forecast_ = nullptr;
    QLabel* outstanding_ = nullptr; // a deferred-debit card's "Encours"
};

// "Solde au 31/01 : 1234,56 €".
QString forecastText(const QDate& day, double balance, const QString& symbol);
