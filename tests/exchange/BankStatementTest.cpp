// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Money.h"
#include "exchange/BankCsv.h"
#include "exchange/Cfonb.h"
#include "exchange/Mt940.h"
#include "exchange/QifStatement.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTest>

using Statement::File;
using Statement::Line;

namespace {

// Checks the readers for CFONB 120, MT940 and QIF statements, and the content tests that tell
// those files and bank CSV apart. Bytes come from a fixture or are put together in the test, go
// through a Statement reader, and the File it returns is compared account by account, together
// with its unreadable records and its warnings. Input that is refused as a whole must end in a
// StatementError instead. Slots named with _data fill the table of the slot they are named after,
// which Qt Test then runs once per row. The tests share no state; a fixture that cannot be opened
// aborts the whole run.
QByteArray fixtureBytes(const char* name) {
    QFile f(QFINDTESTDATA(QStringLiteral("exchange/fixtures/") + QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("no fixture %s", name);
    }
    return f.readAll();
}

// A CFONB record of 120 columns with the fields put at the columns of the bank's layout.
QByteArray record(std::initializer_list<std::pair<int, const char*>> fields) {
    // Starting from blanks leaves every column that no field names as a space, so a test lists
    // only the fields it cares about.
    QByteArray r(120, ' ');
    for (const auto& [column, text] : fields) {
        const QByteArray t(text);
        // Columns count from 1 and bytes from 0: {35, "010324"} fills bytes 34 to 39. As many
        // bytes go out as come in, which keeps the record at 120; a text running past column 120
        // would lengthen it and shift whatever follows in a file without line ends.
        r.replace(column - 1, t.size(), t);
    }
    return r;
}
// An 01 record dated 1 March 2024. It carries the same bank, branch, currency and account number
// as movement(), so that the two belong to one account. The amount has to be 14 characters,
// columns 91 to 104, the last one holding digit and sign together.
QByteArray opening(const char* amount, const char* decimals = "2") {
    return record({{1, "01"}, {3, "30004"}, {12, "00123"}, {17, "EUR"}, {20, decimals}, {22, "00012345678"},
                   {35, "010324"}, {91, amount}});
}
// An 04 record for the account of opening(). Only the date at column 35 can be chosen; the one at
// column 43 stays 020324. The decimals count should match that of the opening record, as
// cfonbAmounts does by passing the same value to both.
QByteArray movement(const char* amount, const char* decimals = "2", const char* date = "020324") {
    return record({{1, "04"}, {3, "30004"}, {8, "0101"}, {12, "00123"}, {17, "EUR"}, {20, decimals},
                   {22, "00012345678"}, {35, date}, {43, "020324"}, {49, "LIBELLE"}, {91, amount}});
}

// Compares in whole cents, because sums such as 1000 - 32.21 + 3500 need not equal the literal
// 4467.79 bit for bit as doubles. A difference in the third decimal can go unseen here.
bool sameCents(double a, double b) { return toCents(a) == toCents(b); }

} // namespace

// The statement files of business accounts: CFONB 120 and MT940.
class BankStatementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The last character of a CFONB amount holds its last digit and its sign.
    void cfonbAmounts_data() {
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<QByteArray>("decimals");
        QTest::addColumn<double>("value");
        // The digits 0000000000322 followed by J, which is a 1 with a minus, make -3221; two
        // decimals turn that into -32.21.
        QTest::newRow("J is -1") << QByteArray("0000000000322J") << QByteArray("2") << -32.21;
        QTest::newRow("{ is +0") << QByteArray("0000000035000{") << QByteArray("2") << 3500.00;
        // A negative amount ending in 0 needs its own sign character: 105 and } give -1050, so
        // -10.50. Reading } like { would lose the sign without any error.
        QTest::newRow("} is -0") << QByteArray("0000000000105}") << QByteArray("2") << -10.50;
        QTest::newRow("A is +1") << QByteArray("0000000000012A") << QByteArray("2") << 1.21;
        QTest::newRow("I is +9") << QByteArray("0000000000012I") << QByteArray("2") << 1.29;
        QTest::newRow("R is -9") << QByteArray("0000000000012R") << QByteArray("2") << -1.29;
        // The same characters as in the first row, but with no decimals: the value is -3221, which
        // shows that the scale comes from the record and is not fixed at two.
        QTest::newRow("no decimals") << QByteArray("0000000000322J") << QByteArray("0") << -3221.0;
        QTest::newRow("three decimals") << QByteArray("0000000012345E") << QByteArray("3") << 123.455;
    }
    void cfonbAmounts() {
        // The names given to QFETCH must match the addColumn strings of cfonbAmounts_data, and so
        // must the types; a mismatch shows up only when the test runs.
        QFETCH(QByteArray, amount);
        QFETCH(QByteArray, decimals);
        QFETCH(double, value);
        const QByteArray bytes = opening("0000000000000{", decimals.constData()) + "\n" +
                                 movement(amount.constData(), decimals.constData()) + "\n";
        const File f = Statement::readCfonb(bytes);
        // A failing QCOMPARE leaves the slot, so these size checks also guard the indexing below
        // them. Keep them first.
        QCOMPARE(f.accounts.size(), std::size_t(1));
        QCOMPARE(f.accounts[0].lines.size(), std::size_t(1));
        // Not sameCents: the three-decimal row expects 123.455, and a comparison in cents could
        // not tell a lost third decimal.
        QVERIFY2(std::abs(f.accounts[0].lines[0].amount - value) < 1e-9,
                 qPrintable(QString::number(f.accounts[0].lines[0].amount, 'f', 4)));
    }

    // Two accounts, 05 records joined to their movement, blank lines and lines without their trailing
    // blanks, and the balance check of each account.
    void cfonbFile() {
        const QByteArray bytes = fixtureBytes("releve.cfonb");
        // Only the first 512 bytes are handed over, so the test has to cope with a head that may
        // stop in the middle of a record.
        QVERIFY(Statement::looksLikeCfonb(bytes.left(512)));
        const File f = Statement::readCfonb(bytes);
        QCOMPARE(int(f.format), int(Statement::Format::Cfonb));
        QVERIFY(f.unreadable.empty());
        QCOMPARE(f.accounts.size(), std::size_t(2));
        const Statement::Account& a = f.accounts[0];
        QCOMPARE(a.bankCode, QStringLiteral("30004"));
        QCOMPARE(a.branchCode, QStringLiteral("00123"));
        QCOMPARE(a.accountNumber, QStringLiteral("00012345678"));
        QCOMPARE(a.currency, QStringLiteral("EUR"));
        QVERIFY(a.opening.known && a.closing.known);
        QVERIFY(sameCents(a.opening.amount, 1000.0));
        QCOMPARE(a.closing.date, QDate(2024, 1, 31));
        // This is the balance the lines must reach: 1000.00 - 32.21 + 3500.00 = 4467.79. The
        // account therefore adds no warning of its own.
        QVERIFY(sameCents(a.closing.amount, 4467.79));
        QCOMPARE(a.lines.size(), std::size_t(2));
        const Line& edf = a.lines[0];
        QCOMPARE(edf.date, QDate(2024, 1, 2));
        QCOMPARE(edf.valueDate, QDate(2024, 1, 1));
        QVERIFY(sameCents(edf.amount, -32.21));
        QCOMPARE(edf.label, QStringLiteral("PRLV SEPA EDF ECHEANCE JANVIER 2024"));
        QCOMPARE(edf.counterparty, QStringLiteral("EDF SA"));
        QCOMPARE(edf.memo, QStringLiteral("MANDAT 12345"));
        QCOMPARE(edf.bankReference, QStringLiteral("0000001/REF000001"));
        QCOMPARE(edf.sourceLine, 2);
        QVERIFY(sameCents(a.lines[1].amount, 3500.0));
        QCOMPARE(a.lines[1].sourceLine, 7);

        const Statement::Account& b = f.accounts[1];
        QCOMPARE(b.accountNumber, QStringLiteral("00098765432"));
        QCOMPARE(b.lines.size(), std::size_t(1));
        QVERIFY(sameCents(b.lines[0].amount, -10.50));
        // Only the second account misses its closing balance, and the warning says by how much.
        QCOMPARE(f.warnings.size(), 1);
        QVERIFY2(f.warnings[0].contains(QStringLiteral("00098765432")) && f.warnings[0].contains(QStringLiteral("-10,50")) &&
                     f.warnings[0].contains(QStringLiteral("-50,00")),
                 qPrintable(f.warnings[0]));
    }

    // Several days of one account in a file make one account, each day's balances checked; a file
    // written without line ends is read in records of 120 characters.
    void cfonbDaysAndNoLineEnds() {
        const QByteArray close1 = record({{1, "07"}, {3, "30004"}, {12, "00123"}, {17, "EUR"}, {20, "2"},
                                          {22, "00012345678"}, {35, "020324"}, {91, "0000000000967I"}});
        const QByteArray open2 = record({{1, "01"}, {3, "30004"}, {12, "00123"}, {17, "EUR"}, {20, "2"},
                                         {22, "00012345678"}, {35, "020324"}, {91, "0000000000967I"}});
        const QByteArray close2 = record({{1, "07"}, {3, "30004"}, {12, "00123"}, {17, "EUR"}, {20, "2"},
                                          {22, "00012345678"}, {35, "030324"}, {91, "0000000001967I"}});
        // Six records of exactly 120 bytes put end to end. With no line end to go by, one record
        // of another length would put all those after it out of step.
        const QByteArray bytes = opening("0000000001000{") + movement("0000000000032J") + close1 + open2 +
                                 movement("0000000001000{", "2", "030324") + close2;
        const File f = Statement::readCfonb(bytes);
        QCOMPARE(f.accounts.size(), std::size_t(1));
        QCOMPARE(f.accounts[0].lines.size(), std::size_t(2));
        // The merged account keeps the opening balance of the first day and the closing balance
        // and date of the last one; the 96.79 in between is not shown as either.
        QVERIFY(sameCents(f.accounts[0].opening.amount, 100.0));
        QVERIFY(sameCents(f.accounts[0].closing.amount, 196.79));
        QCOMPARE(f.accounts[0].closing.date, QDate(2024, 3, 3));
        QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join(QLatin1Char('\n'))));
    }

    // What is no movement is reported with its line; what is no CFONB file is refused.
    void cfonbBadRecords() {
        // Three faults, one to a line after a valid opening record: an X among the digits of the
        // amount, a date that does not exist, and an 05 record with no readable movement before it
        // to join.
        const QByteArray bytes = opening("0000000000000{") + "\n" + movement("00000000003X2J") + "\n" +
                                 movement("0000000000322J", "2", "310224").replace(34, 6, "320224") + "\n" +
                                 record({{1, "05"}, {46, "LIB"}, {49, "ORPHELIN"}}) + "\n";
        const File f = Statement::readCfonb(bytes);
        QCOMPARE(f.unreadable.size(), std::size_t(3));
        QCOMPARE(f.unreadable[0].line, 2);
        QVERIFY(f.unreadable[0].reason.contains(QStringLiteral("montant")));
        QCOMPARE(f.unreadable[1].line, 3);
        QVERIFY(f.unreadable[1].reason.contains(QStringLiteral("date")));
        QCOMPARE(f.unreadable[2].line, 4);
        QVERIFY(!Statement::looksLikeCfonb("Date;Libellé;Montant\n"));
        QVERIFY_THROWS_EXCEPTION(Statement::StatementError, Statement::readCfonb("Date;Libellé;Montant\n01/02/2024;x;1\n"));
        // A valid first record does not save the file: a line of 200 characters that is no record
        // makes the reader throw, whereas the faulty records above are only listed in unreadable.
        QVERIFY_THROWS_EXCEPTION(Statement::StatementError, Statement::readCfonb(opening("0000000000000{") + "\n" + QByteArray(200, 'x') + "\n"));
    }

    // Two statements of one account and one of another; :61: with and without entry date, C, D, RD,
    // a funds code, comma decimals; :86: in ?-subfields and in free text; the balance checks.
    void mt940File() {
        const QByteArray bytes = fixtureBytes("releves.mt940");
        QVERIFY(Statement::looksLikeMt940(bytes.left(512)));
        QVERIFY(!Statement::looksLikeCfonb(bytes.left(512)));
        const File f = Statement::readMt940(bytes);
        QCOMPARE(int(f.format), int(Statement::Format::Mt940));
        QVERIFY(f.unreadable.empty());
        QCOMPARE(f.accounts.size(), std::size_t(2));
        const Statement::Account& a = f.accounts[0];
        // The French IBAN holds the other three values: after FR76 come the bank 30003, the branch
        // 00070, the account number 00012345678 and the two key digits 90.
        QCOMPARE(a.iban, QStringLiteral("FR7630003000700001234567890"));
        QCOMPARE(a.bankCode, QStringLiteral("30003"));
        QCOMPARE(a.branchCode, QStringLiteral("00070"));
        QCOMPARE(a.accountNumber, QStringLiteral("00012345678"));
        QCOMPARE(a.currency, QStringLiteral("EUR"));
        // Two statements are joined into this account, so the opening is that of the first, dated
        // 31 December 2023, and the closing that of the second, dated 29 February 2024.
        QVERIFY(sameCents(a.opening.amount, 1000.0));
        QCOMPARE(a.opening.date, QDate(2023, 12, 31));
        QVERIFY(sameCents(a.closing.amount, 4400.0));
        QCOMPARE(a.closing.date, QDate(2024, 2, 29));
        QCOMPARE(a.lines.size(), std::size_t(4));

        const Line& edf = a.lines[0];
        QCOMPARE(edf.valueDate, QDate(2024, 1, 2));
        QCOMPARE(edf.date, QDate(2024, 1, 2));
        QVERIFY(sameCents(edf.amount, -32.21));
        QCOMPARE(edf.label, QStringLiteral("ECHEANCE JANVIER 2024 CONTRAT 42"));
        QCOMPARE(edf.counterparty, QStringLiteral("EDF SA AGENCE PARIS"));
        QCOMPARE(edf.type, QStringLiteral("PRELEVEMENT SEPA"));
        QCOMPARE(edf.bankReference, QStringLiteral("REFBANQUE1"));
        // The ?20-style marks separate subfields and must not be left in the text, even where a
        // value is put together from several of them.
        QVERIFY(!edf.label.contains(QLatin1Char('?')) && !edf.counterparty.contains(QLatin1Char('?')));
        QCOMPARE(edf.sourceLine, 6);

        const Line& salary = a.lines[1];
        QCOMPARE(salary.date, QDate(2024, 1, 5));
        QVERIFY(!salary.valueDate.isNull());
        QVERIFY(sameCents(salary.amount, 3500.0));
        QCOMPARE(salary.label, QStringLiteral("VIREMENT DE SOCIETE EXEMPLE SARL POUR LE SALAIRE DE JANVIER"));
        QCOMPARE(salary.bankReference, QStringLiteral("SALAIRE JANVIER"));
        QCOMPARE(salary.memo, QStringLiteral("VIREMENT RECU"));

        // RD: a debit reversed brings the money back.
        QVERIFY(a.lines[2].reversal);
        QVERIFY(sameCents(a.lines[2].amount, 12.50));
        QVERIFY(a.lines[2].bankReference == QStringLiteral("REFBANQUE3"));

        const Statement::Account& b = f.accounts[1];
        QCOMPARE(b.bankCode, QStringLiteral("30003"));
        QCOMPARE(b.branchCode, QStringLiteral("00070"));
        QCOMPARE(b.accountNumber, QStringLiteral("00098765432"));
        QVERIFY(sameCents(b.opening.amount, -10.0));
        QVERIFY(b.lines[0].bankReference.isEmpty()); // NONREF is no reference
        // The first statement adds up; the second and the other account's do not.
        QCOMPARE(f.warnings.size(), 2);
        // The second statement is named by its number, and the warning must quote 4400,29, which
        // is 0.29 away from the closing balance of 4400.00 checked above.
        QVERIFY2(f.warnings[0].contains(QStringLiteral("00013/001")) && f.warnings[0].contains(QStringLiteral("4400,29")),
                 qPrintable(f.warnings[0]));
        QVERIFY2(f.warnings[1].contains(QStringLiteral("00098765432")), qPrintable(f.warnings[1]));
    }

    // The movement line's variations, each alone in a statement.
    void mt940Movements_data() {
        QTest::addColumn<QByteArray>("line61");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("valueDate");
        QTest::addColumn<bool>("reversal");
        QTest::newRow("credit, no entry date") << QByteArray("240105C3500,00NTRFNONREF") << 3500.0 << QDate(2024, 1, 5)
                                               << QDate(2024, 1, 5) << false;
        // Six digits give the value date, 5 January 2024, and four more the entry date, 0108. The
        // entry date becomes date and the other one valueDate; without those four digits, as in
        // the row above, both are the same day.
        QTest::newRow("debit, entry date") << QByteArray("2401050108D12,5NMSCREF") << -12.5 << QDate(2024, 1, 8)
                                           << QDate(2024, 1, 5) << false;
        // RC takes a credit back, so the amount is negative. The amount 7, also shows that nothing
        // need follow the decimal comma.
        QTest::newRow("reversed credit") << QByteArray("240105RC7,NMSCNONREF") << -7.0 << QDate(2024, 1, 5)
                                         << QDate(2024, 1, 5) << true;
        // The entry date has no year of its own. Taking the one of the value date would give 2
        // January 2023, almost a year too early; 0102 after 231231 has to be read as 2 January
        // 2024.
        QTest::newRow("entry across the year's end") << QByteArray("2312310102C1,00NTRFX") << 1.0 << QDate(2024, 1, 2)
                                                     << QDate(2023, 12, 31) << false;
        // In CR the C is the mark and R the funds code, so this is a plain credit. Only an R
        // placed before the C or D makes a reversal.
        QTest::newRow("funds code") << QByteArray("240105CR100,01NTRFX") << 100.01 << QDate(2024, 1, 5)
                                    << QDate(2024, 1, 5) << false;
    }
    void mt940Movements() {
        QFETCH(QByteArray, line61);
        QFETCH(double, amount);
        QFETCH(QDate, date);
        QFETCH(QDate, valueDate);
        QFETCH(bool, reversal);
        // The smallest statement around the line under test: no balance fields, so nothing but the
        // movement matters, and lines ending in CR LF.
        const File f = Statement::readMt940(":20:X\r\n:25:12345\r\n:61:" + line61 + "\r\n:86:texte\r\n-\r\n");
        QCOMPARE(f.accounts.size(), std::size_t(1));
        QCOMPARE(f.accounts[0].lines.size(), std::size_t(1));
        const Line& l = f.accounts[0].lines[0];
        QVERIFY2(sameCents(l.amount, amount), qPrintable(QString::number(l.amount)));
        QCOMPARE(l.date, date);
        QCOMPARE(l.valueDate, valueDate);
        QCOMPARE(l.reversal, reversal);
        QCOMPARE(l.label, QStringLiteral("texte"));
    }

    // Latin-1 and UTF-8 files give the same accents.
    void mt940Charsets() {
        // A hex escape in a C++ literal swallows every hex digit after it. Here R, G or a
        // backslash follows each one and ends it; an accent followed by a letter from A to F would
        // need the literal split in two.
        const QByteArray latin1 = ":20:X\n:25:1\n:61:240105C1,00NTRFX\n:86:?20OP\xc9RATION ?21R\xc9GL\xc9\n-\n";
        const QByteArray utf8 = ":20:X\n:25:1\n:61:240105C1,00NTRFX\n:86:?20OP\xc3\x89RATION ?21R\xc3\x89GL\xc3\x89\n-\n";
        for (const QByteArray& bytes : {latin1, utf8}) {
            const File f = Statement::readMt940(bytes);
            QCOMPARE(f.accounts[0].lines[0].label, QStringLiteral("OPÉRATION RÉGLÉ"));
        }
    }

    void mt940Refused() {
        const File f = Statement::readMt940(":20:X\n:25:1\n:61:241305C1,00NTRFX\n:61:240105X1,00\n-\n");
        QCOMPARE(f.unreadable.size(), std::size_t(2));
        QCOMPARE(f.unreadable[0].line, 3);
        QCOMPARE(f.unreadable[1].line, 4);
        QVERIFY_THROWS_EXCEPTION(Statement::StatementError, Statement::readMt940("bonjour\n"));
        QVERIFY(!Statement::looksLikeMt940("Date;Libellé;Montant\n"));
        // A field that runs on forever is refused, with the line where it goes past the bound.
        QByteArray endless = ":20:X\n:25:1\n:86:";
        // Each line is only 60 characters long, so it is the length of the whole :86: field, about
        // 120,000 characters, that must trigger the error and not the length of one line.
        for (int i = 0; i < 2000; ++i) {
            endless += QByteArray(60, 'a') + "\n";
        }
        try {
            Statement::readMt940(endless);
            QFAIL("no error");
        } catch (const Statement::StatementError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Ligne ")), qPrintable(e.text()));
        }
    }

    // Each !Account block is an account; a transfer listed in both blocks is one line on each side.
    void qifBlocks() {
        const QByteArray bytes = fixtureBytes("two_accounts.qif");
        QVERIFY(Statement::looksLikeQif(bytes.left(512)));
        QVERIFY(!Statement::looksLikeMt940(bytes.left(512)) && !Statement::looksLikeCfonb(bytes.left(512)));
        const File f = Statement::readQif(bytes);
        QCOMPARE(int(f.format), int(Statement::Format::Qif));
        QVERIFY(f.unreadable.empty());
        QCOMPARE(f.accounts.size(), std::size_t(2));
        const Statement::Account& current = f.accounts[0];
        QCOMPARE(current.name, QStringLiteral("Compte courant"));
        QCOMPARE(current.lines.size(), std::size_t(3));
        QCOMPARE(current.lines[0].category, QStringLiteral("Loisirs/Cinéma"));
        // The transfer appears as -500.00 here and +500.00 in the savings block. Each side names
        // the other account as counterparty and leaves the category empty, so the account name is
        // not taken for a category.
        QVERIFY(sameCents(current.lines[1].amount, -500.0));
        QCOMPARE(current.lines[1].counterparty, QStringLiteral("Livret bleu"));
        QVERIFY(current.lines[1].category.isEmpty());
        QCOMPARE(current.lines[2].chequeNumber, QStringLiteral("1234567"));
        const Statement::Account& savings = f.accounts[1];
        QCOMPARE(savings.name, QStringLiteral("Livret bleu"));
        QCOMPARE(savings.lines.size(), std::size_t(2));
        QVERIFY(sameCents(savings.lines[0].amount, 500.0));
        QCOMPARE(savings.lines[0].counterparty, QStringLiteral("Compte courant"));
        QCOMPARE(savings.lines[0].date, QDate(2005, 1, 14));

        // One block by its name, case aside; a name the file lacks is refused with the names it has.
        const File one = Statement::readQif(bytes, Values::DateOrder::Auto, QStringLiteral("livret BLEU"));
        QCOMPARE(one.accounts.size(), std::size_t(1));
        QCOMPARE(one.accounts[0].lines.size(), std::size_t(2));
        try {
            Statement::readQif(bytes, Values::DateOrder::Auto, QStringLiteral("PEL"));
            QFAIL("no error");
        } catch (const Statement::StatementError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("« Compte courant », « Livret bleu »")), qPrintable(e.text()));
        }
    }

    // A file without !Account is one account without a name, read as the tools menu's QIF import reads it.
    void qifSingleAccount() {
        const File f = Statement::readQif("!Type:Bank\nD01/02/2024\nT-1,50\nPCaf\xc3\xa9\n^\nD02/02/2024\nTdouze\n^\n");
        QCOMPARE(f.accounts.size(), std::size_t(1));
        QVERIFY(f.accounts[0].name.isEmpty());
        QCOMPARE(f.accounts[0].lines.size(), std::size_t(1));
        QCOMPARE(f.accounts[0].lines[0].label, QStringLiteral("Café"));
        QCOMPARE(f.unreadable.size(), std::size_t(1));
        QCOMPARE(f.unreadable[0].line, 6);
    }

    // Each content test knows its own files and none of the others', so that the recognition by content
    // can ask them in any order (the bank CSV, the loosest, last).
    void recognitionByContent_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("format");
        QTest::newRow("CFONB") << fixtureBytes("releve.cfonb") << "cfonb";
        QTest::newRow("MT940") << fixtureBytes("releves.mt940") << "mt940";
        QTest::newRow("MT940 without SWIFT blocks")
            << QByteArray(":20:STMT\r\n:25:12345/678\r\n:28C:1\r\n:60F:C240131EUR1,00\r\n") << "mt940";
        QTest::newRow("QIF") << fixtureBytes("two_accounts.qif") << "qif";
        QTest::newRow("QIF of one account") << fixtureBytes("quicken_us.qif") << "qif";
        QTest::newRow("bank CSV") << fixtureBytes("statements/caisse_epargne.csv") << "csv";
        QTest::newRow("bank CSV without header") << fixtureBytes("statements/bnp_paribas.csv") << "csv";
        QTest::newRow("this program's text export") << fixtureBytes("bank_fr.csv") << "csv";
        // An empty format means that all four content tests must say no. OFX and camt are
        // statement files too, yet none of these tests may claim them.
        QTest::newRow("OFX") << QByteArray("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX><SIGNONMSGSRSV1>") << "";
        QTest::newRow("camt") << QByteArray("<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">")
                              << "";
        QTest::newRow("a letter") << QByteArray("Bonjour,\nvoici mon relevé du 31/01/2024.\nCordialement\n") << "";
    }
    void recognitionByContent() {
        QFETCH(QByteArray, head);
        QFETCH(QString, format);
        // Fixtures shorter than 4096 bytes pass through whole, longer ones are cut, possibly in
        // mid-line.
        const QByteArray h = head.left(4096);
        // Each row checks all four tests, not only the one expected to say yes. A new format needs
        // its own line here and rows in the table, so that an overlap with an existing one shows
        // up.
        QCOMPARE(Statement::looksLikeCfonb(h), format == QLatin1String("cfonb"));
        QCOMPARE(Statement::looksLikeMt940(h), format == QLatin1String("mt940"));
        QCOMPARE(Statement::looksLikeQif(h), format == QLatin1String("qif"));
        QCOMPARE(Statement::looksLikeBankCsv(h), format == QLatin1String("csv"));
    }

    // The content tests may be handed a whole file: they look at its head, a last line cut there left out.
    void contentTestsOnWholeFiles() {
        QByteArray csv = fixtureBytes("statements/caisse_epargne.csv");
        QByteArray cfonb = fixtureBytes("releve.cfonb");
        QByteArray mt940 = fixtureBytes("releves.mt940");
        // The loop is driven by the size of the CSV alone, at 72 bytes a row up to 200 KiB, so it
        // can run over 2,800 times. The other two grow by a whole fixture each time, read again
        // from disk.
        while (csv.size() < 200 * 1024) {
            csv += "09/01/2024;1234569;CB BOULANGERIE DU COIN;-4,20;;CB BOULANGERIE 08/01;\r\n";
            cfonb += fixtureBytes("releve.cfonb");
            mt940 += fixtureBytes("releves.mt940");
        }
        QVERIFY(Statement::looksLikeBankCsv(csv));
        QVERIFY(Statement::looksLikeCfonb(cfonb) && !Statement::looksLikeBankCsv(cfonb));
        QVERIFY(Statement::looksLikeMt940(mt940) && !Statement::looksLikeBankCsv(mt940));
    }

    // A line of several megabytes, or tens of millions of empty lines, are refused from the bytes, before
    // anything is decoded or split.
    void hugeLine() {
        try {
            // Twenty million empty lines are only about 20 MB, so it is the number of lines that
            // must be refused here; the message has to speak of lignes.
            Statement::readMt940(QByteArray(20'000'002, '\n'));
            QFAIL("no error");
        } catch (const Statement::StatementError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("lignes")), qPrintable(e.text()));
        }
        const QByteArray bytes = ":20:X\n" + QByteArray(8 * 1024 * 1024, 'a') + "\n";
        // The braces need pointers of one single type, so a reader can join this loop only if its
        // signature is the same; readQif, with its further parameters, cannot.
        for (auto read : {&Statement::readMt940, &Statement::readCfonb}) {
            try {
                read(bytes);
                QFAIL("no error");
            } catch (const Statement::StatementError& e) {
                QVERIFY2(e.text().contains(QStringLiteral("ligne 2")), qPrintable(e.text()));
            }
        }
    }
};

// Q_OBJECT stands in a .cpp here, so the generated .moc file has to be included after the class;
// without it the meta-object that lists the test slots would be undefined.
CARTOVANEL_TEST(BankStatementTest)
#include "BankStatementTest.moc"
