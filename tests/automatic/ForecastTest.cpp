// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AutomaticFixture.h"

#include "automatic/Forecast.h"
#include "data/Format.h"
#include "data/Money.h"
#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <map>

namespace {

struct Order {
    qint64 account;
    int sign;
    double amount;
    QDate begin, end;
    int day, frequency;
    bool paired = false;
    qint64 id = -1;
};

// The days of an order, straight from its terms: the day (or the month's last) of every frequency-th
// month from the first month whose day is not before the beginning, before the end date.
std::vector<QDate> calendar(const Order& o, const QDate& until) {
    std::vector<QDate> out;
    int y = o.begin.year(), m = o.begin.month();
    if (o.begin.day() > o.day) {
        ++m; // the day is past in the beginning's month
    }
    for (int k = 0;; k += o.frequency) {
        const int total = (y * 12 + (m - 1)) + k;
        const int yy = total / 12, mm = total % 12 + 1;
        const QDate d(yy, mm, std::min(o.day, QDate(yy, mm, 1).daysInMonth()));
        if (d > until || d >= o.end) {
            break;
        }
        out.push_back(d);
    }
    return out;
}

struct Entry {
    qint64 account;
    double amount;
    QDate date;
    bool executed;
};

struct Loose {
    qint64 account;
    double amount;
    QDate date;
};

} // namespace

class ForecastTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The forecast against a day-by-day sum made here from the terms alone, over random standing orders
    // (days 28 to 31 often, every kind of frequency, ended, not begun, paired as transfers between the two
    // accounts), schedule entries and operations not checked yet, for each account and both together.
    void matchesAnIndependentSum_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("months");
        QTest::newRow("mid-month, 24 months") << 1u << QDate(2024, 5, 15) << 24;
        QTest::newRow("end of January, 3 months") << 2u << QDate(2024, 1, 31) << 3;
        QTest::newRow("28 February of a common year") << 3u << QDate(2023, 2, 28) << 13;
        QTest::newRow("29 February, one month") << 4u << QDate(2024, 2, 29) << 1;
        QTest::newRow("30 April, 24 months") << 5u << QDate(2025, 4, 30) << 24;
        QTest::newRow("31 December, 7 months") << 6u << QDate(2024, 12, 31) << 7;
    }
    void matchesAnIndependentSum() {
        QFETCH(quint32, seed);
        QFETCH(QDate, today);
        QFETCH(int, months);
        AutomaticFixture f;
        QRandomGenerator rng(seed);
        auto cents = [&](int maxEuros) { return rng.bounded(1, maxEuros * 100) / 100.0; };
        auto someDay = [&](int fromDays, int toDays) { return today.addDays(rng.bounded(fromDays, toDays)); };
        const qint64 accounts[] = {f.account, f.savings};

        std::vector<Order> orders;
        const int dayChoices[] = {28, 29, 30, 31, 1, 15, 31, 30};
        const int frequencies[] = {1, 1, 2, 3, 6, 12, 14};
        for (int i = 0; i < 24; ++i) {
            Order o{accounts[rng.bounded(2)], rng.bounded(2) ? -1 : 1, cents(900),
                    someDay(-400, 300), {}, dayChoices[rng.bounded(8)], frequencies[rng.bounded(7)]};
            o.end = o.begin.addYears(3);
            if (const int e = rng.bounded(3); e == 0) {
                o.end = o.begin.addDays(rng.bounded(20, 200));
            } else if (e == 1) {
                // ending on one of its own days: that day is not booked any more
                const std::vector<QDate> days = calendar(o, o.begin.addYears(3));
                o.end = days[rng.bounded(static_cast<int>(days.size()))];
            }
            orders.push_back(o);
            if (rng.bounded(3) == 0) {
                // a transfer between the accounts: the same terms, the other way, on the other account
                Order other = o;
                other.account = o.account == f.account ? f.savings : f.account;
                other.sign = -o.sign;
                other.paired = true;
                orders.push_back(other);
            }
        }
        for (Order& o : orders) {
            o.id = f.addOrder(o.sign < 0 ? AutomaticKind::Debit : AutomaticKind::Transfer,
                              QStringLiteral("Ordre %1").arg(orders.size()), o.amount, o.begin, o.end, o.day,
                              o.frequency, o.account);
        }
        f.clock->set(QDateTime(today, QTime(9, 0)));
        // The folder's opening books what is due, as it does before any forecast is shown.
        f.pass(today);

        std::vector<Entry> entries;
        for (int i = 0; i < 12; ++i) {
            Entry e{accounts[rng.bounded(2)], (rng.bounded(2) ? -1 : 1) * cents(500), someDay(-20, 800),
                    rng.bounded(4) == 0};
            const qint64 id = f.addEntry(QStringLiteral("Échéance %1").arg(i), e.amount, e.date, false, 0, e.account);
            if (e.executed) {
                f.db().execute(QStringLiteral("UPDATE BANKSCHEDULE SET Executed=TRUE WHERE Id=?"), {id});
            }
            entries.push_back(e);
        }
        // An entry of an account that is gone never counts.
        f.addEntry(QStringLiteral("Perdue"), -77, today.addDays(3), false, 0, 9999);

        std::vector<Loose> loose;
        std::map<qint64, MoneySum> real;
        for (int i = 0; i < 40; ++i) {
            BankOperationRow o;
            o.Id_File = f.folder;
            o.Id_Bank = accounts[rng.bounded(2)];
            o.Title = QStringLiteral("Opération %1").arg(i);
            o.Amount = (rng.bounded(3) ? -1 : 1) * cents(300);
            o.OperationDate = someDay(-90, 900);
            o.Checked = rng.bounded(2) == 0;
            f.ledger->InsertBankOperation(o);
            if (!o.Checked) {
                loose.push_back({o.Id_Bank, o.Amount, o.OperationDate});
            }
        }
        for (const qint64 a : accounts) {
            real[a] += f.stored("RealBalance", a);
        }

        const QDate end = forecastEnd(today, months);
        // Each account's end-of-day balances, made here.
        std::map<qint64, std::map<QDate, MoneySum>> expected;
        std::map<qint64, int> expectedMoves;
        for (const qint64 a : accounts) {
            std::map<QDate, double> delta;
            int n = 0;
            for (const Order& o : orders) {
                if (o.account != a) {
                    continue;
                }
                for (const QDate& d : calendar(o, end)) {
                    if (d > today) {
                        delta[d] += o.sign * o.amount;
                        ++n;
                    }
                }
            }
            for (const Entry& e : entries) {
                if (e.account == a && !e.executed && e.date <= end) {
                    delta[std::max(e.date, today)] += e.amount;
                    ++n;
                }
            }
            for (const Loose& l : loose) {
                if (l.account == a && l.date <= end) {
                    delta[std::max(l.date, today)] += l.amount;
                    ++n;
                }
            }
            MoneySum running(real[a].value());
            for (QDate d = today; d <= end; d = d.addDays(1)) {
                if (delta.count(d)) {
                    running += delta[d];
                }
                expected[a][d] = running;
            }
            expectedMoves[a] = n;
        }

        for (const qint64 a : accounts) {
            const BalanceForecast fc = balanceForecast(f.db(), f.folder, ForecastScope{a, {}}, today, months);
            QCOMPARE(fc.from, today);
            QCOMPARE(fc.to, end);
            QCOMPARE(static_cast<int>(fc.movements.size()), expectedMoves[a]);
            const std::vector<BalanceForecast::Point> days = fc.daily();
            QCOMPARE(static_cast<qint64>(days.size()), today.daysTo(end) + 1);
            qint64 lowest = 0;
            QDate lowestDate, belowZero;
            for (const BalanceForecast::Point& p : days) {
                const qint64 want = toCents(expected[a][p.date].value());
                QVERIFY2(toCents(p.balance) == want, qPrintable(QStringLiteral("%1 le %2 : %3 au lieu de %4")
                                                                    .arg(a)
                                                                    .arg(p.date.toString(Qt::ISODate))
                                                                    .arg(p.balance)
                                                                    .arg(fromCents(want))));
                if (!lowestDate.isValid() || want < lowest) {
                    lowest = want;
                    lowestDate = p.date;
                }
                if (!belowZero.isValid() && want < 0) {
                    belowZero = p.date;
                }
            }
            QCOMPARE(toCents(fc.lowest), lowest);
            QCOMPARE(fc.lowestDate, lowestDate);
            QCOMPARE(fc.firstBelowZero, belowZero);
            for (std::size_t i = 1; i < fc.movements.size(); ++i) {
                QVERIFY(fc.movements[i - 1].date <= fc.movements[i].date);
            }
            // The mini chart's form sums the past unchecked operations: the same balances day by day.
            const BalanceForecast summed =
                balanceForecast(f.db(), f.folder, ForecastScope{a, {}}, today, months, ForecastDetail::DailyBalances);
            const std::vector<BalanceForecast::Point> summedDays = summed.daily();
            QCOMPARE(summedDays.size(), days.size());
            for (std::size_t i = 0; i < days.size(); ++i) {
                QCOMPARE(toCents(summedDays[i].balance), toCents(days[i].balance));
            }
            QCOMPARE(summed.lowestDate, fc.lowestDate);
            QCOMPARE(summed.firstBelowZero, fc.firstBelowZero);
        }

        // Both accounts: the sum of the two, and no pair of the same day that cancels between them left.
        const BalanceForecast both = balanceForecast(f.db(), f.folder, ForecastScope{}, today, months);
        for (const BalanceForecast::Point& p : both.daily()) {
            QCOMPARE(toCents(p.balance),
                     toCents(expected[f.account][p.date].value()) + toCents(expected[f.savings][p.date].value()));
        }
        for (std::size_t i = 0; i < both.movements.size(); ++i) {
            for (std::size_t j = i + 1; j < both.movements.size() && both.movements[j].date == both.movements[i].date;
                 ++j) {
                QVERIFY(both.movements[i].account == both.movements[j].account ||
                        toCents(both.movements[i].amount) != -toCents(both.movements[j].amount));
            }
        }
        const bool transfers = std::any_of(orders.begin(), orders.end(), [&](const Order& o) {
            const std::vector<QDate> d = calendar(o, end);
            return o.paired && !d.empty() && d.back() > today;
        });
        const auto all = static_cast<std::size_t>(expectedMoves[f.account] + expectedMoves[f.savings]);
        QVERIFY(transfers ? both.movements.size() < all : both.movements.size() <= all);

        // The longest horizon cut at this one is this one: what the window shows when the duration changes.
        for (const ForecastScope& scope : {ForecastScope{f.account, {}}, ForecastScope{f.savings, {}}, ForecastScope{}}) {
            const BalanceForecast want = balanceForecast(f.db(), f.folder, scope, today, months);
            const BalanceForecast cut = balanceForecast(f.db(), f.folder, scope, today, BalanceForecast::maxMonths).until(end);
            QCOMPARE(cut.to, want.to);
            QCOMPARE(cut.movements.size(), want.movements.size());
            for (std::size_t i = 0; i < want.movements.size(); ++i) {
                const ForecastMovement &a = cut.movements[i], &b = want.movements[i];
                QVERIFY(a.date == b.date && a.title == b.title && a.account == b.account &&
                        toCents(a.amount) == toCents(b.amount) && toCents(a.balance) == toCents(b.balance));
            }
            QCOMPARE(toCents(cut.lowest), toCents(want.lowest));
            QCOMPARE(cut.lowestDate, want.lowestDate);
            QCOMPARE(cut.firstBelowZero, want.firstBelowZero);
            QCOMPARE(cut.firstBelowLimit, want.firstBelowLimit);
        }
    }

    // What counts today, what the pass will not book again, and the two thresholds shown in red.
    void thresholdsAndWhatCountsToday() {
        AutomaticFixture f; // today 15/05/2024
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET OverdraftLimit=200 WHERE Id=?"), {f.account});
        BankOperationRow o;
        o.Id_File = f.folder;
        o.Id_Bank = f.account;
        o.Title = QStringLiteral("Salaire");
        o.Amount = 1000;
        o.OperationDate = QDate(2024, 5, 2);
        o.Checked = true;
        f.ledger->InsertBankOperation(o);
        // A cheque of last month not yet cashed counts today, not in the past.
        o.Title = QStringLiteral("Chèque 1234");
        o.Amount = -300;
        o.OperationDate = QDate(2024, 4, 20);
        o.Checked = false;
        f.ledger->InsertBankOperation(o);
        // A rent booked on the 1st whose day was then moved to the 20th: this month is booked already,
        // so the pass books the 20th from June on only.
        const qint64 rent = f.addOrder(AutomaticKind::Debit, QStringLiteral("Loyer"), 650, QDate(2024, 1, 1),
                                       QDate(2030, 1, 1), 1);
        f.pass(f.today);
        f.db().execute(QStringLiteral("UPDATE BANKAUTOMATIC SET Day=20 WHERE Id=?"), {rent});
        f.addEntry(QStringLiteral("Impôts"), -400, QDate(2024, 6, 25), false);

        const BalanceForecast fc = balanceForecast(f.db(), f.folder, ForecastScope{f.account, {}}, f.today, 2);
        QCOMPARE(fc.to, QDate(2024, 7, 15));
        QCOMPARE(fc.overdraftLimit, 200.0);
        QStringList seen;
        for (const ForecastMovement& m : fc.movements) {
            seen << QStringLiteral("%1 %2 %3 %4").arg(Format::date(m.date), m.title, Format::amount(m.amount),
                                                      Format::amount(m.balance));
        }
        // 1000 - 5 × 650 booked from January to May = -2250 real; then the cheque today.
        QCOMPARE(seen, (QStringList{QStringLiteral("15/05/2024 Chèque 1234 -300,00 -2550,00"),
                                    QStringLiteral("20/06/2024 Loyer -650,00 -3200,00"),
                                    QStringLiteral("25/06/2024 Impôts -400,00 -3600,00")}));
        QCOMPARE(fc.opening, -2250.0);
        QCOMPARE(fc.firstBelowZero, f.today);
        QCOMPARE(fc.firstBelowLimit, f.today);
        QCOMPARE(fc.lowestDate, QDate(2024, 6, 25));
        QCOMPARE(fc.balanceAt(QDate(2024, 5, 31)), -2550.0);

        // Above zero at first, then below zero, then below the limit on a later day.
        f.db().execute(QStringLiteral("UPDATE BANKAUTOMATIC SET Amount=50 WHERE Id=?"), {rent});
        o.Title = QStringLiteral("Prime");
        o.Amount = 3450;
        o.OperationDate = QDate(2024, 5, 3);
        o.Checked = true;
        f.ledger->InsertBankOperation(o); // real: 1200 - 300 cheque = 900 today
        f.addEntry(QStringLiteral("Voiture"), -1000, QDate(2024, 6, 1), false); // -100 on 01/06
        const BalanceForecast late = balanceForecast(f.db(), f.folder, ForecastScope{f.account, {}}, f.today, 2);
        QCOMPARE(late.firstBelowZero, QDate(2024, 6, 1));
        QCOMPARE(late.firstBelowLimit, QDate(2024, 6, 25)); // -100 - 50 - 400 = -550
        QCOMPARE(late.lowest, -550.0);

        const QString csv = forecastCsv(late);
        QVERIFY(csv.startsWith(QStringLiteral("Date;Compte;Titre;Montant;Solde\r\n15/05/2024;;Solde réel;;1200,00\r\n")));
        QVERIFY(csv.contains(QStringLiteral("01/06/2024;Compte courant;Voiture;-1000,00;-100,00\r\n")));
    }
};

CARTOVANEL_TEST(ForecastTest)
#include "ForecastTest.moc"
