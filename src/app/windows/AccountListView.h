// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTableView>

class AccountListDelegate;
class AccountListModel;
struct WindowContext;
class Ledger;

// The account list `Grid_BankAccountList`: one drawn row per account of the folder, the current one a
// shade darker. A click or the arrow keys make another account current (accountChosen); a
// double-click or Return asks for the account's editor.
class AccountListView : public QTableView {
    Q_OBJECT
public:
    AccountListView(const WindowContext& ctx, Ledger& ledger, QWidget* parent = nullptr);

    AccountListModel* accountModel() const { return model_; }
    AccountListDelegate* accountDelegate() const { return delegate_; }

Q_SIGNALS:
    void accountChosen(int row);
    void modifyRequested();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void clicked(QMouseEvent* e, bool twice);
    int currentRow() const;

    const WindowContext& ctx_;
    Ledger& ledger_;
    AccountListModel* model_;
    AccountListDelegate* delegate_;
};
