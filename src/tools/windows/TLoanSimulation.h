// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tools/Loan.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "  Simulation d'emprunt": of capital, annual rate, duration and monthly payment, the one chosen with
// its Radio_ button is found from the three others ("&Calculer"); "Tableau d'&amortissement" opens the
// table of the loan found.
class TLoanSimulation : public QDialog {
    Q_OBJECT
public:
    TLoanSimulation(WindowContext& ctx, QWidget* parent = nullptr);

    void Btn_ComputeClick();
    void Btn_TableClick();
    // The values shown, as the simulation reads them. false when one of the three given does not read:
    // that field is refused with its message (the amount fields' one for the capital and the payment)
    // and takes the focus, its text kept.
    bool read(Loan::Simulation* s);

private:
    Loan::Unknown unknown() const;
    void unknownChanged();
    void showValues(const Loan::Simulation& s);

    WindowContext& ctx_;
    QLineEdit* Ed_Capital = nullptr;
    QLineEdit* Ed_Rate = nullptr;
    QSpinBox* Ed_Duration = nullptr;
    QLineEdit* Ed_Payment = nullptr;
    QRadioButton* Radio_Capital = nullptr;
    QRadioButton* Radio_Rate = nullptr;
    QRadioButton* Radio_Duration = nullptr;
    QRadioButton* Radio_Payment = nullptr;
    QPushButton* Btn_Compute = nullptr;
    QPushButton* Btn_Table = nullptr;
    QPushButton* Btn_Close = nullptr;
};
