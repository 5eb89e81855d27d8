// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Money.h"
#include "data/Format.h"
#include "support/TestMain.h"

#include <QTest>

#include <cmath>
#include <limits>

class MoneyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The one rounding rule, at the edges where a tolerance and a cent count could part.
    void cents_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("half a cent rounds up") << 0.005 << qint64(1);
        QTest::newRow("minus half a cent rounds down") << -0.005 << qint64(-1);
        QTest::newRow("just under half a cent") << 0.0049999 << qint64(0);
        QTest::newRow("just over minus half a cent") << -0.0049999 << qint64(0);
        QTest::newRow("dust") << 1e-9 << qint64(0);
        QTest::newRow("negative zero") << -0.0 << qint64(0);
        QTest::newRow("a sum's last bits") << 0.1 + 0.2 << qint64(30);
        QTest::newRow("1,005 is stored under its half cent") << 1.005 << qint64(100);
        QTest::newRow("0,015 too, though times 100 it rounds to a half") << 0.015 << qint64(1);
        QTest::newRow("-0,015 alike") << -0.015 << qint64(-1);
        QTest::newRow("an exact half") << 0.125 << qint64(13);
        QTest::newRow("an exact minus half") << -0.125 << qint64(-13);
        QTest::newRow("large") << 9999999.99 << qint64(999999999);
        QTest::newRow("large debit") << -9999999.99 << qint64(-999999999);
        QTest::newRow("largest typed") << 999999999999.99 << qint64(99999999999999);
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        QTest::newRow("infinity held")
            << std::numeric_limits<double>::infinity() << std::numeric_limits<qint64>::max();
        QTest::newRow("minus infinity held")
            << -std::numeric_limits<double>::infinity() << std::numeric_limits<qint64>::min();
    }
    void cents() {
        QFETCH(double, amount);
        QFETCH(qint64, cents);
        QCOMPARE(toCents(amount), cents);
        QCOMPARE(isZeroMoney(amount), cents == 0);
        if (std::isfinite(amount)) {
            const double rounded = roundMoney(amount);
            QCOMPARE(rounded, static_cast<double>(cents) / 100.0);
            QVERIFY(!std::signbit(rounded) || cents < 0); // never "-0"
            QVERIFY(sameMoney(rounded, amount));
        }
    }

    void same_data() {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("sum and its figure") << 0.1 + 0.2 << 0.3 << true;
        QTest::newRow("zero and negative zero") << 0.0 << -0.0 << true;
        QTest::newRow("zero and dust") << 0.0 << -1e-9 << true;
        QTest::newRow("zero and half a cent") << 0.0 << 0.005 << false;
        QTest::newRow("one cent apart") << 12.34 << 12.35 << false;
        QTest::newRow("either side of half a cent") << 0.0049999 << 0.005 << false;
        QTest::newRow("large, one cent apart") << 9999999.99 << 9999999.98 << false;
        QTest::newRow("large, same cent") << 9999999.99 << 9999999.990001 << true;
        QTest::newRow("sign matters") << 0.01 << -0.01 << false;
    }
    void same() {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, same);
        QCOMPARE(sameMoney(a, b), same);
        QCOMPARE(sameMoney(b, a), same);
    }

    // The cent counted is the cent shown, for amounts with a third decimal anywhere in the range.
    void centsAsShown() {
        quint64 state = 88172645463325252ULL;
        for (int i = 0; i < 200000; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const auto mills = static_cast<qint64>(state % 2000000000001ULL) - 1000000000000LL;
            const double amount = static_cast<double>(mills) / 1000.0;
            const qint64 c = toCents(amount);
            const QString expected = (c < 0 ? QStringLiteral("-") : QString()) +
                                     QString::number(std::abs(c) / 100) + QLatin1Char(',') +
                                     QStringLiteral("%1").arg(std::abs(c) % 100, 2, 10, QLatin1Char('0'));
            if (Format::amount(amount) != expected) {
                QFAIL(qPrintable(QStringLiteral("%1: shown %2, counted %3")
                                     .arg(amount, 0, 'g', 17)
                                     .arg(Format::amount(amount), expected)));
            }
        }
    }

    // A hundred thousand times ten cents is exactly ten thousand euros; the double sum is not.
    void sumKeepsCents() {
        MoneySum sum;
        double plain = 0;
        for (int i = 0; i < 100000; ++i) {
            sum += 0.1;
            plain += 0.1;
        }
        QCOMPARE(sum.cents(), qint64(1000000));
        QCOMPARE(sum.value(), 10000.0);
        QVERIFY(plain != 10000.0);
        sum -= 10000.01;
        QCOMPARE(sum.cents(), qint64(-1));
        MoneySum start(-0.004);
        QCOMPARE(start.cents(), qint64(0));
    }

    // Amounts finer than the cent (a Bitcoin account's) add up to what was booked: rounding each to its
    // cent first makes 0,125 + 0,125 the 0,26 the balance would then show.
    void sumKeepsFinerParts() {
        MoneySum sum;
        sum += 0.125;
        sum += 0.125;
        QCOMPARE(sum.value(), 0.25);
        QCOMPARE(sum.cents(), qint64(25));
        MoneySum satoshis;
        for (int i = 0; i < 1000; ++i) {
            satoshis += 0.004;
        }
        QCOMPARE(satoshis.cents(), qint64(400));
    }

    // Past the 64-bit range the sum stays at its end instead of wrapping to the other sign.
    void sumHeldAtItsEnds() {
        MoneySum sum(std::numeric_limits<double>::infinity());
        sum += 1;
        QCOMPARE(sum.micros(), std::numeric_limits<qint64>::max());
        MoneySum down(-std::numeric_limits<double>::infinity());
        down -= 1;
        QCOMPARE(down.micros(), std::numeric_limits<qint64>::min());
        down -= -std::numeric_limits<double>::infinity();
        QCOMPARE(down.micros(), qint64(-1));
    }
};

CARTOVANEL_TEST(MoneyTest)
#include "MoneyTest.moc"
