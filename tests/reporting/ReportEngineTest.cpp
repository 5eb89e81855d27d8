// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/BankIdentity.h"
#include "reporting/Reports.h"
#include "reporting/ReportLayout.h"
#include "reporting/ReportSql.h"
#include "support/TestMain.h"

#include "ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Clause = std::optional<QString>;
// Lets an optional string travel through Qt Test's data table, where addColumn and QFETCH need a
// declared metatype. The optional keeps two cases apart: an unset clause leaves the file's own
// line as it is, a set one replaces or adds it.
Q_DECLARE_METATYPE(Clause)

// What the engine does with a report's files and rows.
class ReportEngineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls clauses() once per row added here. The column names and types must match the
    // QFETCH lines there, since the match is made at run time and not by the compiler.
    void clauses_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Clause>("where");
        QTest::addColumn<Clause>("having");
        QTest::addColumn<Clause>("orderBy");
        QTest::addColumn<QString>("expected");
        // The text ends with a line feed, so splitting it yields an empty last element. The
        // expected texts have no trailing line feed, which means that blank end has to be dropped.
        const QString full = QStringLiteral("comment\nSELECT a\nFROM T\nWHERE x=1\nORDER BY a\n");
        QTest::newRow("nothing given: first line dropped")
            << full << Clause() << Clause() << Clause() << QStringLiteral("SELECT a\nFROM T\nWHERE x=1\nORDER BY a");
        // Clause values carry no keyword: "y=:v" comes out as "WHERE y=:v", with the keyword
        // written by the builder.
        QTest::newRow("where and order replace their lines")
            << full << Clause("y=:v") << Clause() << Clause("b DESC")
            << QStringLiteral("SELECT a\nFROM T\nWHERE y=:v\nORDER BY b DESC");
        // ORDER BY counts as the last line here although the file ends with a line feed, so the
        // blank end must be gone before the place for HAVING is chosen.
        QTest::newRow("having before an order by last line")
            << full << Clause() << Clause("count(*)>1") << Clause()
            << QStringLiteral("SELECT a\nFROM T\nWHERE x=1\nHAVING count(*)>1\nORDER BY a");
        QTest::newRow("having at the end without order by")
            << QStringLiteral("c\nSELECT a\nFROM T\nGROUP BY a") << Clause() << Clause("a>0") << Clause()
            << QStringLiteral("SELECT a\nFROM T\nGROUP BY a\nHAVING a>0");
        QTest::newRow("having replaces its line")
            << QStringLiteral("c\nSELECT a\nFROM T\nGROUP BY a\nHAVING a>5\nORDER BY a") << Clause() << Clause("a>0")
            << Clause() << QStringLiteral("SELECT a\nFROM T\nGROUP BY a\nHAVING a>0\nORDER BY a");
        // With no WHERE line to replace, the clause cannot simply be appended: SQL wants it after
        // FROM and ahead of GROUP BY.
        QTest::newRow("where missing goes before group by")
            << QStringLiteral("c\r\nSELECT a\nFROM T\nGROUP BY a\nORDER BY a") << Clause("a=:k") << Clause()
            << Clause() << QStringLiteral("SELECT a\nFROM T\nWHERE a=:k\nGROUP BY a\nORDER BY a");
        // Replaced lines come out with an upper-case keyword and no indent, while lines without a
        // clause keep their own case and leading blanks.
        QTest::newRow("keywords read without case or leading blanks")
            << QStringLiteral("c\nselect a\n  from T\n  where x=1\norder by a") << Clause("z=2") << Clause()
            << Clause("c") << QStringLiteral("select a\n  from T\nWHERE z=2\nORDER BY c");
        // "ORDER BY" inside a longer last line still counts as the order line for the HAVING rule.
        QTest::newRow("having before a last line holding order by")
            << QStringLiteral("c\nSELECT a\nFROM T\nGROUP BY a ORDER BY a") << Clause() << Clause("a>0") << Clause()
            << QStringLiteral("SELECT a\nFROM T\nHAVING a>0\nGROUP BY a ORDER BY a");
    }
    void clauses() {
        QFETCH(QString, file);
        QFETCH(Clause, where);
        QFETCH(Clause, having);
        QFETCH(Clause, orderBy);
        QFETCH(QString, expected);
        QString text = file;
        // buildReportSql takes lines already split, so carriage returns are removed before the
        // split on line feeds.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        ReportClauses c;
        c.where = where;
        c.having = having;
        c.orderBy = orderBy;
        QCOMPARE(buildReportSql(text.split(QLatin1Char('\n')), c), expected);
    }

    void fromClauseReplaced() {
        ReportClauses c;
        c.from = QStringLiteral("U INNER JOIN V ON U.a=V.a");
        // The first element stands for the title line and is dropped even from a list built by
        // hand. The given FROM value replaces the whole line, joins included.
        QCOMPARE(buildReportSql({"c", "SELECT a", "FROM T", "WHERE 1"}, c),
                 QStringLiteral("SELECT a\nFROM U INNER JOIN V ON U.a=V.a\nWHERE 1"));
    }

    // Each row holds two independent checks, a RIB and an IBAN, and their results may differ, as
    // in the German row.
    void bankIdentity_data() {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("ribOk");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("ibanOk");
        // The key is 97 - ((89 x bank + 15 x counter + 3 x account) mod 97). Here the sum is
        // 37039707252, which leaves 8, and 97 - 8 = 89.
        QTest::newRow("valid") << "30006" << "00001" << "12345678901" << "89" << true
                               << "FR76 3000 6000 0112 3456 7890 189" << true;
        // The two checks read a letter differently: in the RIB sum M counts as 4, giving
        // 05000134026 and key 06, while in the IBAN it becomes 22.
        QTest::newRow("letters in the account number") << "20041" << "01005" << "0500013M026" << "06" << true
                                                       << "FR1420041010050500013M02606" << true;
        // The IBAN ends with the RIB key, so one wrong digit breaks both. Lowering it by 1 moves
        // the IBAN's remainder modulo 97 from the required 1 to 71.
        QTest::newRow("key off by one") << "30006" << "00001" << "12345678901" << "88" << false
                                        << "FR76 3000 6000 0112 3456 7890 188" << false;
        QTest::newRow("lower case and blanks") << "30006" << "00001" << "12345678901" << " 89 " << true
                                               << "fr7630006000011234567890189" << true;
        // The bank code holds the letter O in place of zeros. Letters are accepted in the account
        // number but not here.
        QTest::newRow("not digits") << "3OOO6" << "00001" << "12345678901" << "89" << false << "FR76" << false;
        // One digit is missing: 26 characters, where a French IBAN has 27.
        QTest::newRow("french iban of the wrong length")
            << "" << "" << "" << "" << false << "FR763000600001123456789018" << false;
        // 22 characters is right for Germany, so the French length must not be asked of other
        // countries. The empty RIB fields must give false.
        QTest::newRow("german iban") << "" << "" << "" << "" << false << "DE89 3704 0044 0532 0130 00" << true;
    }
    void bankIdentity() {
        QFETCH(QString, bank);
        QFETCH(QString, counter);
        QFETCH(QString, number);
        QFETCH(QString, key);
        QFETCH(bool, ribOk);
        QFETCH(QString, iban);
        QFETCH(bool, ibanOk);
        QCOMPARE(BankIdentity::ribKeyValid(bank, counter, number, key), ribOk);
        QCOMPARE(BankIdentity::ibanValid(iban), ibanOk);
    }

    void ibanGroupsOfFour() {
        // Input is put in upper case as well as grouped. 27 characters make six groups of four and
        // a last one of three, with no trailing blank.
        QCOMPARE(BankIdentity::groupIban(QStringLiteral("fr7630006000011234567890189")),
                 QStringLiteral("FR76 3000 6000 0112 3456 7890 189"));
    }


    // A definition of the data root's Reports folder, completed and run: the command's clauses in
    // place of the file's, their values bound (one the file does not name is left out), a HAVING put
    // before the ORDER BY line.
    void userDefinitionRunsWithBoundValues() {
        ReportFixture f;
        f.op(f.account, QDate(2025, 1, 2), QStringLiteral("L'épicerie"), -30);
        f.op(f.account, QDate(2025, 1, 3), QStringLiteral("L'épicerie"), -25);
        f.op(f.account, QDate(2025, 1, 4), QStringLiteral("Cinéma"), -9);
        // At -500 this row would pass the HAVING limit, so only the bound account keeps it out of
        // the result.
        f.op(f.other, QDate(2025, 1, 4), QStringLiteral("Autre"), -500);
        QDir().mkpath(f.root() + QStringLiteral("Reports"));
        QFile file(f.root() + QStringLiteral("Reports/Essai.rpt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file's WHERE 1=0 returns nothing, so a row in the result proves that the request's
        // clause took its place. In the escapes, the character after \xa9 must not be a
        // hexadecimal digit, or the compiler would read it as part of the escape.
        file.write("D\xc3\xa9penses par libell\xc3\xa9\r\n"
                   "SELECT BANKOPERATION.Title, SUM(BANKOPERATION.Amount) AS Total\r\n"
                   "FROM BANKOPERATION\r\n"
                   "WHERE 1=0\r\n"
                   "GROUP BY BANKOPERATION.Title\r\n"
                   "ORDER BY BANKOPERATION.Title\r\n");
        file.close();
        ReportRequest r;
        r.name = QStringLiteral("Essai");
        r.clauses.where = QStringLiteral("BANKOPERATION.Id_Bank=:account");
        r.clauses.having = QStringLiteral("SUM(BANKOPERATION.Amount)<:limit");
        r.binds = {{QStringLiteral(":account"), f.account},
                   {QStringLiteral(":limit"), -10.0},
                   {QStringLiteral(":begin"), QStringLiteral("2025-01-01")}};
        const ReportData d = Reports(*f.core->bank, f.core->paths).run(r);
        QCOMPARE(d.columns, QStringList({"Title", "Total"}));
        // The two grocery rows add up to -55, below the limit of -10; the cinema's -9 is not, so
        // one group remains.
        QCOMPARE(static_cast<int>(d.rows.size()), 1);
        // The column is named "Title" and asked for as "title": value() finds columns without
        // regard to case.
        QCOMPARE(d.value(0, QStringLiteral("title")).toString(), QStringLiteral("L'épicerie"));
        QCOMPARE(d.value(0, QStringLiteral("Total")).toDouble(), -55.0);
    }

    // A layout saved by a Windows editor: UTF-8 behind a byte-order mark, or Windows-1252.
    void layoutFromAWindowsEditor_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF[Page]\r\nSize=A5\r\n[PageHeader]\r\n"
                                                       "Text=0|0|50|5|left|||Relev\xC3\xA9\r\n");
        // A lone E9 byte followed by a carriage return is not valid UTF-8, which is what tells
        // this row's encoding from the other's. The layout has no mark to go by.
        QTest::newRow("windows-1252") << QByteArray("[Page]\r\nSize=A5\r\n[PageHeader]\r\n"
                                                    "Text=0|0|50|5|left|||Relev\xE9\r\n");
    }
    void layoutFromAWindowsEditor() {
        QFETCH(QByteArray, bytes);
        ReportFixture f;
        QDir().mkpath(f.root() + QStringLiteral("Reports"));
        QFile file(f.root() + QStringLiteral("Reports/Essai.layout"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const ReportLayout l = Reports(*f.core->bank, f.core->paths).layout(QStringLiteral("Essai"));
        QCOMPARE(l.pageSize, QPageSize::A5);
        QCOMPARE(static_cast<int>(l.pageHeader.items.size()), 1);
        QCOMPARE(l.pageHeader.items[0].text, QStringLiteral("Relevé"));
    }

    // A statement the database refuses is told, not shown as an empty report.
    void brokenDefinitionIsAnError() {
        ReportFixture f;
        QDir().mkpath(f.root() + QStringLiteral("Reports"));
        QFile file(f.root() + QStringLiteral("Reports/Casse.rpt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The "x" line is dropped as the title, so the SELECT on a table that does not exist is
        // what reaches the database.
        file.write("x\nSELECT Nothing FROM NOTABLE\n");
        file.close();
        ReportRequest r;
        r.name = QStringLiteral("Casse");
        QVERIFY_THROWS_EXCEPTION(DbError, Reports(*f.core->bank, f.core->paths).run(r));
    }

    // Lines are counted from 1 over the whole text, section headings included: in the first row
    // [Nope] is the third line.
    void layoutErrorsNameTheLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("unknown section") << "[Page]\nSize=A4\n[Nope]" << "ligne 3";
        QTest::newRow("bad number") << "[Columns]\nColumn=a|A|large|left|text" << "ligne 2";
        QTest::newRow("text with too few fields") << "[Summary]\nHeight=3\nText=0|0|10" << "ligne 3";
        QTest::newRow("key outside a section") << "Height=3" << "ligne 1";
        QTest::newRow("bad colour") << "[Columns]\nShade=#zzzzzz" << "ligne 2";
        // "inf" is a valid spelling of a floating-point number, so a successful conversion is not
        // enough: the value must also be finite.
        QTest::newRow("infinite size") << "[Summary]\nHeight=inf" << "ligne 2";
        // 1e30 is finite but far beyond an int, so the range has to be checked before the count is
        // converted.
        QTest::newRow("copies beyond a number") << "[Form]\nHeight=10\nCopies=1e30" << "ligne 3";
    }
    void layoutErrorsNameTheLine() {
        QFETCH(QString, text);
        QFETCH(QString, line);
        try {
            ReportLayout::parse(text, QStringLiteral("Essai"));
            // Reached only if parse accepts the text; without it a layout wrongly accepted would
            // pass the test.
            QFAIL("no error");
        } catch (const ReportError& e) {
            // The message must name both the line and the report. The failing text is printed,
            // since the row's name alone would not show what was said.
            QVERIFY2(e.text().contains(line) && e.text().contains(QStringLiteral("Essai")), qPrintable(e.text()));
        }
    }

    // A name that leads out of the Reports folder must end like an unknown one, in ReportError.
    // DbError is kept for a definition that was found but whose statement the database refuses.
    void missingOrForeignReportIsAnError_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "Inconnu";
        QTest::newRow("outside the folder") << "../compte";
        QTest::newRow("absolute") << "/etc/passwd";
    }
    void missingOrForeignReportIsAnError() {
        QFETCH(QString, name);
        ReportFixture f;
        ReportRequest r;
        r.name = name;
        QVERIFY_THROWS_EXCEPTION(ReportError, Reports(*f.core->bank, f.core->paths).run(r));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it, or the
// definitions Q_OBJECT declares would be missing at link time.
CARTOVANEL_TEST(ReportEngineTest)
#include "ReportEngineTest.moc"
