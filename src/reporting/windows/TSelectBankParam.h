// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/WindowContext.h"

#include <QDate>
#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// What a report or dashboard is drawn for: an account and a period between two dates, a year, a month
// and an account (or every account), or only an account.
class TSelectBankParam : public QDialog {
    Q_OBJECT
public:
    enum class Ask { AccountDates, YearMonthAccount, Account };

    TSelectBankParam(WindowContext& ctx, QWidget* parent, Ask ask);

    // The chosen account; -1 for "Tous les comptes".
    qint64 account() const;
    QDate beginDate() const { return begin_; }
    QDate endDate() const { return end_; }
    int year() const;
    int month() const; // 0 for the whole year

    void Btn_OkClick();

private:
    WindowContext& ctx_;
    Ask ask_;
    std::vector<qint64> accountIds_;
    QDate begin_, end_;
    QComboBox* Ed_Bank = nullptr;
    QLineEdit* Ed_BeginDate = nullptr;
    QLineEdit* Ed_EndDate = nullptr;
    QSpinBox* Ed_Year = nullptr;
    QComboBox* Ed_Month = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
