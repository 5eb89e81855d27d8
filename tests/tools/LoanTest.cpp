// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestMain.h"
#include "tools/Loan.h"

#include <QTest>

#include <cmath>

namespace {

Loan::Terms terms(double capital, double rate, int months, double insurance = 0) {
    Loan::Terms t;
    t.capital = capital;
    t.annualRate = rate;
    t.months = months;
    t.start = QDate(2025, 1, 31);
    t.insuranceRate = insurance;
    return t;
}

bool sameCents(double a, double b) {
    return std::llround(a * 100) == std::llround(b * 100);
}

} // namespace

class LoanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Payments of published tables.
    void payment_data() {
        QTest::addColumn<double>("capital");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("months");
        QTest::addColumn<double>("payment");
        QTest::newRow("100 000 at 3 % over 20 years") << 100000.0 << 3.0 << 240 << 554.60;
        QTest::newRow("150 000 at 4 % over 15 years") << 150000.0 << 4.0 << 180 << 1109.53;
        QTest::newRow("200 000 at 1,5 % over 25 years") << 200000.0 << 1.5 << 300 << 799.87;
        QTest::newRow("no interest") << 12000.0 << 0.0 << 12 << 1000.0;
        QTest::newRow("one month") << 1000.0 << 12.0 << 1 << 1010.0;
    }
    void payment() {
        QFETCH(double, capital);
        QFETCH(double, rate);
        QFETCH(int, months);
        QFETCH(double, payment);
        const Loan::Table t = Loan::amortisation(terms(capital, rate, months));
        QCOMPARE(t.payment, payment);
        QCOMPARE(static_cast<int>(t.rows.size()), months);
    }

    // Each month's interest is on the capital still owed; the capital repaid adds up to the loan to the
    // cent, the last payment settling the rounding; the totals are the sums of the rows.
    void table() {
        const Loan::Table t = Loan::amortisation(terms(100000, 3, 240, 0.36));
        const Loan::Row& first = t.rows.front();
        QCOMPARE(first.date, QDate(2025, 1, 31));
        QCOMPARE(first.interest, 250.0);
        QCOMPARE(first.principal, 304.60);
        QCOMPARE(first.remaining, 99695.40);
        QCOMPARE(first.insurance, 30.0);
        QCOMPARE(t.rows[1].date, QDate(2025, 2, 28));
        QCOMPARE(t.rows[2].date, QDate(2025, 3, 31));
        QCOMPARE(t.rows[1].interest, 249.24);
        QCOMPARE(t.rows[1].remaining, 99390.04);
        QCOMPARE(t.rows.back().remaining, 0.0);
        QVERIFY(std::abs(t.rows.back().payment - 554.60) < 1);
        double principal = 0, interest = 0, paid = 0;
        for (const Loan::Row& r : t.rows) {
            QVERIFY(sameCents(r.payment, r.interest + r.principal));
            principal += r.principal;
            interest += r.interest;
            paid += r.payment + r.insurance;
        }
        QVERIFY(sameCents(principal, 100000));
        QVERIFY(sameCents(t.totalInterest, interest));
        QVERIFY(sameCents(t.totalPaid, paid));
        QCOMPARE(t.totalInsurance, 7200.0);
        // 240 exact payments of 554,5976 less the capital, give or take the cents of rounding.
        QVERIFY(std::abs(t.totalInterest - 33103.42) < 1);
        QVERIFY(sameCents(t.totalCost(), t.totalInterest + 7200));
    }

    void csv() {
        const QStringList lines = Loan::csv(Loan::amortisation(terms(100000, 3, 240))).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 242); // header, 240 months, the empty rest after the last line end
        QCOMPARE(lines[0], QStringLiteral("Mois;Date;Mensualité;Intérêts;Capital remboursé;Assurance;Capital restant dû"));
        QCOMPARE(lines[1], QStringLiteral("1;31/01/2025;554,60;250,00;304,60;0,00;99695,40"));
        QVERIFY(lines[240].startsWith(QStringLiteral("240;31/12/2044;")));
        QVERIFY(lines[240].endsWith(QStringLiteral(";0,00")));
    }

    void badTerms_data() {
        QTest::addColumn<double>("capital");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("months");
        QTest::addColumn<double>("insurance");
        QTest::addColumn<QString>("error");
        QTest::newRow("no capital") << 0.0 << 3.0 << 12 << 0.0 << "Le capital emprunté doit être un montant supérieur à zéro.";
        QTest::newRow("negative rate") << 1000.0 << -1.0 << 12 << 0.0 << "Le taux annuel doit être compris entre 0 et 100 %.";
        QTest::newRow("no month") << 1000.0 << 3.0 << 0 << 0.0 << "La durée doit être comprise entre 1 et 1200 mois.";
        QTest::newRow("too long") << 1000.0 << 3.0 << 1201 << 0.0 << "La durée doit être comprise entre 1 et 1200 mois.";
        QTest::newRow("insurance") << 1000.0 << 3.0 << 12 << 101.0 << "Le taux de l'assurance doit être compris entre 0 et 100 %.";
        QTest::newRow("not a number") << std::nan("") << 3.0 << 12 << 0.0 << "Le capital emprunté doit être un montant supérieur à zéro.";
    }
    void badTerms() {
        QFETCH(double, capital);
        QFETCH(double, rate);
        QFETCH(int, months);
        QFETCH(double, insurance);
        QFETCH(QString, error);
        const Loan::Terms t = terms(capital, rate, months, insurance);
        QCOMPARE(Loan::check(t), error);
        QVERIFY(Loan::amortisation(t).rows.empty());
    }

    // Any one of the four values comes back from the three others.
    void simulation_data() {
        QTest::addColumn<int>("unknown");
        QTest::addColumn<double>("capital");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("months");
        QTest::addColumn<double>("payment");
        const int P = int(Loan::Unknown::Payment), C = int(Loan::Unknown::Capital), R = int(Loan::Unknown::Rate),
                  D = int(Loan::Unknown::Duration);
        QTest::newRow("payment") << P << 100000.0 << 3.0 << 240 << 554.60;
        QTest::newRow("capital") << C << 100004.04 << 3.0 << 240 << 554.62;
        QTest::newRow("rate") << R << 100000.0 << 3.0 << 240 << 554.60;
        QTest::newRow("rate 4 %") << R << 150000.0 << 4.0 << 180 << 1109.53;
        QTest::newRow("duration") << D << 100000.0 << 3.0 << 240 << 554.60;
        QTest::newRow("duration rounded up") << D << 100000.0 << 3.0 << 241 << 553.0;
        QTest::newRow("rate zero") << R << 12000.0 << 0.0 << 12 << 1000.0;
        QTest::newRow("duration no interest") << D << 12000.0 << 0.0 << 13 << 999.0;
    }
    void simulation() {
        QFETCH(int, unknown);
        QFETCH(double, capital);
        QFETCH(double, rate);
        QFETCH(int, months);
        QFETCH(double, payment);
        const Loan::Simulation expected{capital, rate, months, payment};
        Loan::Simulation given = expected;
        switch (Loan::Unknown(unknown)) {
        case Loan::Unknown::Capital: given.capital = 0; break;
        case Loan::Unknown::Rate: given.annualRate = 0; break;
        case Loan::Unknown::Duration: given.months = 0; break;
        case Loan::Unknown::Payment: given.payment = 0; break;
        }
        const Loan::Solved s = Loan::solve(given, Loan::Unknown(unknown));
        QVERIFY2(s.ok(), qPrintable(s.error));
        QCOMPARE(s.values.capital, expected.capital);
        QCOMPARE(s.values.annualRate, expected.annualRate);
        QCOMPARE(s.values.months, expected.months);
        QCOMPARE(s.values.payment, expected.payment);
    }

    void simulationImpossible_data() {
        QTest::addColumn<int>("unknown");
        QTest::addColumn<double>("capital");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("months");
        QTest::addColumn<double>("payment");
        QTest::addColumn<QString>("error");
        QTest::newRow("payment below the interest") << int(Loan::Unknown::Duration) << 100000.0 << 3.0 << 0 << 250.0
                                                    << "Cette mensualité ne couvre pas les intérêts du capital : le prêt ne serait jamais remboursé.";
        QTest::newRow("more than 1200 months") << int(Loan::Unknown::Duration) << 100000.0 << 0.0 << 0 << 50.0
                                               << "Il faudrait plus de 1200 mois pour rembourser ce capital avec cette mensualité.";
        QTest::newRow("payment below capital") << int(Loan::Unknown::Rate) << 100000.0 << 0.0 << 240 << 400.0
                                               << "Cette mensualité ne rembourse pas le capital sur cette durée, même sans intérêts.";
        QTest::newRow("rate over 100 %") << int(Loan::Unknown::Rate) << 1000.0 << 0.0 << 12 << 5000.0
                                         << "Cette mensualité supposerait un taux de plus de 100 %.";
        QTest::newRow("missing payment") << int(Loan::Unknown::Capital) << 0.0 << 3.0 << 12 << 0.0
                                         << "La mensualité doit être un montant supérieur à zéro.";
    }
    void simulationImpossible() {
        QFETCH(int, unknown);
        QFETCH(double, capital);
        QFETCH(double, rate);
        QFETCH(int, months);
        QFETCH(double, payment);
        QFETCH(QString, error);
        QCOMPARE(Loan::solve({capital, rate, months, payment}, Loan::Unknown(unknown)).error, error);
    }
};

CARTOVANEL_TEST(LoanTest)
#include "LoanTest.moc"
