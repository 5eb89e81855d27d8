// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/Loan.h"

#include "data/Format.h"
#include "data/Money.h"

#include <QStringList>

#include <cmath>

namespace Loan {

namespace {

double monthlyRate(double annualRate) {
    return annualRate / 1200;
}

// Capital and payments beyond this are typing mistakes, and would lose their cents in a double.
constexpr double maxAmount = 1e11;

bool amountOk(double v) {
    return std::isfinite(v) && v > 0 && v < maxAmount;
}
bool rateOk(double v) {
    return std::isfinite(v) && v >= 0 && v <= maxRate;
}
bool monthsOk(int n) {
    return n >= 1 && n <= maxMonths;
}

const QString capitalError = QStringLiteral("Le capital emprunté doit être un montant supérieur à zéro.");
const QString rateError = QStringLiteral("Le taux annuel doit être compris entre 0 et 100 %.");
const QString monthsError = QStringLiteral("La durée doit être comprise entre 1 et 1200 mois.");
const QString paymentError = QStringLiteral("La mensualité doit être un montant supérieur à zéro.");

// The present value of n payments of one unit.
double annuityFactor(double r, int n) {
    return r == 0 ? n : (1 - std::pow(1 + r, -n)) / r;
}

} // namespace

QString check(const Terms& t) {
    if (!amountOk(t.capital)) {
        return capitalError;
    }
    if (!rateOk(t.annualRate)) {
        return rateError;
    }
    if (!monthsOk(t.months)) {
        return monthsError;
    }
    if (!rateOk(t.insuranceRate)) {
        return QStringLiteral("Le taux de l'assurance doit être compris entre 0 et 100 %.");
    }
    if (!t.start.isValid()) {
        return QStringLiteral("La date de la première échéance n'est pas valide.");
    }
    return {};
}

double monthlyPayment(double capital, double annualRate, int months) {
    if (months < 1) {
        return 0;
    }
    return capital / annuityFactor(monthlyRate(annualRate), months);
}

Table amortisation(const Terms& t) {
    Table table;
    table.terms = t;
    if (!check(t).isEmpty()) {
        return table;
    }
    const double r = monthlyRate(t.annualRate);
    const double capital = roundMoney(t.capital);
    table.payment = roundMoney(monthlyPayment(capital, t.annualRate, t.months));
    table.insurance = roundMoney(capital * t.insuranceRate / 1200);
    double remaining = capital;
    table.rows.reserve(static_cast<size_t>(t.months));
    for (int i = 1; i <= t.months && remaining > 0; ++i) {
        Row row;
        row.number = i;
        row.date = t.start.addMonths(i - 1);
        row.interest = roundMoney(remaining * r);
        // The payment in cents leaves a few cents over or short by the end: the last one settles them.
        row.principal =
            i == t.months ? remaining : std::min(remaining, roundMoney(table.payment - row.interest));
        row.payment = roundMoney(row.interest + row.principal);
        row.insurance = table.insurance;
        remaining = roundMoney(remaining - row.principal);
        row.remaining = remaining;
        table.totalInterest += row.interest;
        table.totalInsurance += row.insurance;
        table.totalPaid += row.payment + row.insurance;
        table.rows.push_back(row);
    }
    table.totalInterest = roundMoney(table.totalInterest);
    table.totalInsurance = roundMoney(table.totalInsurance);
    table.totalPaid = roundMoney(table.totalPaid);
    return table;
}

QString csv(const Table& table) {
    QStringList lines;
    lines << QStringLiteral("Mois;Date;Mensualité;Intérêts;Capital remboursé;Assurance;Capital restant dû");
    for (const Row& r : table.rows) {
        lines << QStringList{QString::number(r.number),    Format::date(r.date),
                             Format::amount(r.payment),    Format::amount(r.interest),
                             Format::amount(r.principal),  Format::amount(r.insurance),
                             Format::amount(r.remaining)}
                     .join(QLatin1Char(';'));
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

Solved solve(const Simulation& given, Unknown unknown) {
    Solved s;
    s.values = given;
    Simulation& v = s.values;
    const auto fail = [&s](const QString& e) {
        s.error = e;
        return s;
    };
    if (unknown != Unknown::Capital && !amountOk(v.capital)) {
        return fail(capitalError);
    }
    if (unknown != Unknown::Rate && !rateOk(v.annualRate)) {
        return fail(rateError);
    }
    if (unknown != Unknown::Duration && !monthsOk(v.months)) {
        return fail(monthsError);
    }
    if (unknown != Unknown::Payment && !amountOk(v.payment)) {
        return fail(paymentError);
    }
    const double r = monthlyRate(v.annualRate);
    switch (unknown) {
    case Unknown::Payment:
        v.payment = roundMoney(monthlyPayment(v.capital, v.annualRate, v.months));
        break;
    case Unknown::Capital:
        v.capital = roundMoney(v.payment * annuityFactor(r, v.months));
        break;
    case Unknown::Duration: {
        // The interest of the first month must leave something of the payment to repay capital.
        if (v.payment <= roundMoney(v.capital * r)) {
            return fail(QStringLiteral("Cette mensualité ne couvre pas les intérêts du capital : le prêt ne "
                                       "serait jamais remboursé."));
        }
        const double exact = r == 0 ? v.capital / v.payment
                                    : -std::log(1 - v.capital * r / v.payment) / std::log(1 + r);
        // A duration that is whole but for the rounding of the payment stays whole.
        const double months = std::ceil(exact - 1e-6);
        if (!std::isfinite(months) || months > maxMonths) {
            return fail(QStringLiteral("Il faudrait plus de 1200 mois pour rembourser ce capital avec cette "
                                       "mensualité."));
        }
        v.months = std::max(1, static_cast<int>(months));
        break;
    }
    case Unknown::Rate: {
        const double zeroRatePayment = v.capital / v.months;
        if (v.payment < roundMoney(zeroRatePayment)) {
            return fail(QStringLiteral("Cette mensualité ne rembourse pas le capital sur cette durée, même "
                                       "sans intérêts."));
        }
        if (monthlyPayment(v.capital, maxRate, v.months) < v.payment) {
            return fail(QStringLiteral("Cette mensualité supposerait un taux de plus de 100 %."));
        }
        // The payment grows with the rate: halve the interval until it is far below a thousandth.
        double lo = 0, hi = maxRate;
        for (int i = 0; i < 100; ++i) {
            const double mid = (lo + hi) / 2;
            (monthlyPayment(v.capital, mid, v.months) < v.payment ? lo : hi) = mid;
        }
        v.annualRate = std::round((lo + hi) / 2 * 1000) / 1000;
        break;
    }
    }
    return s;
}

} // namespace Loan
