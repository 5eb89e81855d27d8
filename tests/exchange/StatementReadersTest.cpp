// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Money.h"
#include "exchange/Camt.h"
#include "exchange/Ofx.h"
#include "exchange/StatementFormats.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTest>

using Statement::Format;

namespace {

QByteArray fixture(const char* name) {
    QFile f(QFINDTESTDATA(QStringLiteral("exchange/fixtures/statements/") + QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("fixture %s missing", name);
    }
    return f.readAll();
}

// The text of the refusal a reader gives, empty when it reads.
template <class F>
QString refusal(F&& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

} // namespace

// The bank statement readers over the variations real files show, and their bounds.
class StatementReadersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // OFX 1.x in every charset a header names, with a stray mark before it, open leaf tags, several
    // tags on a line and no final newline (the first file), and QFX: the same three lines come out.
    void ofxBankStatement_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("CHARSET:1252, stray bytes, no final newline") << "ofx1_cp1252.ofx";
        QTest::newRow("CHARSET:8859-1") << "ofx1_latin1.ofx";
        QTest::newRow("ENCODING:UTF-8") << "ofx1_utf8.ofx";
        QTest::newRow("QFX") << "quicken.qfx";
    }
    void ofxBankStatement() {
        QFETCH(QString, file);
        const QByteArray bytes = fixture(file.toLatin1().constData());
        QCOMPARE(Statement::recognise(bytes), std::optional<Format>(Format::Ofx));
        const Statement::File f = Statement::read(bytes);
        QCOMPARE(f.format, Format::Ofx);
        QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join('\n')));
        QCOMPARE(f.accounts.size(), size_t(1));
        const Statement::Account& a = f.accounts[0];
        QCOMPARE(a.bankCode, QStringLiteral("30004"));
        QCOMPARE(a.branchCode, QStringLiteral("00123"));
        QCOMPARE(a.accountNumber, QStringLiteral("00012345678"));
        QCOMPARE(a.currency, QStringLiteral("EUR"));
        QVERIFY(!a.card);
        QVERIFY(a.closing.known);
        QVERIFY(sameMoney(a.closing.amount, 2337.50));
        QCOMPARE(a.closing.date, QDate(2026, 12, 31));
        QCOMPARE(a.lines.size(), size_t(3));
        const Statement::Line& cafe = a.lines[0];
        // 22:51 in New York is the next day in Paris: the day written stays the day.
        QCOMPARE(cafe.date, QDate(2026, 12, 12));
        QVERIFY(sameMoney(cafe.amount, -12.50));
        QCOMPARE(cafe.label, QString::fromUtf8("CB Café de l'Église"));
        QCOMPARE(cafe.memo, QStringLiteral("Carte 1234 12/12"));
        QCOMPARE(cafe.bankReference, QStringLiteral("FIT0001"));
        QCOMPARE(cafe.type, QStringLiteral("DEBIT"));
        const Statement::Line& cheque = a.lines[1];
        QCOMPARE(cheque.chequeNumber, QStringLiteral("1234567"));
        QCOMPARE(cheque.type, QStringLiteral("CHECK"));
        QVERIFY(sameMoney(cheque.amount, -150));
        QCOMPARE(cheque.sourceLine, file == "ofx1_cp1252.ofx" ? 19 : 18);
        const Statement::Line& salary = a.lines[2];
        QCOMPARE(salary.date, QDate(2026, 12, 28));
        QVERIFY(sameMoney(salary.amount, 2500));
        QCOMPARE(salary.label, QString::fromUtf8("VIR SALAIRE DÉCEMBRE"));
    }

    // OFX 2 (XML), a card statement: the sign is TRNAMT's even where TRNTYPE says the opposite.
    void ofxCardStatement() {
        const Statement::File f = Statement::read(fixture("ofx2_card.ofx"));
        QCOMPARE(f.accounts.size(), size_t(1));
        const Statement::Account& a = f.accounts[0];
        QVERIFY(a.card);
        QCOMPARE(a.accountNumber, QStringLiteral("4970123412341234"));
        QCOMPARE(a.lines.size(), size_t(2));
        QVERIFY(sameMoney(a.lines[0].amount, -45.90));
        QCOMPARE(a.lines[0].memo, QString());
        QVERIFY(sameMoney(a.lines[1].amount, 300));
        QCOMPARE(a.lines[1].label, QStringLiteral("PAIEMENT CARTE & FRAIS"));
        QVERIFY(sameMoney(a.closing.amount, 254.10));
    }

    // A header that says 1252 over UTF-8 text: read as UTF-8, with a warning, never as "CafÃ©".
    void ofxMislabelledUtf8() {
        QByteArray bytes = fixture("ofx1_utf8.ofx");
        bytes.replace("ENCODING:UTF-8", "ENCODING:USASCII").replace("CHARSET:NONE", "CHARSET:1252");
        const Statement::File f = Ofx::readOfx(bytes);
        QCOMPARE(f.accounts.at(0).lines.at(0).label, QString::fromUtf8("CB Café de l'Église"));
        QCOMPARE(f.warnings.size(), 1);
    }

    // A transaction the reader cannot date or price is named with its line, never booked; the others
    // stay.
    void ofxUnreadableLines() {
        QByteArray bytes = fixture("ofx1_utf8.ofx");
        bytes.replace("<TRNAMT>-150.00", "<TRNAMT>cent").replace("<DTPOSTED>20261228000000[+1:CET]", "<DTPOSTED>2026-12-28");
        const Statement::File f = Ofx::readOfx(bytes);
        QCOMPARE(f.accounts.at(0).lines.size(), size_t(1));
        QCOMPARE(f.unreadable.size(), size_t(2));
        QCOMPARE(f.unreadable[0].line, 18);
        QVERIFY(f.unreadable[0].reason.contains(QStringLiteral("cent")));
    }

    // camt.053 of the first and last versions, without and with a namespace prefix: sign from
    // CdtDbtInd, the reversal kept in its own direction and marked, dates as written, remittance,
    // counterparty, AcctSvcrRef and the IBAN; the balances agree, so no warning.
    void camtStatement_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("001.02, no prefix") << "camt053_v02.xml";
        QTest::newRow("001.08, ns2: prefix, Pty/Nm, DtTm") << "camt053_v08_prefix.xml";
    }
    void camtStatement() {
        QFETCH(QString, file);
        const QByteArray bytes = fixture(file.toLatin1().constData());
        QCOMPARE(Statement::recognise(bytes), std::optional<Format>(Format::Camt));
        const Statement::File f = Statement::read(bytes);
        QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join('\n')));
        QCOMPARE(f.accounts.size(), size_t(1));
        const Statement::Account& a = f.accounts[0];
        QCOMPARE(a.iban, QStringLiteral("FR7630004001230001234567890"));
        QCOMPARE(a.currency, QStringLiteral("EUR"));
        QVERIFY(sameMoney(a.opening.amount, 1000));
        QVERIFY(sameMoney(a.closing.amount, 2500));
        QCOMPARE(a.lines.size(), size_t(3));
        const Statement::Line& edf = a.lines[0];
        QVERIFY(sameMoney(edf.amount, -80.25));
        QCOMPARE(edf.date, QDate(2026, 12, 3));
        QCOMPARE(edf.valueDate, QDate(2026, 12, 2));
        QCOMPARE(edf.label, QString::fromUtf8("EDF Électricité"));
        QCOMPARE(edf.counterparty, QString::fromUtf8("EDF Électricité"));
        QCOMPARE(edf.memo, QStringLiteral("Facture 2026-11 Client 42"));
        QCOMPARE(edf.bankReference, QStringLiteral("REF-A1"));
        const Statement::Line& fee = a.lines[1];
        QVERIFY(sameMoney(fee.amount, 1500));
        QCOMPARE(fee.date, QDate(2026, 12, 15));
        QCOMPARE(fee.counterparty, QStringLiteral("ACME SARL"));
        const Statement::Line& back = a.lines[2];
        QVERIFY(back.reversal);
        QVERIFY(sameMoney(back.amount, 80.25));
        QCOMPARE(back.label, QStringLiteral("Annulation : RETOUR PRELEVEMENT"));
    }

    // Balances that the entries do not reach are reported, and the entries still read; camt.052
    // reports use the previous closing and the interim balance.
    void camtBalances() {
        const Statement::File bad = Camt::readCamt(fixture("camt053_mismatch.xml"));
        QCOMPARE(bad.accounts.at(0).lines.size(), size_t(1));
        QCOMPARE(bad.warnings.size(), 1);
        QVERIFY(bad.warnings[0].contains(QStringLiteral("-180,25")));
        QVERIFY(bad.warnings[0].contains(QStringLiteral("50,00")));
        const Statement::File report = Statement::read(fixture("camt052.xml"));
        QCOMPARE(report.format, Format::Camt);
        QVERIFY2(report.warnings.isEmpty(), qPrintable(report.warnings.join('\n')));
        QVERIFY(sameMoney(report.accounts.at(0).closing.amount, 919.75));
    }

    // Hostile XML: too many attributes, too deep, an entity declaration; hostile SGML: too deep. Each
    // is refused with a French message that names its line.
    void hostileFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QByteArray camtHead = "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n";
        QByteArray attrs = camtHead + "<BkToCstmrStmt";
        for (int i = 0; i < 100000; ++i) {
            attrs += " a" + QByteArray::number(i) + "=\"\"";
        }
        attrs += "/></Document>";
        QTest::newRow("10^5 attributes") << attrs << QStringLiteral("ligne 3 : un élément porte plus de 64 attributs");
        QByteArray deep = camtHead;
        for (int i = 0; i < 100000; ++i) {
            deep += "<a>";
        }
        QTest::newRow("deep camt") << deep << QStringLiteral("s'imbriquent à plus de 64 niveaux");
        QTest::newRow("entity") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY a \"aaaa\">]>\n"
                                              "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">&a;</Document>")
                                << QStringLiteral("ligne 2 : déclaration de type de document");
        QByteArray sgml = "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX>";
        for (int i = 0; i < 1000; ++i) {
            sgml += "<X>\n";
        }
        QTest::newRow("deep OFX") << sgml << QStringLiteral("ligne 67 : les éléments s'imbriquent à plus de 64 niveaux");
        // Found by the fuzz target: a statement opened again inside a balance left open.
        QTest::newRow("balance left open") << fixture("found_camt_open_balance.xml")
                                           << QStringLiteral("Le fichier camt est refusé à la ligne");
        QTest::newRow("unknown kind") << QByteArray("Bonjour,\nvoici mes notes du mois.\n")
                                      << QStringLiteral("Les formats lus sont : OFX / QFX");
        QTest::newRow("OFX without <OFX>") << QByteArray("OFXHEADER:100\nDATA:OFXSGML\n\n<FOO>bar")
                                           << QStringLiteral("l'élément <OFX> manque");
    }
    void hostileFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QString text = refusal([&] { Statement::read(bytes); });
        QVERIFY2(text.contains(expected), qPrintable(text));
    }
};

CARTOVANEL_TEST(StatementReadersTest)
#include "StatementReadersTest.moc"
