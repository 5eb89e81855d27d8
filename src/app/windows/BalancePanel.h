#pragma once

#include <QWidget>

class Ledger;
class QLabel;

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
