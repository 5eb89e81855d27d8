// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Fields.h"
#include "exchange/Qif.h"
#include "exchange/TextCodec.h"
#include "exchange/Values.h"
#include "support/TestMain.h"

#include <QTest>

#include <cmath>

using Values::DateOrder;

// The pieces every import is made of: lines, fields, amounts, dates and QIF records.
class ReadersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("own debit") << "-1234,50" << true << -1234.50;
        QTest::newRow("own credit") << "20,00" << true << 20.0;
        QTest::newRow("point") << "1234.50" << true << 1234.50;
        QTest::newRow("plus sign") << "+20,00" << true << 20.0;
        QTest::newRow("blank groups") << "1 234,50" << true << 1234.50;
        QTest::newRow("nbsp groups") << QString::fromUtf8("1\u00a0234,50") << true << 1234.50;
        QTest::newRow("narrow nbsp") << QString::fromUtf8("-1\u202f234\u202f567,89") << true << -1234567.89;
        QTest::newRow("US thousands") << "5,762.36" << true << 5762.36;
        QTest::newRow("US negative") << "-1,234.56" << true << -1234.56;
        QTest::newRow("European thousands") << "1.234,50" << true << 1234.50;
        QTest::newRow("groups without decimals") << "1,234,567" << true << 1234567.0;
        QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
        QTest::newRow("currency after") << QString::fromUtf8("12,50 €") << true << 12.5;
        QTest::newRow("dollar before") << "$1,000.00" << true << 1000.0;
        QTest::newRow("parentheses") << "(12,50)" << true << -12.5;
        QTest::newRow("trailing minus") << "12,50-" << true << -12.5;
        QTest::newRow("no integer part") << ",50" << true << 0.5;
        // A French bank's file: a grouping comma before amounts under a thousand.
        QTest::newRow("stray leading group") << ",300.00" << true << 300.0;
        QTest::newRow("stray leading group, debit") << "-,109.59" << true << -109.59;
        QTest::newRow("beside a real group") << "-1,222.33" << true << -1222.33;
        QTest::newRow("stray group, comma decimal") << ".300,00" << true << 300.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("words") << "douze" << false << 0.0;
        QTest::newRow("two decimal marks") << "1,234,56.7,8" << false << 0.0;
        QTest::newRow("bad groups") << "12,34.56" << false << 0.0;
        QTest::newRow("letters inside") << "12a,50" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("huge") << "1e300" << false << 0.0;
    }
    void amounts() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const std::optional<double> v = Values::readAmount(text);
        QCOMPARE(v.has_value(), ok);
        if (ok) {
            QVERIFY2(std::abs(*v - value) < 1e-9, qPrintable(QString::number(*v, 'f', 4)));
        }
    }

    // "1,234" reads by the file's decimal mark; every other form reads alike whatever the mark.
    void amountsByFileMark_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mark"); // DecimalMark of the file
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("shows"); // decimalMarkOf(text)
        const int autoMark = int(Values::DecimalMark::Auto), comma = int(Values::DecimalMark::Comma),
                  point = int(Values::DecimalMark::Point);
        QTest::newRow("comma, file unknown") << "-1,234" << autoMark << -1.234 << autoMark;
        QTest::newRow("comma groups in a point file") << "-1,234" << point << -1234.0 << autoMark;
        QTest::newRow("point groups in a comma file") << "1.234" << comma << 1234.0 << autoMark;
        QTest::newRow("comma decimal in a comma file") << "1,234" << comma << 1.234 << autoMark;
        QTest::newRow("two decimals show the mark") << "12,50" << point << 12.5 << comma;
        QTest::newRow("lone zero before is a decimal") << "0,500" << point << 0.5 << comma;
        QTest::newRow("both marks") << "5,762.36" << comma << 5762.36 << point;
        QTest::newRow("groups only") << "1.234.567" << point << 1234567.0 << comma;
        QTest::newRow("whole number") << "12" << point << 12.0 << autoMark;
        QTest::newRow("stray group, point file") << "-,300" << point << -300.0 << autoMark;
        QTest::newRow("no integer part, comma file") << ",300" << comma << 0.3 << autoMark;
    }
    void amountsByFileMark() {
        QFETCH(QString, text);
        QFETCH(int, mark);
        QFETCH(double, value);
        QFETCH(int, shows);
        const std::optional<double> v = Values::readAmount(text, Values::DecimalMark(mark));
        QVERIFY(v.has_value());
        QVERIFY2(std::abs(*v - value) < 1e-9, qPrintable(QString::number(*v, 'f', 4)));
        QCOMPARE(int(Values::decimalMarkOf(text)), shows);

        Values::DecimalMarkVote vote;
        for (const char* a : {"1,234", "12.50", "7"}) {
            vote.add(QString::fromLatin1(a));
        }
        QCOMPARE(vote.result(), Values::DecimalMark::Point);
        vote.add(u"3,10");
        QCOMPARE(vote.result(), Values::DecimalMark::Auto); // the file writes both: each value alone
    }

    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("order"); // DateOrder
        QTest::addColumn<QDate>("date");  // invalid: not read
        const int dm = int(DateOrder::DayMonth), md = int(DateOrder::MonthDay);
        QTest::newRow("own form") << "15/03/2008" << dm << QDate(2008, 3, 15);
        QTest::newRow("short day and month") << "5/1/2008" << dm << QDate(2008, 1, 5);
        QTest::newRow("US") << "1/31/95" << md << QDate(1995, 1, 31);
        QTest::newRow("quicken quote year") << "1/31'05" << md << QDate(2005, 1, 31);
        QTest::newRow("quicken padded") << " 1/ 5'04" << md << QDate(2004, 1, 5);
        QTest::newRow("quote four-digit year") << "12/31'2005" << md << QDate(2005, 12, 31);
        QTest::newRow("dots") << "31.01.2008" << dm << QDate(2008, 1, 31);
        QTest::newRow("dashes two-digit") << "31-01-08" << dm << QDate(2008, 1, 31);
        QTest::newRow("pivot 1970") << "01/01/70" << dm << QDate(1970, 1, 1);
        QTest::newRow("ISO") << "2008-01-31" << md << QDate(2008, 1, 31);
        QTest::newRow("compact") << "20080131" << dm << QDate(2008, 1, 31);
        QTest::newRow("with time") << "05/01/2008 00:00:00" << dm << QDate(2008, 1, 5);
        QTest::newRow("not a calendar date") << "31/02/2024" << dm << QDate();
        QTest::newRow("year out of range") << "01/01/2100" << dm << QDate();
        QTest::newRow("mixed separators") << "01/02-2008" << dm << QDate();
        QTest::newRow("words") << "hier" << dm << QDate();
        QTest::newRow("too many numbers") << "1/2/3/4" << dm << QDate();
        QTest::newRow("month 13") << "13/13/2008" << dm << QDate();
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(int, order);
        QFETCH(QDate, date);
        const std::optional<Values::DateParts> p = Values::dateParts(text);
        const QDate got = p ? Values::toDate(*p, DateOrder(order)) : QDate();
        QCOMPARE(got, date);
    }

    // The dates of QIF files as programs and bank sites write them, read as outside input: each form
    // the format allows, text after a complete date set aside (a time of day is no remark), and
    // near-dates refused.
    void qifDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("order"); // DateOrder
        QTest::addColumn<QDate>("date");  // invalid: not read
        QTest::addColumn<QString>("trailing");
        const int dm = int(DateOrder::DayMonth), md = int(DateOrder::MonthDay);
        QTest::newRow("bank site, three-digit year and text")
            << "03/25/099Share Withdrawal" << md << QDate(1999, 3, 25) << "Share Withdrawal";
        QTest::newRow("three-digit year 2000s") << "3/25/124" << md << QDate(2024, 3, 25) << "";
        QTest::newRow("three-digit year 1900") << "1/1/000" << dm << QDate(1900, 1, 1) << "";
        QTest::newRow("padded day, quote year") << "1/ 2'98" << md << QDate(2098, 1, 2) << "";
        QTest::newRow("quote, blank-padded 2000") << "1/ 5' 0" << md << QDate(2000, 1, 5) << "";
        QTest::newRow("quote, one digit") << "12/31'9" << md << QDate(2009, 12, 31) << "";
        QTest::newRow("four-digit, day first") << "01/02/1998" << dm << QDate(1998, 2, 1) << "";
        QTest::newRow("four-digit, month first") << "01/02/1998" << md << QDate(1998, 1, 2) << "";
        QTest::newRow("dots, two-digit year") << "1.2.98" << dm << QDate(1998, 2, 1) << "";
        QTest::newRow("dashes, month first") << "03-25-99" << md << QDate(1999, 3, 25) << "";
        QTest::newRow("ISO") << "2024-03-25" << dm << QDate(2024, 3, 25) << "";
        QTest::newRow("ISO with slashes") << "2024/03/25" << md << QDate(2024, 3, 25) << "";
        QTest::newRow("ISO with time") << "2024-03-25T10:30:00" << dm << QDate(2024, 3, 25) << "";
        QTest::newRow("time after a blank") << "25/03/2024 10:30" << dm << QDate(2024, 3, 25) << "";
        QTest::newRow("text after a blank") << "25/03/2024 virement: mars" << dm << QDate(2024, 3, 25)
                                            << "virement: mars";
        QTest::newRow("compact with text") << "20240325 x" << dm << QDate(2024, 3, 25) << "x";
        QTest::newRow("a fourth number") << "03/25/99/1" << md << QDate() << "";
        QTest::newRow("five-digit year") << "03/25/19100" << md << QDate() << "";
        QTest::newRow("two numbers and text") << "03/25 Share" << md << QDate() << "";
        QTest::newRow("text first") << "le 03/25/99" << md << QDate() << "";
        QTest::newRow("quote first") << "3'25/99" << md << QDate() << "";
        QTest::newRow("ISO with a quote") << "2024'03'25" << md << QDate() << "";
        QTest::newRow("long digits") << QString(200, QLatin1Char('9')) << dm << QDate() << "";
    }
    void qifDates() {
        QFETCH(QString, text);
        QFETCH(int, order);
        QFETCH(QDate, date);
        QFETCH(QString, trailing);
        const std::optional<Values::DateParts> p = Values::dateParts(text);
        const QDate got = p ? Values::toDate(*p, DateOrder(order)) : QDate();
        QCOMPARE(got, date);
        if (date.isValid()) {
            QCOMPARE(p->trailing, trailing);
        }
    }

    void dateOrder_data() {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("ambiguous");
        const int dm = int(DateOrder::DayMonth), md = int(DateOrder::MonthDay);
        QTest::newRow("a day above 12") << QStringList{"01/02/2008", "25/02/2008"} << dm << false;
        QTest::newRow("a month above 12") << QStringList{"1/2/05", "1/25/05"} << md << false;
        QTest::newRow("own form only") << QStringList{"01/02/2008", "03/04/2008"} << dm << false;
        QTest::newRow("other form, undecided") << QStringList{"1/2/05", "3/4/05"} << dm << true;
        QTest::newRow("ISO does not vote") << QStringList{"2008-01-31", "1/2'05", "1/30'05"} << md << false;
    }
    void dateOrder() {
        QFETCH(QStringList, dates);
        QFETCH(int, order);
        QFETCH(bool, ambiguous);
        std::vector<Values::DateParts> parts;
        for (const QString& d : dates) {
            parts.push_back(*Values::dateParts(d));
        }
        bool amb = false;
        QCOMPARE(int(Values::detectDateOrder(parts, &amb)), order);
        QCOMPARE(amb, ambiguous);
    }

    void split_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("final separator adds nothing") << "a;b;" << ";" << QStringList{"a", "b"};
        QTest::newRow("empty middle field") << "a;;b" << ";" << QStringList{"a", "", "b"};
        QTest::newRow("empty line") << "" << ";" << QStringList{""};
        QTest::newRow("no separator") << "abc" << ";" << QStringList{"abc"};
        QTest::newRow("two-character separator") << "un||deux" << "||" << QStringList{"un", "deux"};
        QTest::newRow("quoted separator") << "\"a;b\";c" << ";" << QStringList{"a;b", "c"};
        QTest::newRow("doubled quotes") << "\"il dit \"\"oui\"\"\";2" << ";" << QStringList{"il dit \"oui\"", "2"};
        QTest::newRow("quoted line break") << "\"un\ndeux\";3" << ";" << QStringList{"un\ndeux", "3"};
        QTest::newRow("unclosed quote is plain") << "\"abc;def" << ";" << QStringList{"\"abc", "def"};
        QTest::newRow("quote inside a plain value") << "ab\"c;d" << ";" << QStringList{"ab\"c", "d"};
        QTest::newRow("tab") << "1\t2\t3" << "\t" << QStringList{"1", "2", "3"};
    }
    void split() {
        QFETCH(QString, line);
        QFETCH(QString, separator);
        QFETCH(QStringList, fields);
        QCOMPARE(Fields::split(line, separator), fields);
    }

    // Whatever a value holds, writing it and splitting the line gives it back; simple values are written
    // as they stand.
    void quoteRoundTrip_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("values");
        QTest::newRow(";") << ";" << QStringList{"simple", "a;b", "dit \"oui\"", "deux\r\nlignes", "", "\"", ";"};
        // A separator of two characters that could begin inside the end of a value.
        QTest::newRow("||") << "||" << QStringList{"a|", "|b", "x||y", "|", "c"};
        QTest::newRow("ab") << "ab" << QStringList{"xa", "b", "aab", "c"};
    }
    void quoteRoundTrip() {
        QFETCH(QString, separator);
        QFETCH(QStringList, values);
        QString line;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0) {
                line += separator;
            }
            line += Fields::quote(values[i], separator);
        }
        line += separator + "fin";
        QCOMPARE(Fields::split(line, separator), values + QStringList{"fin"});
        QCOMPARE(Fields::quote("Loyer mars", separator), QStringLiteral("Loyer mars"));
    }

    void rejoin_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("joined");
        QTest::newRow("simple form broken line")
            << QStringList{"a;b;c", "1;deb", "ut;3", "4;5;6"} << QStringList{"a;b;c", "1;debut;3", "4;5;6"};
        QTest::newRow("last line stays") << QStringList{"a;b;c", "1;2"} << QStringList{"a;b;c", "1;2"};
        QTest::newRow("too many after joining")
            << QStringList{"a;b;c", "1;2", "3;4;5"} << QStringList{"a;b;c", "1;2", "3;4;5"};
        QTest::newRow("quoted line break")
            << QStringList{"a;b;c", "1;\"deux", "lignes\";3"} << QStringList{"a;b;c", "1;\"deux\nlignes\";3"};
        QTest::newRow("quote never closes")
            << QStringList{"a;b", "\"x;1", "y;2", "z;3"} << QStringList{"a;b", "\"x;1", "y;2", "z;3"};
    }
    void rejoin() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, joined);
        QCOMPARE(Fields::rejoinBrokenLines(lines, ";"), joined);
    }

    void decoding() {
        const QString text = QString::fromUtf8("Café € œ");
        QCOMPARE(TextCodec::decode(text.toUtf8()), text);
        QCOMPARE(TextCodec::decode(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
        QCOMPARE(TextCodec::decode(QByteArray("Caf\xE9 \x80 \x9C")), text);
        qint64 missing = -1;
        const QByteArray bytes = TextCodec::encodeWindows1252(QString::fromUtf8("Café € ✓ 😀"), &missing);
        QCOMPARE(bytes, QByteArray("Caf\xE9 \x80 ? ?"));
        QCOMPARE(missing, 2);
        QCOMPARE(TextCodec::splitLines("a\r\nb\nc\rd\r\n"), (QStringList{"a", "b", "c", "d"}));
    }

    // Stored UTF-8 straight to Windows-1252 gives the bytes of the QString route, or declines (and
    // leaves the count alone) for what it does not cover.
    void utf8ToWindows1252_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<bool>("covered");
        QTest::newRow("ASCII") << QByteArray("Loyer mars") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("NUL inside") << QByteArray("a\0b", 3) << true;
        QTest::newRow("accents") << QByteArray("Caf\xC3\xA9 cr\xC3\xA8me \xC3\xBF") << true;
        QTest::newRow("code page above 0x100") << QByteArray("\xC5\x93\xC5\xA0\xC6\x92\xCB\x86\xCB\x9C") << true;
        QTest::newRow("C1 controls") << QByteArray("\xC2\x80\xC2\x81\xC2\x8D\xC2\x9F") << true;
        QTest::newRow("outside two-byte") << QByteArray("\xD0\x96\xC4\x80") << true;
        QTest::newRow("punctuation") << QByteArray("\xE2\x82\xAC \xE2\x80\x99\xE2\x80\x9C\xE2\x80\xA6\xE2\x84\xA2") << true;
        QTest::newRow("outside punctuation") << QByteArray("\xE2\x9C\x93 \xE2\x80\xAF") << true;
        QTest::newRow("other script") << QByteArray("\xE0\xA4\xA4") << false;
        QTest::newRow("four bytes") << QByteArray("Zo\xC3\xAB \xF0\x9F\x98\x80") << false;
        QTest::newRow("byte-order mark first") << QByteArray("\xEF\xBB\xBF" "bom") << false;
        QTest::newRow("cut sequence") << QByteArray("fin\xE2\x82") << false;
        QTest::newRow("lone lead") << QByteArray("\xC3(") << false;
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("stray continuation") << QByteArray("a\x80") << false;
    }
    void utf8ToWindows1252() {
        QFETCH(QByteArray, utf8);
        QFETCH(bool, covered);
        qint64 expectedMissing = 0;
        const QByteArray expected = TextCodec::encodeWindows1252(QString::fromUtf8(utf8), &expectedMissing);
        QByteArray out(utf8.size(), '#');
        qint64 missing = 5;
        const char* end = TextCodec::writeWindows1252Utf8(out.data(), utf8, missing);
        QCOMPARE(end != nullptr, covered);
        if (covered) {
            QCOMPARE(QByteArray(out.constData(), end - out.constData()), expected);
            QCOMPARE(missing, 5 + expectedMissing);
        } else {
            QCOMPARE(missing, 5);
        }
    }

    void hostileBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QByteArray binary(4096, '\0');
        for (int i = 0; i < binary.size(); ++i) {
            binary[i] = char((i * 37) % 256);
        }
        QTest::newRow("binary") << binary << "binaires";
        QTest::newRow("10 MB line") << QByteArray(10 * 1024 * 1024, 'x') << "caractères";
        QTest::newRow("a million columns") << QByteArray("Date") + QByteArray(1000000, ';') << "caractères";
    }
    void hostileBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            TextCodec::linesOf(bytes);
            QFAIL("the bytes were taken for a text file");
        } catch (const TextCodec::FileRefused& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
    }

    void qifRecords() {
        const QStringList lines = {"!Type:Bank", "D1/31'05", "T-80.00", "PShop", "SA:B", "E memo", "$-50.00",
                                   "S[Livret]", "$-30.00", "^", "!Type:Memorized", "T-9.99", "^",
                                   "!Type:Bank", "D2/1'05", "T1.00"};
        const Qif::File f = Qif::read(lines);
        QCOMPARE(f.records.size(), size_t(1));
        QVERIFY(f.colonCategories);
        QCOMPARE(f.records[0].splits.size(), size_t(2));
        QCOMPARE(f.records[0].splits[1].amount, QStringLiteral("-30.00"));
        // The record cut off by the end of the file is reported, not lost silently.
        QCOMPARE(f.problems.size(), size_t(1));
        QCOMPARE(f.problems[0].line, 15);

        QString transfer;
        QCOMPARE(Qif::categoryText("Loisirs:Cinéma", false, &transfer), QStringLiteral("Loisirs/Cinéma"));
        QCOMPARE(Qif::categoryText("Loisirs:Resto/Vacances", false, &transfer), QStringLiteral("Loisirs/Resto"));
        QCOMPARE(Qif::categoryText("Loisirs:Resto/Vacances", true, &transfer), QStringLiteral("Loisirs/Resto"));
        QCOMPARE(Qif::categoryText("Logement/Loyer", true, &transfer), QStringLiteral("Logement/Loyer"));
        QCOMPARE(Qif::categoryText("Voyage/Pro", false, &transfer), QStringLiteral("Voyage"));
        QCOMPARE(Qif::categoryText("[Livret bleu]", false, &transfer), QString());
        QCOMPARE(transfer, QStringLiteral("Livret bleu"));

        QVERIFY(!f.ownHeader);
        QVERIFY(Qif::read({"", "!type:Bank", "D1/2/2008"}).ownHeader);
        QVERIFY(!f.statesGiven);
        QVERIFY(Qif::read({"!Type:Bank", "D1/2/2008", "T1", "C", "^"}).statesGiven);
        for (const char* yes : {"*", "X", "x", "c", "R", " X "}) {
            QVERIFY2(Qif::isCleared(QString::fromLatin1(yes)), yes);
        }
        for (const char* no : {"", " ", "?", "XX"}) {
            QVERIFY2(!Qif::isCleared(QString::fromLatin1(no)), no);
        }
        QCOMPARE(Qif::joinTitle("Carrefour", "courses"), QStringLiteral("Carrefour - courses"));
        QCOMPARE(Qif::joinTitle("", " courses "), QStringLiteral("courses"));
        QCOMPARE(Qif::joinTitle("Carrefour", "Carrefour"), QStringLiteral("Carrefour"));
        QCOMPARE(Qif::joinTitle("Carrefour", ""), QStringLiteral("Carrefour"));
    }
};

CARTOVANEL_TEST(ReadersTest)
#include "ReadersTest.moc"
