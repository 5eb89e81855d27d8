// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automatic/StandingOrders.h"
#include "automatic/windows/EntryFields.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class StandingOrderListWidget;

// The editor of one kind of standing orders (automatic debits or transfers) of the current folder.
// Browsing: the list and its buttons, the panel showing the selected order; entry: the panel Pan_Enter
// with the order being added or changed. " &Fermer" writes the list order into the rows and closes
// with OK; the title-bar close leaves the stored order as it was.
class TEnterBankAutomatic : public QDialog {
    Q_OBJECT
public:
    TEnterBankAutomatic(WindowContext& ctx, QWidget* parent, AutomaticKind kind);

    StandingOrders& orders() { return orders_; }
    // True while an order is being added or changed.
    bool entering() const { return editing_ != NotEditing; }
    QMenu* popupMenu() const { return Popup_Automatic; }

    void Btn_Tree_AddClick();
    void Btn_Tree_EditClick();
    void Btn_Tree_DeleteClick();
    void Popup_Automatic_SortClick();
    void Btn_OkClick();
    void Btn_CancelClick();
    void Btn_CloseClick();
    void Btn_BankClick();
    void Btn_CategoryClick();
    void Btn_Delete_CategoryClick();
    void Btn_BeginDateClick();
    void Btn_EndDateClick();
    // Shows an account of the folder in Ed_Bank, as the account picker does.
    void chooseBank(qint64 id) { bank_.set(id); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    static constexpr int NotEditing = -2;
    static constexpr int Adding = -1;

    void buildLayout();
    void fillList(int select);
    void showRow(const BankAutomaticRow& row);
    void startEntry(int editing, const BankAutomaticRow& row);
    void endEntry(int select);
    void updateState();
    void dropRow(int from, int to);
    template <typename F> bool guarded(F f);

    WindowContext& ctx_;
    StandingOrders orders_;
    int editing_ = NotEditing;
    BankAutomaticRow entry_; // the row being entered, for what the panel does not show

    StandingOrderListWidget* Tree_Automatic = nullptr;
    QPushButton* Btn_Tree_Add = nullptr;
    QPushButton* Btn_Tree_Edit = nullptr;
    QPushButton* Btn_Tree_Delete = nullptr;
    QPushButton* Btn_Close = nullptr;
    QWidget* Pan_Enter = nullptr;
    QLineEdit* Ed_Title = nullptr;
    QLineEdit* Ed_BeginDate = nullptr;
    QLineEdit* Ed_EndDate = nullptr;
    QToolButton* Btn_BeginDate = nullptr;
    QToolButton* Btn_EndDate = nullptr;
    QLineEdit* Ed_Amount = nullptr;
    QSpinBox* Ed_Frequency = nullptr;
    QSpinBox* Ed_Day = nullptr;
    QLineEdit* Ed_Bank = nullptr;
    QToolButton* Btn_Bank = nullptr;
    QLineEdit* Ed_Category = nullptr;
    QToolButton* Btn_Category = nullptr;
    QToolButton* Btn_Delete_Category = nullptr;
    QLineEdit* Ed_Reference = nullptr;
    QPlainTextEdit* Ed_Remark1 = nullptr;
    QLabel* Lab_Next = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QMenu* Popup_Automatic = nullptr;
    QAction* Popup_Automatic_Add = nullptr;
    QAction* Popup_Automatic_Edit = nullptr;
    QAction* Popup_Automatic_Delete = nullptr;
    QAction* Popup_Automatic_Sort = nullptr;

    AccountField bank_;
    CategoryField category_;
};
