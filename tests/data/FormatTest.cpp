// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Format.h"
#include "support/TestMain.h"

#include <QTest>

#include <cmath>

class FormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amount_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("credit") << 1234.5 << "1234,50";
        QTest::newRow("debit") << -12.346 << "-12,35";
        QTest::newRow("no thousands separator") << 1234567.891 << "1234567,89";
        QTest::newRow("zero") << 0.0 << "0,00";
        QTest::newRow("rounds to minus zero") << -0.004 << "0,00";
    }
    void amount() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Format::amount(value), text);
        QCOMPARE(Format::money(value, QStringLiteral("€")), text + QStringLiteral(" €"));
    }

    void parseAmount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("signedField");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "12,50" << false << true << 12.5;
        QTest::newRow("point") << "12.50" << false << true << 12.5;
        QTest::newRow("one decimal") << "12,5" << false << true << 12.5;
        QTest::newRow("whole") << "12" << false << true << 12.0;
        QTest::newRow("surrounding blanks") << " 12,50 " << false << true << 12.5;
        QTest::newRow("empty is zero") << "" << false << true << 0.0;
        QTest::newRow("blank is zero") << "   " << false << true << 0.0;
        QTest::newRow("narrow no-break groups") << QStringLiteral("1\u202F234,56") << false << true << 1234.56;
        QTest::newRow("no-break group") << QStringLiteral("1\u00A0234") << false << true << 1234.0;
        QTest::newRow("blank groups") << "1 234 567,89" << false << true << 1234567.89;
        QTest::newRow("currency sign after") << QStringLiteral("15 €") << false << true << 15.0;
        QTest::newRow("currency sign stuck") << QStringLiteral("15€") << false << true << 15.0;
        QTest::newRow("currency code after") << "20,5 EUR" << false << true << 20.5;
        QTest::newRow("largest") << "999 999 999 999,99" << false << true << 999999999999.99;
        QTest::newRow("signed debit") << "-3,2" << true << true << -3.2;
        QTest::newRow("signed zero") << "-0" << true << true << 0.0;
        // Refused: each of these was once stored as something else.
        QTest::newRow("sign in a debit field") << "-12" << false << false << 0.0;
        QTest::newRow("two decimal marks") << "1.234,56" << false << false << 0.0;
        QTest::newRow("letter after") << "12,5x" << false << false << 0.0;
        QTest::newRow("letters") << "abc" << false << false << 0.0;
        QTest::newRow("exponent") << "1e3" << true << false << 0.0;
        QTest::newRow("huge exponent") << "1e308" << true << false << 0.0;
        QTest::newRow("infinity") << "inf" << true << false << 0.0;
        QTest::newRow("not a number") << "nan" << true << false << 0.0;
        QTest::newRow("too large") << "9999999999999999999" << false << false << 0.0;
        QTest::newRow("one cent too large") << "1000000000000" << false << false << 0.0;
        QTest::newRow("third decimal") << "0,001" << false << false << 0.0;
        QTest::newRow("mark without decimals") << "12," << false << false << 0.0;
        QTest::newRow("short group") << "12 34" << false << false << 0.0;
        QTest::newRow("long first group") << "1234 567" << false << false << 0.0;
        QTest::newRow("sign only") << "-" << true << false << 0.0;
        QTest::newRow("blank after the sign") << "- 12" << true << false << 0.0;
        QTest::newRow("two currencies") << QStringLiteral("12 € €") << false << false << 0.0;
        QTest::newRow("other code") << "12 ABC" << false << false << 0.0;
        QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << false << false << 0.0;
    }
    void parseAmount() {
        QFETCH(QString, text);
        QFETCH(bool, signedField);
        QFETCH(bool, ok);
        QFETCH(double, value);
        bool good = !ok;
        const double v = Format::parseAmount(
            text, &good, signedField ? Format::AmountSign::Signed : Format::AmountSign::Unsigned);
        QCOMPARE(good, ok);
        QCOMPARE(v, value);
        QVERIFY(std::isfinite(v));
    }

    void parseNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("rate") << "3,125" << true << 3.125;
        QTest::newRow("whole") << "240" << true << 240.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("sign") << "-2" << false << 0.0;
    }
    void parseNumber() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        bool good = !ok;
        QCOMPARE(Format::parseNumber(text, &good), value);
        QCOMPARE(good, ok);
    }

    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("valid") << "05/03/2024" << QDate(2024, 3, 5);
        QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);
        QTest::newRow("no leap day") << "29/02/2023" << QDate();
        QTest::newRow("year 1899") << "31/12/1899" << QDate();
        QTest::newRow("year 2099") << "31/12/2099" << QDate(2099, 12, 31);
        QTest::newRow("year 2100") << "01/01/2100" << QDate();
        QTest::newRow("short") << "5/3/2024" << QDate();
        QTest::newRow("other separator") << "05-03-2024" << QDate();
        QTest::newRow("no 31 February") << "31/02/2024" << QDate();
        QTest::newRow("zeros") << "00/00/0000" << QDate();
        QTest::newRow("blank in the day") << " 1/01/2024" << QDate();
        QTest::newRow("blank after the day") << "1 /01/2024" << QDate();
        QTest::newRow("sign in the day") << "+1/01/2024" << QDate();
        QTest::newRow("without slashes") << "28122026  " << QDate();
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(Format::parseDate(text), date);
        QCOMPARE(Format::isValidDateText(text), date.isValid());
        if (date.isValid()) {
            QCOMPARE(Format::date(date), text);
        }
    }

    void blankDates() {
        QVERIFY(Format::isBlankDateText(QString()));
        QVERIFY(Format::isBlankDateText(QStringLiteral("//")));
        QVERIFY(Format::isBlankDateText(QStringLiteral("__/__/____")));
        QVERIFY(!Format::isBlankDateText(QStringLiteral("1//")));
    }
};

CARTOVANEL_TEST(FormatTest)
#include "FormatTest.moc"
