// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/WindowContext.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "  Conversion de chiffres en lettres": an amount typed in figures, written out in words for a cheque,
// in the traditional spelling or (Check_Recommended) in the spelling taught since 1990; the
// choice is remembered for the program.
class TBankConvNumToLetter : public QDialog {
    Q_OBJECT
public:
    TBankConvNumToLetter(WindowContext& ctx, QWidget* parent = nullptr);

    void Ed_NumberChange();
    void Btn_ExecuteClick();
    void Check_RecommendedClick();

private:
    WindowContext& ctx_;
    QLineEdit* Ed_Number = nullptr;
    QPlainTextEdit* Memo_Letters = nullptr;
    QCheckBox* Check_Recommended = nullptr;
    QPushButton* Btn_Execute = nullptr;
    QPushButton* Btn_Close = nullptr;
};
