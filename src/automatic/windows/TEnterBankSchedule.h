// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automatic/windows/EntryFields.h"
#include "data/Rows.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// "Saisie d'une échéance": one schedule entry, new or changed. Ok reads the fields into row() (a field
// that does not read keeps the window open with an error box); Annuler leaves the entry as it was.
class TEnterBankSchedule : public QDialog {
    Q_OBJECT
public:
    TEnterBankSchedule(WindowContext& ctx, QWidget* parent, const BankScheduleRow& row);

    const BankScheduleRow& row() const { return row_; }

    void Btn_OkClick();
    void Btn_DateClick();
    void Btn_BankClick();
    void Btn_TypeClick();
    void Btn_CategoryClick();
    void Btn_Delete_CategoryClick();
    // Shows an account of the folder in Ed_Bank, as the account picker does.
    void chooseBank(qint64 id) { bank_.set(id); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void updateState();

    WindowContext& ctx_;
    BankScheduleRow row_;

    QLineEdit* Ed_Date = nullptr;
    QToolButton* Btn_Date = nullptr;
    QLineEdit* Ed_Title = nullptr;
    QLineEdit* Ed_Reference = nullptr;
    QLineEdit* Ed_Type = nullptr;
    QToolButton* Btn_Type = nullptr;
    QLineEdit* Ed_Amount = nullptr;
    QSpinBox* Ed_AlarmDays = nullptr;
    QLineEdit* Ed_Bank = nullptr;
    QToolButton* Btn_Bank = nullptr;
    QLineEdit* Ed_Category = nullptr;
    QToolButton* Btn_Category = nullptr;
    QToolButton* Btn_Delete_Category = nullptr;
    QPlainTextEdit* Ed_Remark1 = nullptr;
    QCheckBox* Check_Automatic = nullptr;
    QCheckBox* Check_Executed = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    AccountField bank_;
    CategoryField category_;
};
