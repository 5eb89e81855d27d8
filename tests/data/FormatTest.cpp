#include "data/Format.h"
#include "support/TestMain.h"

#include <QTest>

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
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "12,50" << true << 12.5;
        QTest::newRow("point") << "12.50" << true << 12.5;
        QTest::newRow("negative") << "-3,2" << true << -3.2;
        QTest::newRow("french group separators") << QStringLiteral("1\u202F234,56") << true << 1234.56;
        QTest::newRow("no-break space") << QStringLiteral("1\u00A0234") << true << 1234.0;
        QTest::newRow("currency typed after") << QStringLiteral("15 €") << true << 15.0;
        QTest::newRow("empty is zero") << "" << true << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("letters after digits") << "12abc" << false << 0.0;
        QTest::newRow("currency code after") << "20,5 EUR" << true << 20.5;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("two decimal marks") << "1.234,56" << false << 0.0;
    }
    void parseAmount() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        bool good = !ok;
        QCOMPARE(Format::parseAmount(text, &good), value);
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
};

CARTOVANEL_TEST(FormatTest)
#include "FormatTest.moc"
