// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tools/Loan.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "  Tableau d'amortissement": capital, annual rate, duration, first payment date and insurance rate
// give the monthly payment, the cost of the loan and the table of every month, recomputed as the user
// types; the table prints (with a preview), and exports as PDF or CSV.
class TLoanTable : public QDialog {
    Q_OBJECT
public:
    TLoanTable(WindowContext& ctx, QWidget* parent = nullptr);
    // Opens on the given terms instead of the defaults (from the simulation).
    void setTerms(const Loan::Terms& terms);
    const Loan::Table& table() const { return table_; }

    void Btn_PrintClick();
    void Btn_PdfClick();
    void Btn_CsvClick();

    // Writes the table as a PDF file; false (and the error said) when it cannot be written.
    bool writePdf(const QString& path);

private:
    void recompute();
    QString currency() const;
    QString proposedPath(const QString& extension) const;

    WindowContext& ctx_;
    Loan::Table table_;
    bool filling_ = false;
    QLineEdit* Ed_Capital = nullptr;
    QLineEdit* Ed_Rate = nullptr;
    QSpinBox* Ed_Duration = nullptr;
    QDateEdit* Ed_StartDate = nullptr;
    QLineEdit* Ed_InsuranceRate = nullptr;
    QLabel* Lab_Error = nullptr;
    QLabel* Lab_Payment = nullptr;
    QLabel* Lab_PaymentWithInsurance = nullptr;
    QLabel* Lab_TotalInterest = nullptr;
    QLabel* Lab_TotalInsurance = nullptr;
    QLabel* Lab_TotalCost = nullptr;
    QLabel* Lab_TotalPaid = nullptr;
    QTableWidget* Grid_Amortisation = nullptr;
    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_Pdf = nullptr;
    QPushButton* Btn_Csv = nullptr;
    QPushButton* Btn_Close = nullptr;
};

// A rate typed in a loan field: a number with any decimals, which may end in "%". false in *ok for a
// text that is no number, or an empty one. (The capital and the payment are amounts, read by the rule of
// every amount field.)
double loanRate(const QString& text, bool* ok);
