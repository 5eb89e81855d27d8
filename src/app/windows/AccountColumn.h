// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>

class AccountListView;
class BalancePanel;
class Ledger;
class MiniChart;
class QLabel;
class QPushButton;
struct WindowContext;

// The account column `Pan_BankAccount` ("COMPTE BANQUE"): the current account's picture, title, bank
// and number with the account picker `Btn_BankAccount_Title`, the balance panel, the account list,
// the account buttons and the mini chart. It redraws itself on the ledger's signals; choosing another
// account goes through the ledger.
class AccountColumn : public QFrame {
    Q_OBJECT
public:
    AccountColumn(WindowContext& ctx, Ledger& ledger, const QFont& bold, QWidget* parent = nullptr);

    AccountListView* accountList() const { return list_; }
    BalancePanel* balancePanel() const { return balances_; }
    MiniChart* miniChart() const { return chart_; }
    // Shows the current account's picture and texts.
    void showAccountHeader();
    // Width for a window of the given client width; a small window narrows the column, the picture
    // and the balance captions.
    void fit(int windowWidth);
    // The enabled states: a folder open, and the entry line open (which holds the account where it is).
    void setState(bool folder, bool entryOpen);

Q_SIGNALS:
    // A double-click or Return on the list.
    void modifyRequested();
    // A click on the mini chart or its caption.
    void chartClicked();

private:
    void chooseAccount(int row);

    WindowContext& ctx_;
    Ledger& ledger_;
    QLabel* Img_Bank;
    QLabel* Lab_BankAccount_Title;
    QLabel* Lab_BankAccount_Name;
    QLabel* Lab_BankAccount_Number;
    QPushButton* Btn_BankAccount_Title;
    BalancePanel* balances_;
    AccountListView* list_;
    MiniChart* chart_;
};
