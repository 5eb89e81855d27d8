// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExchangeFixture.h"
#include "support/TestMain.h"

#include <QSqlQuery>

using Exchange::Duplicates;
using Values::DateOrder;

// A QIF file imported by batches (importQifFile, what compte-cli runs) stores what the whole-file
// import stores: the same operations, categories, duplicates found and lines reported.
class QifStreamTest : public QObject {
    Q_OBJECT

    // Every stored operation of the account as one comparable line.
    static QStringList stored(ExchangeFixture& f, qint64 account) {
        QSqlQuery q = f.db().exec(
            QStringLiteral("SELECT o.OperationDate, o.Title, o.Reference, o.OperationType, o.Category, "
                           "ROUND(o.Amount*100), o.Checked, COALESCE(c.Title, ''), COALESCE(s.Title, '') "
                           "FROM BANKOPERATION o LEFT JOIN BANKCATEGORY c ON c.Id=o.Id_Category "
                           "LEFT JOIN BANKCATEGORY s ON s.Id=o.Id_SubCategory WHERE o.Id_Bank=? AND "
                           "o.Id_Automatic<>-99 ORDER BY o.Id"),
            {account});
        QStringList out;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 9; ++i) {
                fields << q.value(i).toString();
            }
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }

    static QStringList balances(ExchangeFixture& f, qint64 account) {
        QSqlQuery q = f.db().exec(
            QStringLiteral("SELECT ROUND(RealBalance*100), ROUND(EstimatedBalance*100) FROM BANKACCOUNT WHERE Id=?"),
            {account});
        q.next();
        return {q.value(0).toString(), q.value(1).toString()};
    }

    // A file of n records over two years, with splits, a transfer, uncleared ones and one unreadable
    // date every thousand, in the comma-decimal, day-first form of a French bank.
    static QByteArray longFile(int n) {
        QByteArray out("!Type:Bank\r\n");
        for (int i = 0; i < n; ++i) {
            const QDate d = QDate(2024, 1, 1).addDays(i % 730);
            out += "D" + (i % 1000 == 999 ? QByteArray("31/02/2024") : d.toString("dd/MM/yyyy").toLatin1()) + "\r\n";
            out += "T-" + QByteArray::number(10 + i % 300) + "," + QByteArray::number(10 + i % 90) + "\r\n";
            out += "PMagasin " + QByteArray::number(i % 53) + (i % 7 == 0 ? " \xC3\xA9t\xC3\xA9" : "") + "\r\n";
            if (i % 5 == 0) {
                out += "CX\r\n";
            }
            if (i % 11 == 0) {
                out += "SAlimentation:Pain\r\n$-5,00\r\nSLoisirs\r\n$-" + QByteArray::number(5 + i % 300) + "," +
                       QByteArray::number(10 + i % 90) + "\r\n";
            } else if (i % 13 == 0) {
                out += "L[Livret]\r\n";
            } else {
                out += "LCourses:Semaine " + QByteArray::number(i % 4) + "\r\n";
            }
            out += "^\r\n";
        }
        return out;
    }

private Q_SLOTS:
    void sameAsWholeFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("twice"); // imported again: every line a duplicate
        QTest::newRow("quicken") << fixture("quicken_us.qif") << true;
        QTest::newRow("own form") << fixture("own.qif") << false;
        QTest::newRow("accounts and lists") << fixture("accounts.qif") << false;
        QTest::newRow("no header") << fixture("no_header.qif") << false;
        QTest::newRow("many batches") << QString() << true;
        QTest::newRow("unclosed records") << QStringLiteral("unclosed") << false;
    }
    void sameAsWholeFile() {
        QFETCH(QString, file);
        QFETCH(bool, twice);
        QTemporaryDir dir;
        if (file.isEmpty()) {
            file = dir.filePath(QStringLiteral("long.qif"));
            ExchangeFixture::write(file, longFile(10000));
        } else if (file == QLatin1String("unclosed")) {
            // Records left open by a header and by the end of the file, one of them with a payee only.
            file = dir.filePath(QStringLiteral("unclosed.qif"));
            ExchangeFixture::write(file, "!Type:Bank\nD02/01/2024\nT-3,00\nPPain\n^\nPSeul\n!Type:Bank\n"
                                         "D03/01/2024\nT-4,00\n^\nMNote seule\n");
        }
        // One folder, two accounts: the whole-file import into one, the streamed one into the other.
        ExchangeFixture f;
        const qint64 whole = f.other, streamed = f.account;
        std::vector<Exchange::Unreadable> wholeUnreadable;
        Exchange::ImportResult wholeResult;
        for (int round = 0; round < (twice ? 2 : 1); ++round) {
            const auto plan = Exchange::planQif(f.linesOf(file), DateOrder::Auto, Exchange::knownSubCategories(f.bank()));
            QVERIFY(!plan.dateOrderAmbiguous);
            wholeUnreadable = plan.unreadable;
            wholeResult = Exchange::applyImport(*f.core->dm1, *f.core->bank, whole, plan, Duplicates::Skip);
            const Exchange::FileImport r =
                Exchange::importQifFile(*f.core->dm1, *f.core->bank, streamed, file, DateOrder::Auto,
                                        Duplicates::Skip, Exchange::knownSubCategories(f.bank()));
            QCOMPARE(r.result.imported, wholeResult.imported);
            QCOMPARE(r.result.duplicates, wholeResult.duplicates);
            QCOMPARE(r.result.unreadable, wholeResult.unreadable);
            QCOMPARE(Exchange::describe(r.unreadable), Exchange::describe(wholeUnreadable));
            QCOMPARE(Exchange::describe(r.remarks), Exchange::describe(plan.remarks));
        }
        QVERIFY(!stored(f, whole).isEmpty());
        QCOMPARE(stored(f, streamed), stored(f, whole));
        QCOMPARE(balances(f, streamed), balances(f, whole));
        if (twice) {
            QVERIFY(wholeResult.duplicates > 0);
        }
    }

    // A file whose dates read either way stores nothing and says so; a refused file stores nothing.
    void ambiguousOrRefused() {
        ExchangeFixture f;
        const Exchange::FileImport r = Exchange::importQifFile(*f.core->dm1, *f.core->bank, f.account,
                                                               fixture("ambiguous.qif"), DateOrder::Auto,
                                                               Duplicates::Skip);
        QVERIFY(r.dateOrderAmbiguous);
        QCOMPARE(r.result.imported, qint64(0));
        QCOMPARE(stored(f, f.account), QStringList{});

        const QString binary = f.path(QStringLiteral("binaire.qif"));
        ExchangeFixture::write(binary, QByteArray("!Type:Bank\nD01/02/2024\0\nT-1\n^\n", 27));
        QVERIFY_THROWS_EXCEPTION(TextCodec::FileRefused,
                                 Exchange::importQifFile(*f.core->dm1, *f.core->bank, f.account, binary,
                                                         DateOrder::Auto, Duplicates::Skip));
        QCOMPARE(stored(f, f.account), QStringList{});
    }
};

CARTOVANEL_TEST(QifStreamTest)
#include "QifStreamTest.moc"
