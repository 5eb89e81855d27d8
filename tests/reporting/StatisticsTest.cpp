// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StatFolder.h"
#include "ledger/Ledger.h"
#include "ledger/Transfer.h"
#include "support/TestMain.h"

#include <QTest>

Q_DECLARE_METATYPE(Stats::Chart)
Q_DECLARE_METATYPE(Values)

class StatisticsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each chart's labels and series for the small folder, over all accounts or one, all types or one.
    void figures_data() {
        QTest::addColumn<Stats::Chart>("chart");
        QTest::addColumn<int>("account"); // 0 all, 1 current, 2 savings
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<Values>("first");
        QTest::addColumn<Values>("second");
        const QString none;
        using C = Stats::Chart;
        QTest::newRow("expenses by category")
            << C::ExpenseCategories << 0 << none
            << QStringList{"Logement", "Alimentation", "Sans catégorie"} << QStringList{"Dépenses"}
            << Values{800, 100, 12.34} << Values{};
        QTest::newRow("expenses by category, one account")
            << C::ExpenseCategories << 2 << none << QStringList{"Logement"} << QStringList{"Dépenses"}
            << Values{100} << Values{};
        QTest::newRow("expenses by category, one type")
            << C::ExpenseCategories << 0 << QStringLiteral("CB") << QStringList{"Alimentation"}
            << QStringList{"Dépenses"} << Values{80} << Values{};
        QTest::newRow("income by category")
            << C::IncomeCategories << 0 << none << QStringList{"Salaire", "Alimentation"}
            << QStringList{"Recettes"} << Values{2000, 15} << Values{};
        QTest::newRow("sub-categories")
            << C::ExpenseSubCategories << 0 << none << QStringList{"Pain", "Viande", "Sans sous-catégorie"}
            << QStringList{"Dépenses"} << Values{50, 30, 20} << Values{};
        QTest::newRow("monthly flows")
            << C::MonthlyFlows << 0 << none << QStringList{"janv. 2026", "févr. 2026", "mars 2026"}
            << QStringList{"Dépenses", "Recettes"} << Values{100, 800, 12.34} << Values{0, 2000, 15};
        QTest::newRow("balance, carried in from before")
            << C::Balance << 1 << none << QStringList{"janv. 2026", "févr. 2026", "mars 2026"}
            << QStringList{"Solde"} << Values{900, 2200, 2202.66} << Values{};
        QTest::newRow("balance, all accounts")
            << C::Balance << 0 << none << QStringList{"janv. 2026", "févr. 2026", "mars 2026"}
            << QStringList{"Solde"} << Values{900, 2100, 2102.66} << Values{};
        QTest::newRow("budget and real, expense categories in tree order")
            << C::BudgetReal << 0 << none << QStringList{"Alimentation", "Logement"}
            << QStringList{"Budget", "Réalisé"} << Values{120, 2250} << Values{100, 800};
        QTest::newRow("expenses by type")
            << C::ExpenseTypes << 0 << none
            << QStringList{"Prélèvement", "Virement", "CB", "Chèque", "Sans type"} << QStringList{"Dépenses"}
            << Values{700, 100, 80, 20, 12.34} << Values{};
    }
    void figures() {
        QFETCH(Stats::Chart, chart);
        QFETCH(int, account);
        QFETCH(QString, type);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, series);
        QFETCH(Values, first);
        QFETCH(Values, second);
        StatFolder s;
        const qint64 ids[] = {-1, s.current, s.savings};
        const Stats::Figures f = Stats::figures(s.f.db(), chart, s.criteria(ids[account], type));
        QCOMPARE(f.labels, labels);
        QStringList names;
        for (const Stats::Series& x : f.series) {
            names << x.name;
        }
        QCOMPARE(names, series);
        QVERIFY2(sameMoney(f.series[0].values, first), qPrintable(show(f.series[0].values)));
        if (f.series.size() > 1) {
            QVERIFY2(sameMoney(f.series[1].values, second), qPrintable(show(f.series[1].values)));
        }
    }

    // Money that only moves is no flow: a new account's opening balance, and over every account a
    // transfer from one account to another (its two sides as the transfer writes them). One account's
    // own chart still shows its side of a transfer; a second credit of the same size that day is a
    // real income; the balances keep everything.
    void openingBalanceAndTransfersAreNoFlows_data() {
        QTest::addColumn<Stats::Chart>("chart");
        QTest::addColumn<int>("account"); // 0 all, 1 current, 3 the new account
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<Values>("first");
        QTest::addColumn<Values>("second");
        using C = Stats::Chart;
        QTest::newRow("monthly flows, all accounts")
            << C::MonthlyFlows << 0 << QStringList{"janv. 2026", "févr. 2026", "mars 2026"}
            << Values{100, 800, 12.34} << Values{0, 2300, 15};
        QTest::newRow("monthly flows, the account debited")
            << C::MonthlyFlows << 1 << QStringList{"janv. 2026", "févr. 2026", "mars 2026"}
            << Values{100, 1000, 12.34} << Values{0, 2300, 15};
        QTest::newRow("monthly flows, the new account")
            << C::MonthlyFlows << 3 << QStringList{"janv. 2026", "févr. 2026", "mars 2026"}
            << Values{0, 0, 0} << Values{0, 300, 0};
        QTest::newRow("income by category, all accounts")
            << C::IncomeCategories << 0 << QStringList{"Salaire", "Sans catégorie", "Alimentation"}
            << Values{2000, 300, 15} << Values{};
        QTest::newRow("expenses by type, all accounts")
            << C::ExpenseTypes << 0 << QStringList{"Prélèvement", "Virement", "CB", "Chèque", "Sans type"}
            << Values{700, 100, 80, 20, 12.34} << Values{};
        QTest::newRow("balance, all accounts")
            << C::Balance << 0 << QStringList{"janv. 2026", "févr. 2026", "mars 2026"}
            << Values{1400, 2900, 2902.66} << Values{};
    }
    void openingBalanceAndTransfersAreNoFlows() {
        QFETCH(Stats::Chart, chart);
        QFETCH(int, account);
        QFETCH(QStringList, labels);
        QFETCH(Values, first);
        QFETCH(Values, second);
        StatFolder s;
        s.f.clock->set(QDateTime(QDate(2026, 4, 2), QTime(10, 0)));
        Ledger ledger(s.f.bank(), &s.f.dm1());
        BankAccountRow row = s.f.bank().newBankAccount();
        row.Title = QStringLiteral("Compte joint");
        const qint64 joint = ledger.createBankAccount(row, false, 500); // on 01/01/2026
        TransferSide from{s.current, QDate(2026, 2, 20), QStringLiteral("Vers le compte joint"), {}, {}, 300};
        TransferSide to{joint, QDate(2026, 2, 20), QStringLiteral("Du compte courant"), {}, {}, 300};
        TransferA2A(ledger, from, to);
        // The same size the same day, on the account that paid the transfer: a cheque received.
        s.op(s.current, "2026-02-20", 300, -1, -1, "Chèque");
        const qint64 ids[] = {-1, s.current, s.savings, joint};
        const Stats::Figures f = Stats::figures(s.f.db(), chart, s.criteria(ids[account]));
        QCOMPARE(f.labels, labels);
        QVERIFY2(sameMoney(f.series[0].values, first), qPrintable(show(f.series[0].values)));
        if (f.series.size() > 1) {
            QVERIFY2(sameMoney(f.series[1].values, second), qPrintable(show(f.series[1].values)));
        }
    }

    // Over every account the pairs are found whatever the time of day the sides carry; on a day and a
    // size the n-th debit goes with the n-th credit, in booking order, and pairs only across accounts;
    // a cent apart or a day apart is no transfer. Each row: account (1 current, 2 savings), date and
    // amount, booked in this order in March, after the folder's own rows.
    void transfersPairedByDayAndSize_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("expenses");
        QTest::addColumn<double>("income");
        QTest::newRow("sides at two times of the day")
            << QStringList{"1 2026-03-05T17:45:00 -250", "2 2026-03-05 09:00:00 250"} << 0.0 << 0.0;
        QTest::newRow("first debit on the other account")
            << QStringList{"1 2026-03-06 -40", "2 2026-03-06 -40", "2 2026-03-06 40"} << 40.0 << 0.0;
        QTest::newRow("first debit on the same account")
            << QStringList{"2 2026-03-06 -40", "1 2026-03-06 -40", "2 2026-03-06 40"} << 80.0 << 40.0;
        QTest::newRow("two pairs of one size")
            << QStringList{"1 2026-03-07 -75.5", "2 2026-03-07 75.5", "2 2026-03-07 -75.5", "1 2026-03-07 75.5"}
            << 0.0 << 0.0;
        QTest::newRow("one cent, two doubles")
            << QStringList{"1 2026-03-08 -0.30000000000000004", "2 2026-03-08 0.3"} << 0.0 << 0.0;
        QTest::newRow("a cent apart") << QStringList{"1 2026-03-08 -60", "2 2026-03-08 60.01"} << 60.0 << 60.01;
        QTest::newRow("a day apart") << QStringList{"1 2026-03-09 -60", "2 2026-03-10 60"} << 60.0 << 60.0;
        QTest::newRow("outside the period") << QStringList{"1 2026-04-02 -60", "2 2026-04-02 60"} << 0.0 << 0.0;
    }
    void transfersPairedByDayAndSize() {
        QFETCH(QStringList, rows);
        QFETCH(double, expenses);
        QFETCH(double, income);
        StatFolder s;
        for (const QString& r : rows) {
            const QStringList p = r.split(QLatin1Char(' '));
            const QByteArray date = p.mid(1, p.size() - 2).join(QLatin1Char(' ')).toLatin1();
            s.op(p[0] == QLatin1String("1") ? s.current : s.savings, date.constData(), p.last().toDouble(), -1, -1, "");
        }
        Stats::Criteria c = s.criteria();
        c.from = QDate(2026, 3, 4);
        auto total = [&](Stats::Chart chart) {
            const Stats::Figures f = Stats::figures(s.f.db(), chart, c);
            double sum = 0;
            for (double v : f.series[0].values) {
                sum += v;
            }
            return sum;
        };
        QCOMPARE(qRound(total(Stats::Chart::ExpenseCategories) * 100), qRound(expenses * 100));
        QCOMPARE(qRound(total(Stats::Chart::IncomeCategories) * 100), qRound(income * 100));
    }

    // Year over year: one line a year from the first year of the period, the last one stopping at the
    // period's end, each month's balance including everything before it.
    void balanceByYear() {
        StatFolder s;
        Stats::Criteria c = s.criteria(s.current);
        c.from = QDate(2025, 1, 1);
        const Stats::Figures f = Stats::figures(s.f.db(), Stats::Chart::BalanceByYear, c);
        QCOMPARE(f.kind, Stats::Kind::Lines);
        QCOMPARE(f.labels.size(), 12);
        QCOMPARE(f.labels.first(), QStringLiteral("janv."));
        QCOMPARE(f.series.size(), size_t(2));
        QCOMPARE(f.series[0].name, QStringLiteral("2025"));
        Values y2025(11, 0.0);
        y2025.push_back(1000);
        QVERIFY(sameMoney(f.series[0].values, y2025));
        QCOMPARE(f.series[1].name, QStringLiteral("2026"));
        QVERIFY2(sameMoney(f.series[1].values, Values{900, 2200, 2202.66}), qPrintable(show(f.series[1].values)));
    }

    // The type choice lists the folder's remembered types once each, without the blank one, in French
    // order, whatever the operations hold.
    void operationTypesInFrenchOrder() {
        StatFolder s;
        s.f.dm1().setComboList(s.folder, QStringLiteral("BankOperationType"),
                               {"Mutuelle", "Échéance", "", "chèque", "Chèque", "CB", "Mutuelle"});
        s.op(s.current, "2026-01-06", -5, -1, -1, "Jamais retenu");
        QCOMPARE(Stats::operationTypes(s.f.dm1(), s.folder),
                 (QStringList{"CB", "Chèque", "chèque", "Échéance", "Mutuelle"}));
    }

    // A period that ends before it starts, or another folder's figures, draw nothing.
    void nothingToDraw() {
        StatFolder s;
        Stats::Criteria c = s.criteria();
        c.to = QDate(2025, 6, 1);
        for (int i = 0; i < Stats::chartCount; ++i) {
            QVERIFY(Stats::figures(s.f.db(), static_cast<Stats::Chart>(i), c).empty());
        }
        c = s.criteria();
        c.folder = s.f.addFolder(QStringLiteral("Autre"), false);
        for (int i = 0; i < Stats::chartCount; ++i) {
            QVERIFY(Stats::figures(s.f.db(), static_cast<Stats::Chart>(i), c).empty());
        }
    }

    void chartAmount_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const QChar nb(0x00A0);
        QTest::newRow("thousands") << 1234.56 << QStringLiteral("1") + nb + "234,56 €";
        QTest::newRow("millions, negative") << -1234567.891 << QStringLiteral("-1") + nb + "234" + nb + "567,89 €";
        QTest::newRow("hundreds") << 999.0 << QStringLiteral("999,00 €");
        QTest::newRow("zero") << -0.001 << QStringLiteral("0,00 €");
        QTest::newRow("exact thousand") << 1000.0 << QStringLiteral("1") + nb + "000,00 €";
    }
    void chartAmount() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Stats::chartAmount(value, QStringLiteral("€")), text);
    }

};

CARTOVANEL_TEST(StatisticsTest)
#include "StatisticsTest.moc"
