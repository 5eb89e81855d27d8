// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// Loans repaid by constant monthly payments: the payment, the amortisation table, and the simulation
// that finds one of capital, rate, duration or payment from the other three. Rates are annual
// percentages, charged monthly (a twelfth each month); insurance is a yearly percentage of the
// borrowed capital, the same amount every month, as French lenders quote it.
namespace Loan {

struct Terms {
    double capital = 0;       // borrowed, > 0
    double annualRate = 0;    // %, 0 allowed
    int months = 0;           // 1..maxMonths
    QDate start;              // date of the first payment
    double insuranceRate = 0; // % a year of the capital, 0 for none
};

constexpr int maxMonths = 1200;
constexpr double maxRate = 100;

// The French text of what is wrong with the terms, empty when they can be computed.
QString check(const Terms& t);

// The exact monthly payment (interest and capital, without insurance).
double monthlyPayment(double capital, double annualRate, int months);

struct Row {
    int number = 0; // 1 for the first payment
    QDate date;
    double payment = 0;   // interest + capital repaid, without insurance
    double interest = 0;
    double principal = 0; // capital repaid
    double insurance = 0;
    double remaining = 0; // capital still owed after this payment
};

struct Table {
    Terms terms;
    double payment = 0;   // the monthly payment, in cents; the last one may differ by a few cents
    double insurance = 0; // monthly insurance
    double totalInterest = 0;
    double totalInsurance = 0;
    double totalPaid = 0; // every payment and insurance
    double totalCost() const { return totalInterest + totalInsurance; }
    std::vector<Row> rows;
};

// The table of every month, each amount rounded to the cent as a bank statement shows it: the interest
// of each month on the capital still owed, the rest of the payment repaying capital, the last payment
// settling what remains. Terms must pass check().
Table amortisation(const Terms& t);

// The table as delimited text: a header line, then one line per month, fields separated by ";",
// amounts with a decimal comma, dates dd/MM/yyyy; lines end with "\r\n".
QString csv(const Table& table);

// ---- simulation

enum class Unknown { Capital, Rate, Duration, Payment };

struct Simulation {
    double capital = 0;
    double annualRate = 0;
    int months = 0;
    double payment = 0; // monthly, without insurance
};

struct Solved {
    Simulation values; // the given three and the one found
    QString error;     // French, empty when a value was found
    bool ok() const { return error.isEmpty(); }
};

// Finds the unknown from the three others (the unknown's own field is ignored). The capital and the
// payment come out in cents, the rate to a thousandth of a percent, the duration in whole months
// (rounded up, the last payment then being smaller).
Solved solve(const Simulation& given, Unknown unknown);

} // namespace Loan
