// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Money.h"
#include "exchange/BankCsv.h"
#include "exchange/CsvProfiles.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTest>

using Statement::CsvMapping;
using Statement::File;

namespace {

// Amounts are compared after toCents() and not as doubles, because decimals such as 32.21 have no
// exact binary form.
bool sameCents(double a, double b) { return toCents(a) == toCents(b); }

// Writes each character below U+0100 as the byte of the same value, so É (U+00C9) becomes C9.
// Anything above becomes "?", as € (U+20AC) would, so the sample texts must keep to Latin-1
// letters.
QByteArray windows1252(const QString& s) {
    QByteArray b;
    for (QChar c : s) {
        b += char(c.unicode() < 0x100 ? c.unicode() : '?');
    }
    return b;
}

// Adds up the operations of all accounts, since one file may be split into several.
int lineCount(const File& f) {
    int n = 0;
    for (const auto& a : f.accounts) {
        n += int(a.lines.size());
    }
    return n;
}

} // namespace

// The CSV files of French banks' sites, read by their content.
class BankCsvTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is a whole file and what must be read from it. An empty bank means that no built-in
    // profile applies and the columns are found from the header words or the content. Where a file
    // has one operation, "last" repeats "amount".
    void files_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("bank");   // the built-in profile recognised, or empty
        QTest::addColumn<int>("lines");      // operations read
        QTest::addColumn<QDate>("date");     // of the first one
        QTest::addColumn<double>("amount");  // of the first one
        QTest::addColumn<QString>("label");  // of the first one
        QTest::addColumn<double>("last");    // amount of the last one
        QTest::addColumn<int>("unreadable");

        // The byte order mark must not stick to the first header word. The debit column already
        // writes -12,50, and the sign must be kept as it is, not turned round.
        QTest::newRow("UTF-8 with BOM, debit and credit signed")
            << QByteArray("\xEF\xBB\xBF"
                          "Date opération;Date de valeur;Libellé;Débit;Crédit\r\n"
                          "05/01/2024;05/01/2024;VIR SALAIRE;;+3500,00\r\n"
                          "08/01/2024;07/01/2024;CB CARREFOUR;-12,50;\r\n")
            << QString() << 2 << QDate(2024, 1, 5) << 3500.0 << "VIR SALAIRE" << -12.5 << 0;
        // The accented letters are single bytes here, which is not valid UTF-8, so the label comes
        // out right only if the file is decoded as Windows-1252. A debit of 32,21 without a sign
        // must become -32.21.
        QTest::newRow("Windows-1252, debit written positive")
            << windows1252(QStringLiteral("Date;Libellé;Débit;Crédit\n15/02/2024;PRÉLÈVEMENT EDF;32,21;\n"
                                          "16/02/2024;REMISE CHÈQUE;;100,00\n"))
            << QString() << 2 << QDate(2024, 2, 15) << -32.21 << QStringLiteral("PRÉLÈVEMENT EDF") << 100.0 << 0;
        // The comma inside the quoted label is text, not a separator; splitting there would shift
        // the amount out of its column.
        QTest::newRow("comma separator, English words, ISO dates")
            << QByteArray("dateOp,label,amount\n2024-03-01,\"LOYER, MARS\",-750.00\n2024-03-02,REMBOURSEMENT,20.5\n")
            << QString() << 2 << QDate(2024, 3, 1) << -750.0 << "LOYER, MARS" << 20.5 << 0;
        // The three amounts group their thousands with a plain space, U+00A0 and U+202F in turn.
        // The literals are cut before "234" and "000" because those digits would otherwise join
        // the hexadecimal escape.
        QTest::newRow("tab separator, blanks in amounts")
            << QByteArray("Date\tLibell\xc3\xa9\tMontant\n01/04/2024\tVIREMENT\t1 234,56\n"
                          "02/04/2024\tACHAT\t-1\xc2\xa0"
                          "234,50\n03/04/2024\tAUTRE\t+2\xe2\x80\xaf"
                          "000,00\n")
            << QString() << 3 << QDate(2024, 4, 1) << 1234.56 << "VIREMENT" << 2000.0 << 0;
        // Month names come with a capital, with a full stop and with an accent. Only the first
        // date is compared; for the other two the row requires that they are read, giving three
        // lines and none unreadable.
        QTest::newRow("month names")
            << QByteArray("Date;Libell\xc3\xa9;Montant\n04 Nov 2009;A;-1,00\n4 nov. 2009;B;-2,00\n4 d\xc3\xa9" "c. 2009;C;-3,00\n")
            << QString() << 3 << QDate(2009, 11, 4) << -1.0 << "A" << -3.0 << 0;
        // The closing balance line sits under the operation columns, yet it must count neither as
        // an operation nor as unreadable: two lines, and the last amount is -45,30.
        QTest::newRow("Caisse d'Épargne: account lines, footer balance")
            << QByteArray("Code de la banque : 11315;Code de l'agence : 00001;Date de d\xc3\xa9" "but : 01/01/2024;;\n"
                          "Num\xc3\xa9ro de compte : 04123456789;Type de compte : Compte de ch\xc3\xa8ques;Devise : EUR;;\n"
                          "\n"
                          "Date;Num\xc3\xa9ro d'op\xc3\xa9ration;Libell\xc3\xa9;D\xc3\xa9" "bit;Cr\xc3\xa9" "dit;D\xc3\xa9tail;\n"
                          "05/01/2024;1234567;VIR SEPA SOCIETE EXEMPLE;;+3500,00;SALAIRE JANVIER;\n"
                          "08/01/2024;1234568;CB CARREFOUR;-45,30;;CB CARREFOUR 06/01;\n"
                          "Solde en fin de p\xc3\xa9riode;;;;+3454,70;\n")
            << QStringLiteral("Caisse d'Épargne") << 2 << QDate(2024, 1, 5) << 3500.0 << "VIR SEPA SOCIETE EXEMPLE"
            << -45.3 << 0;
        // The date expected is 30 January although the date column says 31: it comes from "30/01"
        // in the detail column. The label still comes from its own column.
        QTest::newRow("Société Générale: title line, trailing semicolons")
            << windows1252(QStringLiteral("=\"0123456789012\";01/01/2024;31/01/2024;\n"
                                          "Date de l'opération;Libellé;Détail de l'écriture;Montant de l'opération;Devise;\n"
                                          "31/01/2024;CARTE X1234;CARTE X1234 30/01 BOULANGERIE;-4,20;EUR;\n"
                                          "30/01/2024;VIR RECU;VIR RECU DE M. DUPONT;150,00;EUR;\n"))
            << QStringLiteral("Société Générale") << 2 << QDate(2024, 1, 30) << -4.2 << "CARTE X1234" << 150.0 << 0;
        // The lines above the header include one that begins with "Date", which must not be taken
        // for the header. The amount is the -45,00 in euros, not the -295,18 beside it.
        QTest::newRow("La Banque Postale: francs column left out")
            << windows1252(QStringLiteral("Numéro Compte   ;0123456X020\nType  ;CCP\nCompte tenu en  ;euros\n"
                                          "Date  ;31/01/2024\nSolde (EUROS)  ;1234,56\nSolde (FRANCS)  ;8098,20\n\n"
                                          "Date;Libellé;Montant(EUROS);Montant(FRANCS)\n"
                                          "29/01/2024;\"ACHAT CB LECLERC\";-45,00;-295,18\n"))
            << QStringLiteral("La Banque Postale") << 1 << QDate(2024, 1, 29) << -45.0 << "ACHAT CB LECLERC" << -45.0 << 0;
        // The quoted label holds a line break, so one operation covers two lines of the file and
        // the break stays in the label. The card day, 27/01, is on the second of them and replaces
        // the 29/01 of the date column.
        QTest::newRow("Crédit Agricole: label over two lines")
            << windows1252(QStringLiteral("Téléchargement du 31/01/2024\n\nCompte de Dépôt carte n° 12345678901\n\n"
                                          "Date;Libellé;Débit Euros;Crédit Euros;\n"
                                          "29/01/2024;\"PAIEMENT PAR CARTE\nBOULANGERIE 27/01\";4,20;;\n"
                                          "30/01/2024;\"VIREMENT EN VOTRE FAVEUR\";;1 200,00;\n"))
            << QStringLiteral("Crédit Agricole") << 2 << QDate(2024, 1, 27) << -4.2 << "PAIEMENT PAR CARTE\nBOULANGERIE 27/01"
            << 1200.0 << 0;
        // The amounts stand before the label here, and the balance of 950,00 after it must not be
        // read as the amount.
        QTest::newRow("Crédit Mutuel")
            << windows1252(QStringLiteral("Date d'opération;Date de valeur;Débit;Crédit;Libellé;Solde\n"
                                          "02/01/2024;02/01/2024;-50,00;;RETRAIT DAB;950,00\n"))
            << QStringLiteral("Crédit Mutuel") << 1 << QDate(2024, 1, 2) << -50.0 << "RETRAIT DAB" << -50.0 << 0;
        // The first line describes the account and is not an operation, so two are expected. The
        // date stays 30/01 although the label writes 29/01/24: for this bank the card day is not
        // applied by default.
        QTest::newRow("BNP Paribas without header, account line first")
            << QByteArray("Compte de ch\xc3\xa8ques;Compte de ch\xc3\xa8ques;****1234;31/01/2024;;1 234,56\n"
                          "30/01/2024;Carte;FACTURE CARTE DU 29/01/24 BOULANGERIE;-4,20\n"
                          "29/01/2024;Virement recu;VIR SEPA RECU /DE SOCIETE;1500,00\n")
            << QStringLiteral("BNP Paribas") << 2 << QDate(2024, 1, 30) << -4.2 << "FACTURE CARTE DU 29/01/24 BOULANGERIE"
            << 1500.0 << 0;
        // The card day 01/01 in the label replaces the booking day 02/01. The last line holds only
        // a balance and is neither an operation nor unreadable.
        QTest::newRow("LCL without header")
            << QByteArray("02/01/2024;-12,5;Carte;;CB SNCF 01/01;;\n03/01/2024;-30;Ch\xc3\xa8que;1234567;CHEQUE;;\n"
                          ";1957,50;;;;;\n")
            << QStringLiteral("LCL") << 2 << QDate(2024, 1, 1) << -12.5 << "CB SNCF 01/01" << -30.0 << 0;
        // Two columns hold numbers, and the first is the amount. The second is a running balance:
        // 1300,00 and then 25,00 more give 1325,00.
        QTest::newRow("unknown bank without header: columns from the content")
            << QByteArray("Mon compte 12345678;;\n2024-05-02;PAIEMENT LOYER;-700,00;1300,00\n"
                          "2024-05-03;REMBOURSEMENT;25,00;1325,00\n")
            << QString() << 2 << QDate(2024, 5, 2) << -700.0 << "PAIEMENT LOYER" << 25.0 << 0;
        // "1,234" groups thousands in a file whose other amounts show a decimal point, and the reverse.
        QTest::newRow("thousands by the file's decimal mark")
            << QByteArray("Date;Libell\xc3\xa9;Montant\n01/02/2024;A;-1,234\n02/02/2024;B;12.50\n")
            << QString() << 2 << QDate(2024, 2, 1) << -1234.0 << "A" << 12.5 << 0;
        // The comma of 12,50 is in the debit column and the doubtful 1.234 in the credit column,
        // so the decimal mark has to be judged over both columns together.
        QTest::newRow("thousands by the file's decimal comma")
            << QByteArray("Date;Libell\xc3\xa9;D\xc3\xa9" "bit;Cr\xc3\xa9" "dit\n01/02/2024;A;;1.234\n02/02/2024;B;12,50;\n")
            << QString() << 2 << QDate(2024, 2, 1) << 1234.0 << "A" << -12.5 << 0;
        // 31 February does not exist and "douze" is not a number, which makes the two unreadable
        // lines. The line of bare separators is passed over without being counted, and C is both
        // first and last.
        QTest::newRow("bad lines are reported, the others read")
            << QByteArray("Date;Libell\xc3\xa9;Montant\n31/02/2024;A;-1,00\n01/03/2024;B;douze\n02/03/2024;C;-3,00\n;;\n")
            << QString() << 1 << QDate(2024, 3, 2) << -3.0 << "C" << -3.0 << 2;
    }
    // The day a card payment's label writes, as French banks write it; the year is the one that puts
    // it on or before the booking.
    void cardPaymentDate_data() {
        // An invalid QDate in "used" means that the label gives no usable day.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QDate>("booked");
        QTest::addColumn<QDate>("used");
        // The digits of the card number, X7527, must not be taken for a day; the search goes on to
        // 15/11.
        QTest::newRow("SG card number") << "CARTE X7527 15/11 CARREFOUR" << QDate(2026, 11, 17) << QDate(2026, 11, 15);
        QTest::newRow("CB shop day") << "CB CARREFOUR 12/03" << QDate(2024, 3, 14) << QDate(2024, 3, 12);
        // Four digits without a separator are read as day then month: 1503 is 15 March.
        QTest::newRow("CM digits") << "PAIEMENT CB 1503 PARIS" << QDate(2024, 3, 18) << QDate(2024, 3, 15);
        QTest::newRow("BNP ddmmyy") << "FACTURE CARTE DU 040124 LECLERC" << QDate(2024, 1, 5) << QDate(2024, 1, 4);
        QTest::newRow("Boursorama with year") << "CARTE 04/01/24 LECLERC" << QDate(2024, 1, 5) << QDate(2024, 1, 4);
        QTest::newRow("LBP dots") << "ACHAT CB LECLERC 12.03.24" << QDate(2024, 3, 13) << QDate(2024, 3, 12);
        // 30/12 in the booking's own year would be 30 December 2025, after the booking of 2
        // January 2025, so the year before is taken.
        QTest::newRow("December booked in January") << "CB AMAZON 30/12" << QDate(2025, 1, 2) << QDate(2024, 12, 30);
        // 2025 has no 29 February, so the day can only belong to 2024.
        QTest::newRow("29 February of the year before") << "CB FLEURS 29/02" << QDate(2025, 3, 1) << QDate(2024, 2, 29);
        // 4521 cannot be day 45, so it is passed over and the later 09/12 is used.
        QTest::newRow("card number not a day") << "CB CARREFOUR 4521 09/12" << QDate(2026, 12, 10) << QDate(2026, 12, 9);
        // The label has a readable day, but nothing in it tells of a card, so the day is left
        // alone.
        QTest::newRow("no card") << "VIR SEPA 12/03 LOYER" << QDate(2024, 3, 14) << QDate();
        QTest::newRow("no day") << "CARTE X1234 BOULANGERIE" << QDate(2024, 3, 14) << QDate();
        // The year is written here, so it is not moved back: 20 March 2024 is after the booking of
        // 14 March and the answer is no date.
        QTest::newRow("after the booking") << "CARTE 20/03/24 SNCF" << QDate(2024, 3, 14) << QDate();
        QTest::newRow("not a day") << "CB 45/13 SHOP" << QDate(2024, 3, 14) << QDate();
    }
    void cardPaymentDate() {
        QFETCH(QString, label);
        QFETCH(QDate, booked);
        QFETCH(QDate, used);
        QCOMPARE(Statement::cardPaymentDate(label, booked), used);
    }

    // The option follows the bank's profile, the columns mapped ("datecarte") and the caller's choice.
    void cardDateOption() {
        const QByteArray sg = windows1252(QStringLiteral("=\"0123456789012\";01/01/2024;31/01/2024;\n"
                                                         "Date de l'opération;Libellé;Détail de l'écriture;Montant de l'opération;Devise;\n"
                                                         "31/01/2024;CARTE X1234;CARTE X1234 30/01 BOULANGERIE;-4,20;EUR;\n"));
        // With no mapping and no choice given, the profile recognised decides, and this one takes
        // the card day, 30/01.
        QCOMPARE(Statement::readBankCsv(sg).accounts[0].lines[0].date, QDate(2024, 1, 30));
        // An explicit false wins over the profile, and the booking day comes back.
        QCOMPARE(Statement::readBankCsv(sg, nullptr, false).accounts[0].lines[0].date, QDate(2024, 1, 31));
        const QByteArray other("Jour;Texte;Somme\n05/01/2025;CB AMAZON 30/12;-9,99\n");
        QString error;
        // The second argument is the number of lines to skip, here the header line. "datecarte" is
        // absent, so the booking day must stay even though the label writes 30/12.
        std::optional<Statement::CsvMapping> m = Statement::parseCsvColumns(QStringLiteral("date=1,titre=2,montant=3"), 1, &error);
        QVERIFY(m);
        QCOMPARE(Statement::readBankCsv(other, &*m).accounts[0].lines[0].date, QDate(2025, 1, 5));
        m = Statement::parseCsvColumns(QStringLiteral("date=1,titre=2,montant=3,datecarte"), 1, &error);
        QVERIFY2(m, qPrintable(error));
        // The same file with "datecarte" gives 30 December 2024: the label's day, in the year
        // before the booking of 5 January 2025.
        QCOMPARE(Statement::readBankCsv(other, &*m).accounts[0].lines[0].date, QDate(2024, 12, 30));
        // Writing the mapping back gives the text it was read from, the option included, so no
        // setting is lost on the way.
        QCOMPARE(Statement::csvColumnsText(*m), QStringLiteral("date=1,titre=2,montant=3,datecarte"));
    }

    void files() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, bank);
        QFETCH(int, lines);
        QFETCH(QDate, date);
        QFETCH(double, amount);
        QFETCH(QString, label);
        QFETCH(double, last);
        QFETCH(int, unreadable);
        // The bank's name is checked on the detected layout, in a separate step from reading the
        // file.
        const Statement::CsvLayout layout = Statement::detectCsvLayout(Statement::csvLines(bytes));
        QCOMPARE(layout.bank, bank);
        // Recognition gets no more than the first 4096 bytes, so the beginning of a file must be
        // enough to tell.
        QVERIFY(Statement::looksLikeBankCsv(bytes.left(4096)));
        const File f = Statement::readBankCsv(bytes);
        QCOMPARE(int(f.format), int(Statement::Format::BankCsv));
        QCOMPARE(int(f.unreadable.size()), unreadable);
        // These counts come before the indexing below: a failed QCOMPARE leaves the function, so
        // accounts[0] and front() are not reached on an empty list. Each row expects at least one
        // operation.
        QCOMPARE(f.accounts.size(), std::size_t(1));
        QCOMPARE(lineCount(f), lines);
        const Statement::Line& first = f.accounts[0].lines.front();
        QCOMPARE(first.date, date);
        // QVERIFY2 prints the amount read, which a bare true or false would not show.
        QVERIFY2(sameCents(first.amount, amount), qPrintable(QString::number(first.amount)));
        QCOMPARE(first.label, label);
        QVERIFY2(sameCents(f.accounts[0].lines.back().amount, last), qPrintable(QString::number(f.accounts[0].lines.back().amount)));
    }

    // The sample exports (also the fuzzers' seeds) read whole: recognised, every line an operation.
    void sampleExports_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<int>("accounts");
        QTest::addColumn<int>("lines");
        QTest::newRow("Société Générale") << "societe_generale.csv" << QStringLiteral("Société Générale") << 1 << 2;
        QTest::newRow("Caisse d'Épargne") << "caisse_epargne.csv" << QStringLiteral("Caisse d'Épargne") << 1 << 2;
        // The only sample with two accounts; its three operations are counted over both.
        QTest::newRow("Boursorama") << "boursorama.csv" << QStringLiteral("Boursorama") << 2 << 3;
        QTest::newRow("BNP Paribas") << "bnp_paribas.csv" << QStringLiteral("BNP Paribas") << 1 << 2;
        QTest::newRow("La Banque Postale") << "banque_postale.csv" << QStringLiteral("La Banque Postale") << 1 << 2;
    }
    void sampleExports() {
        QFETCH(QString, name);
        QFETCH(QString, bank);
        QFETCH(int, accounts);
        QFETCH(int, lines);
        // QFINDTESTDATA gives an empty path when the file is not found, and the open() check below
        // then fails.
        QFile file(QFINDTESTDATA(QStringLiteral("exchange/fixtures/statements/") + name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(Statement::looksLikeBankCsv(bytes.left(4096)));
        QCOMPARE(Statement::detectCsvLayout(Statement::csvLines(bytes)).bank, bank);
        const File f = Statement::readBankCsv(bytes);
        QVERIFY(f.unreadable.empty());
        QCOMPARE(int(f.accounts.size()), accounts);
        QCOMPARE(lineCount(f), lines);
        for (const auto& a : f.accounts) {
            for (const auto& l : a.lines) {
                // The right number of lines could still hide columns read wrongly, so every
                // operation must also have a valid date, a label and an amount other than zero.
                QVERIFY(l.date.isValid() && !l.label.isEmpty() && l.amount != 0);
            }
        }
    }

    // The category, reference, value date and kind columns, their words with or without accents.
    void otherColumns_data() {
        // Only the header varies between the rows. otherColumns() puts the same operation under
        // each, so every spelling must map to the same eight columns in the same order.
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("accents") << QByteArray("Date op\xc3\xa9ration;Date de valeur;Libell\xc3\xa9;Montant;Cat\xc3\xa9gorie;"
                                                "Sous-cat\xc3\xa9gorie;R\xc3\xa9" "f\xc3\xa9rence;Type d'op\xc3\xa9ration");
        QTest::newRow("no accents") << QByteArray("Date operation;Date valeur;Libelle;Montant;Categorie;Sous categorie;"
                                                   "Reference;Type operation");
        QTest::newRow("capitals") << QByteArray("DATE OPERATION;DATE DE VALEUR;LIBELLE;MONTANT;CATEGORIE;SOUS-CATEGORIE;"
                                                 "REFERENCE;TYPE");
    }
    void otherColumns() {
        QFETCH(QByteArray, header);
        // The two dates differ by a day, so operation date and value date cannot be swapped
        // unnoticed.
        const File f = Statement::readBankCsv(header + "\n03/01/2024;02/01/2024;EDF;-32,21;Logement;Electricit\xc3\xa9;"
                                                        "PRLV123;Pr\xc3\xa9l\xc3\xa8vement\n");
        QCOMPARE(f.accounts[0].lines.size(), std::size_t(1));
        const Statement::Line& l = f.accounts[0].lines[0];
        QCOMPARE(l.date, QDate(2024, 1, 3));
        QCOMPARE(l.valueDate, QDate(2024, 1, 2));
        // Category and sub-category are joined with "/" into one path. The sub-category keeps the
        // file's spelling, an E without accent.
        QCOMPARE(l.category, QStringLiteral("Logement/Electricité"));
        QCOMPARE(l.bankReference, QStringLiteral("PRLV123"));
        QCOMPARE(l.type, QStringLiteral("Prélèvement"));
    }

    // What the lines before the header and the columns beside the operations say of the account.
    void accountDetails() {
        // The account is described by "name : value" cells, several to a line, above the header.
        const File ce = Statement::readBankCsv(
            "Code de la banque : 11315;Code de l'agence : 00001;;\nNum\xc3\xa9ro de compte : 04123456789;Devise : EUR;;\n"
            "Date;Libell\xc3\xa9;D\xc3\xa9" "bit;Cr\xc3\xa9" "dit\n05/01/2024;SALAIRE;;+3500,00\n"
            "Solde en fin de p\xc3\xa9riode;;;+3500,00\n");
        QCOMPARE(ce.accounts[0].bankCode, QStringLiteral("11315"));
        QCOMPARE(ce.accounts[0].branchCode, QStringLiteral("00001"));
        // Account numbers are kept as text: the leading zero would be lost in a number.
        QCOMPARE(ce.accounts[0].accountNumber, QStringLiteral("04123456789"));
        QCOMPARE(ce.accounts[0].currency, QStringLiteral("EUR"));
        // The closing balance comes from the line after the operations. "known" is tested first,
        // as it tells a balance that was read from one that was not.
        QVERIFY(ce.accounts[0].closing.known && sameCents(ce.accounts[0].closing.amount, 3500.0));
        QVERIFY(ce.unreadable.empty());

        // The number is written as a spreadsheet formula, ="...", and must come out without the
        // equals sign and the quotes.
        const File sg = Statement::readBankCsv("=\"0123456789012\";01/01/2024;31/01/2024;\n"
                                               "Date de l'op\xc3\xa9ration;Libell\xc3\xa9;Montant de l'op\xc3\xa9ration;\n"
                                               "31/01/2024;X;-1,00;\n");
        QCOMPARE(sg.accounts[0].accountNumber, QStringLiteral("0123456789012"));

        // LCL's last line: the balance alone.
        const File lcl = Statement::readBankCsv("02/01/2024;-12,5;Carte;;CB SNCF 01/01;;\n;1957,50;;;;;\n");
        QVERIFY(lcl.unreadable.empty());
        QVERIFY(lcl.accounts[0].closing.known && sameCents(lcl.accounts[0].closing.amount, 1957.5));

        // The IBAN is written in groups and stored without its blanks.
        const File iban = Statement::readBankCsv("IBAN : FR76 3000 4000 1234 5678 9012 345;;\nDate;Libell\xc3\xa9;Montant\n"
                                                 "31/01/2024;X;-1,00\n");
        QCOMPARE(iban.accounts[0].iban, QStringLiteral("FR7630004000123456789012345"));
    }

    // A column naming the account splits the file: one account per value, named by its label column,
    // the lines in file order; categories with their parent as "Parent/Child".
    void accountColumnSplits() {
        // The account columns come last on each line. The first two operations share a number and
        // the third has another, so two accounts are expected, in the order in which they appear.
        const QByteArray bytes =
            "dateOp;dateVal;label;category;categoryParent;supplierFound;amount;comment;accountNum;accountLabel;accountbalance\n"
            "2024-01-05;2024-01-05;\"CARTE 04/01/24 LECLERC\";Alimentation;\"Vie quotidienne\";leclerc;-45,30;;00040123456;"
            "\"BOURSORAMA BANQUE\";1234,56\n"
            "2024-01-06;2024-01-06;\"VIR LIVRET\";Epargne;Epargne;;\"-100,00\";;00040123456;\"BOURSORAMA BANQUE\";1134,56\n"
            "2024-01-06;2024-01-06;\"VIR DEPUIS COMPTE\";Epargne;Epargne;;100,00;;00040999999;\"LIVRET A\";5100,00\n";
        const Statement::CsvLayout layout = Statement::detectCsvLayout(Statement::csvLines(bytes));
        QCOMPARE(layout.bank, QStringLiteral("Boursorama"));
        const File f = Statement::readBankCsv(bytes);
        QCOMPARE(f.accounts.size(), std::size_t(2));
        QCOMPARE(f.accounts[0].accountNumber, QStringLiteral("00040123456"));
        QCOMPARE(f.accounts[0].name, QStringLiteral("BOURSORAMA BANQUE"));
        QCOMPARE(f.accounts[0].lines.size(), std::size_t(2));
        // In the file the category stands before its parent; in the result the parent comes first.
        QCOMPARE(f.accounts[0].lines[0].category, QStringLiteral("Vie quotidienne/Alimentation"));
        QCOMPARE(f.accounts[0].lines[0].label, QStringLiteral("CARTE 04/01/24 LECLERC"));
        QVERIFY(sameCents(f.accounts[0].lines[1].amount, -100.0));
        QCOMPARE(f.accounts[1].accountNumber, QStringLiteral("00040999999"));
        QCOMPARE(f.accounts[1].name, QStringLiteral("LIVRET A"));
        QCOMPARE(f.accounts[1].lines.size(), std::size_t(1));
        // sourceLine counts from 1 over the whole file, header included. This is the first
        // operation of its account but the third of the file, so its line is 4.
        QCOMPARE(f.accounts[1].lines[0].sourceLine, 4);
    }

    // The user's mapping, as compte-cli and the mapping dialog give it.
    void userMapping() {
        // None of the header's words names a known column, so they cannot guide the detection. In
        // each operation one of the last two columns is empty.
        const QByteArray bytes = "Relev\xc3\xa9 de compte\nexport du 31/01/2024\nCol1|Col2|Col3|Col4|Col5\n"
                                 "01/02/2024|x|LOYER|750,00|\n02/02/2024|y|PAIE||2000,00\n";
        // Without a header the columns come from the content: two amount columns never filled together.
        const CsvMapping found = Statement::detectCsvLayout(Statement::csvLines(bytes)).mapping;
        // The header counts among the three lines to skip, and columns are numbered from 0 in the
        // mapping.
        QCOMPARE(found.skip, 3);
        QCOMPARE(found.date, 0);
        QCOMPARE(found.label, 2);
        QCOMPARE(found.debit, 3);
        QCOMPARE(found.credit, 4);
        QString error;
        // In the text form columns count from 1, so "titre=3" is the label index 2 found above.
        const std::optional<CsvMapping> m = Statement::parseCsvColumns(QStringLiteral("date=1,titre=3,debit=4,credit=5"), 3, &error);
        QVERIFY2(m.has_value(), qPrintable(error));
        QCOMPARE(Statement::csvColumnsText(*m), QStringLiteral("date=1,titre=3,debit=4,credit=5"));
        const File f = Statement::readBankCsv(bytes, &*m);
        QCOMPARE(f.accounts[0].lines.size(), std::size_t(2));
        // The debit is written 750,00 without a sign and must become negative.
        QVERIFY(sameCents(f.accounts[0].lines[0].amount, -750.0));
        QCOMPARE(f.accounts[0].lines[0].label, QStringLiteral("LOYER"));
        QCOMPARE(f.accounts[0].lines[0].sourceLine, 4);
        QVERIFY(sameCents(f.accounts[0].lines[1].amount, 2000.0));
        // Month first, as the mapping says.
        CsvMapping us = *m;
        // The same 01/02/2024, read day first, would be 1 February; with the month first it is 2
        // January.
        us.order = Values::DateOrder::MonthDay;
        QCOMPARE(Statement::readBankCsv(bytes, &us).accounts[0].lines[0].date, QDate(2024, 1, 2));

        // An unknown word refuses the whole text, and the error names it.
        QVERIFY(!Statement::parseCsvColumns(QStringLiteral("date=1,prix=2"), 0, &error));
        QVERIFY(error.contains(QStringLiteral("prix")));
        // Columns count from 1, so 0 is refused and not taken for the first one.
        QVERIFY(!Statement::parseCsvColumns(QStringLiteral("date=0,montant=2"), 0, &error));
        // A label alone is not enough to make an operation, with neither date nor amount mapped.
        QVERIFY(!Statement::parseCsvColumns(QStringLiteral("titre=2"), 0, &error));
    }

    // Files that hold no operations or would take unbounded work are refused with the line named.
    void refused() {
        QVERIFY(!Statement::looksLikeBankCsv("bonjour\nau revoir\n"));
        try {
            Statement::readBankCsv("bonjour\nau revoir\n");
            // Reached only when nothing was thrown, so a reader that accepted the file silently
            // would fail the test.
            QFAIL("no error");
        } catch (const Statement::StatementError& e) {
            QVERIFY(e.text().contains(QStringLiteral("colonnes")));
        }
        QByteArray wide = "Date;Libell\xc3\xa9;Montant\n";
        // 1500 separators make 1501 fields on the second line, far beyond the three of the header.
        // The message must begin with that line's number.
        wide += QByteArray(1500, ';') + "\n";
        try {
            Statement::readBankCsv(wide);
            QFAIL("no error");
        } catch (const Statement::StatementError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Ligne 2")), qPrintable(e.text()));
        }
        // A million columns make a line past the bound of a text line.
        QByteArray million = "Date;Libell\xc3\xa9;Montant\n";
        million += QByteArray(1000000, ';') + "\n";
        // Only the type of the exception is checked here, not which bound stopped the reading
        // first.
        QVERIFY_THROWS_EXCEPTION(Statement::StatementError, Statement::readBankCsv(million));
    }
};

// The mappings a user saves for a bank the program does not know.
class CsvProfilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Saved in the folder, found by name (case aside), replaced under the same name, proposed for a file
    // of the same shape only, kept apart from another folder's.
    void storeAndPropose() {
        Fixture fx;
        const qint64 folder = fx.addFolder(QStringLiteral("Dossier"));
        const qint64 other = fx.addFolder(QStringLiteral("Autre"), false);
        // The three samples settle what a shape is: sameShape has other operations, and more of
        // them, under the same lines and separator; otherShape changes the separator and the
        // number of columns.
        const QByteArray bytes = "Export\nColA|ColB|ColC|ColD\n01/02/2024|x|LOYER|-750,00\n";
        const QByteArray sameShape = "Export\nColA|ColB|ColC|ColD\n05/03/2024|y|EDF|-32,21\n07/03/2024|z|PAIE|100,00\n";
        const QByteArray otherShape = "Export\nColA;ColB;ColC\n01/02/2024;x;-1,00\n";
        QString error;
        // The two skipped lines are "Export" and the column names.
        std::optional<CsvMapping> m = Statement::parseCsvColumns(QStringLiteral("date=1,titre=3,montant=4"), 2, &error);
        QVERIFY(m);
        // The date order and the separator are not part of the columns text given above, so they
        // are set on the mapping itself.
        m->order = Values::DateOrder::MonthDay;
        m->separator = QStringLiteral("|");
        {
            Statement::CsvProfileStore store(fx.obj(), folder);
            QVERIFY(store.profiles().empty());
            // The shape is worked out from a sample file together with its mapping, and is what
            // proposedFor() later has to recognise in another file.
            store.save({QStringLiteral("Ma banque"), *m, Statement::csvShape(Statement::csvLines(bytes), *m)});
            CsvMapping first = *m;
            first.label = 1;
            // This second profile has a shape that neither sample should meet, so it must not be
            // the one proposed.
            store.save({QStringLiteral("Autre banque"), first, QStringLiteral("|9|rien")});
        }
        // A new store on the same folder: the profiles must come from what was saved, not from the
        // memory of the first object.
        Statement::CsvProfileStore store(fx.obj(), folder);
        QCOMPARE(store.profiles().size(), std::size_t(2));
        const std::optional<Statement::CsvProfile> found = store.find(QStringLiteral("ma BANQUE"));
        QVERIFY(found);
        // The whole mapping is compared, so a field lost in saving, such as the date order, would
        // show.
        QVERIFY(found->mapping == *m);
        const std::optional<Statement::CsvProfile> proposed = store.proposedFor(Statement::csvLines(sameShape));
        QVERIFY(proposed);
        QCOMPARE(proposed->name, QStringLiteral("Ma banque"));
        QVERIFY(!store.proposedFor(Statement::csvLines(otherShape)));
        // The profile reads the next file: month first, as saved.
        const File f = Statement::readBankCsv(sameShape, &proposed->mapping);
        QCOMPARE(f.accounts[0].lines.size(), std::size_t(2));
        // 05/03/2024 becomes 3 May because the month comes first. Day first would give 5 March,
        // also a valid date, so the mistake would otherwise pass unseen.
        QCOMPARE(f.accounts[0].lines[0].date, QDate(2024, 5, 3));

        CsvMapping changed = *m;
        // The amount column was already index 3, from "montant=4"; the label is what really
        // changes, from 2 to 1.
        changed.amount = 3;
        changed.label = 1;
        store.save({QStringLiteral("MA BANQUE"), changed, found->shape});
        // Still two profiles: the name in capitals replaced "Ma banque" and did not add a third.
        QCOMPARE(store.profiles().size(), std::size_t(2));
        QCOMPARE(store.find(QStringLiteral("Ma banque"))->mapping.label, 1);
        // Removal ignores case too: the profile was saved as "Autre banque".
        store.remove(QStringLiteral("autre banque"));
        QCOMPARE(store.profiles().size(), std::size_t(1));
        // Nothing was saved for the other folder, so its store must be empty although both use the
        // same database.
        QVERIFY(Statement::CsvProfileStore(fx.obj(), other).profiles().empty());
    }
};

// Both test classes are in this source file, so the single .moc include below serves the two of
// them and has to come after their definitions.
CARTOVANEL_TEST(BankCsvTest)
CARTOVANEL_TEST(CsvProfilesTest)
#include "BankCsvTest.moc"
