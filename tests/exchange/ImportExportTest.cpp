// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExchangeFixture.h"

#include "categories/AssignmentRules.h"
#include "categories/Categories.h"
#include "support/TestMain.h"

#include <QSqlQuery>

using Exchange::Duplicates;
using Values::DateOrder;

namespace {

// Links naming a column that the header lacks are harmless: several tests pass all seven with a
// header of three columns. The labels and their order are also those of the header that
// textRoundTrip expects from a full export.
const QStringList allLinks = {"Date = Date",           "Titre = Titre",         "Référence = Référence",
                              "Type = Type",           "Montant = Montant",     "Catégorie = Catégorie",
                              "Pointée = Pointée"};

// Looks the title up by id, so a test checks the category row an operation points to, and not the
// category text the operation carries beside it.
QString categoryTitle(const Database& db, qint64 id) {
    return db.value(QStringLiteral("SELECT Title FROM BANKCATEGORY WHERE Id=?"), {id}).toString();
}

} // namespace

// Checks the import and export of operations as text and as QIF against a real database. A text
// import is one call, while a QIF import has two steps: planQif turns lines into rows, unreadable
// records and remarks, then applyImport books the rows and drops or keeps duplicates. Qt Test runs
// each private slot as a test, once per row where a slot of the same name ending in _data fills a
// table. Every test builds its own ExchangeFixture, so none relies on what another stored. Round
// trips feed an export back into the second account.
class ImportExportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The edge cases of the text import, each a header, one data line, the links and what is stored.
    void textLines_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("links");
        // An invalid date marks a line that must store nothing: textLines() then expects no
        // operation, and the amount, title and checked columns of that row are not looked at.
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("unreadable");
        const QStringList dm = {"Date = Date", "Montant = Montant"};
        const QStringList all = allLinks;
        QTest::newRow("comma amount") << QStringList{"Date;Montant", "05/01/2008;-12,50"} << ";" << dm
                                      << QDate(2008, 1, 5) << -12.5 << "" << false << 0;
        QTest::newRow("point amount") << QStringList{"Date;Montant", "05/01/2008;-12.50"} << ";" << dm
                                      << QDate(2008, 1, 5) << -12.5 << "" << false << 0;
        QTest::newRow("short date is read") << QStringList{"Date;Montant", "5/1/2008;3"} << ";" << dm
                                            << QDate(2008, 1, 5) << 3.0 << "" << false << 0;
        // The columns stand in another order than the links, which shows that fields are found by
        // their header name and not by position.
        QTest::newRow("OUI in any case")
            << QStringList{"Date\tMontant\tPointée\tTitre", "01/02/2008\t1\toUi\tx"} << "\t" << all
            << QDate(2008, 2, 1) << 1.0 << "x" << true << 0;
        // "Vrai" is no error: the line is imported unchecked and the unreadable count stays 0,
        // unlike a bad date or amount, which rejects the line.
        QTest::newRow("other text leaves unchecked")
            << QStringList{"Date\tMontant\tPointée", "01/02/2008\t1\tVrai"} << "\t" << all << QDate(2008, 2, 1)
            << 1.0 << "" << false << 0;
        // The opening quote has no closing one. The field must still end at the next separator,
        // giving Loyer and then 1, rather than swallow the rest of the line.
        QTest::newRow("plain quotes removed")
            << QStringList{"Date;Titre;Montant", "01/02/2008;\"Loyer;1"} << ";" << all << QDate(2008, 2, 1) << 1.0
            << "Loyer" << false << 0;
        QTest::newRow("quoted separator")
            << QStringList{"Date;Titre;Montant", "01/02/2008;\"Loyer; mars\";-650,00"} << ";" << all
            << QDate(2008, 2, 1) << -650.0 << "Loyer; mars" << false << 0;
        // With a comma as separator the amount has to be quoted: bare, -650,00 would split into
        // the two fields -650 and 00.
        QTest::newRow("commas, quoted decimal comma")
            << QStringList{"Date,Titre,Montant", "01/02/2008,\"Loyer, mars\",\"-650,00\""} << "," << all
            << QDate(2008, 2, 1) << -650.0 << "Loyer, mars" << false << 0;
        // No column is linked to Date here, and such an operation is dated today. The separator is
        // matched as a whole, so "Essence||-45,10" gives two fields with no empty one between
        // them.
        QTest::newRow("two-character separator")
            << QStringList{"Titre||Montant", "Essence||-45,10"} << "||" << QStringList{"Titre = Titre", "Montant = Montant"}
            << QDate::currentDate() << -45.1 << "Essence" << false << 0;
        // 31 February is refused, not carried over into March: the line is counted as unreadable
        // and nothing is stored.
        QTest::newRow("unreadable date is reported")
            << QStringList{"Date;Montant", "31/02/2008;1"} << ";" << dm << QDate() << 0.0 << "" << false << 1;
        QTest::newRow("unreadable amount is reported")
            << QStringList{"Date;Montant", "01/02/2008;douze"} << ";" << dm << QDate() << 0.0 << "" << false << 1;
        // The line ends before its third column, Montant. It counts as unreadable instead of being
        // booked with an amount of 0.
        QTest::newRow("missing field is reported")
            << QStringList{"Date;Titre;Montant", "01/02/2008;x"} << ";" << all << QDate() << 0.0 << "" << false << 1;
    }
    void textLines() {
        QFETCH(QStringList, lines);
        QFETCH(QString, separator);
        QFETCH(QStringList, links);
        QFETCH(QDate, date);
        QFETCH(double, amount);
        QFETCH(QString, title);
        QFETCH(bool, checked);
        QFETCH(int, unreadable);
        ExchangeFixture f;
        const Exchange::ImportResult r =
            Exchange::ImportOperationsText(*f.core->dm1, *f.core->bank, f.account, lines, links, separator, DateOrder::Auto);
        QCOMPARE(r.unreadable, qint64(unreadable));
        const auto ops = f.operations();
        QCOMPARE(ops.size(), size_t(date.isValid() ? 1 : 0));
        if (date.isValid()) {
            QCOMPARE(ops[0].OperationDate, date);
            // QCOMPARE allows doubles a tiny relative difference, so a parsed -45.1 need not match
            // the literal to the last bit.
            QCOMPARE(ops[0].Amount, amount);
            QCOMPARE(ops[0].Title, title);
            QCOMPARE(ops[0].Checked, checked);
        }
        // Runs for the rejected lines too: an import that stores nothing must leave the account's
        // balances in step.
        f.verifyBalances();
    }

    // Blank lines are no operations; an amount of 0 keeps no category; categories are found or created
    // by the sign of the amount; operation types join the remembered list; in a file of decimal commas
    // "1.250" is a thousand and more.
    void textCategoriesAndTypes() {
        ExchangeFixture f;
        const QStringList lines = {"Date;Titre;Type;Montant;Catégorie", "01/03/2008;EDF;Prélèvement;-84,30;Maison/Electricité",
                                   "", "02/03/2008;Paie;Virement;2000;Salaire", "03/03/2008;Rien;;0;Maison",
                                   "04/03/2008;Vélo;;-1.250;Loisirs"};
        const auto r = Exchange::ImportOperationsText(*f.core->dm1, *f.core->bank, f.account, lines, allLinks, ";");
        // Five lines follow the header and one is blank, which leaves four; the line with an
        // amount of 0 is among them.
        QCOMPARE(r.imported, 4);
        const auto ops = f.operations();
        // The dates rise with the lines, so ops[3] is the last one. "-84,30" on the first line
        // shows the comma to be the decimal sign, hence the point in "-1.250" groups thousands and
        // the amount is -1250.
        QCOMPARE(ops[3].Amount, -1250.0);
        QCOMPARE(categoryTitle(f.db(), ops[0].Id_Category), QStringLiteral("Maison"));
        QCOMPARE(categoryTitle(f.db(), ops[0].Id_SubCategory), QStringLiteral("Electricité"));
        QCOMPARE(f.db().value("SELECT CategoryType FROM BANKCATEGORY WHERE Id=?", {ops[1].Id_Category}).toInt(), 2);
        // Zero has no sign to choose a category by, so the id stays -1 although Maison already
        // exists from the first line. The text of the file is kept in Category all the same.
        QCOMPARE(ops[2].Id_Category, -1);
        QCOMPARE(ops[2].Category, QStringLiteral("Maison"));
        // The two lines with an empty type add nothing to the list.
        QCOMPARE(f.dm1().comboList(f.folder, "BankOperationType"), (QStringList{"Prélèvement", "Virement"}));
        f.verifyBalances();
    }

    void qifOwnForm() {
        ExchangeFixture f;
        const auto r = f.importQif(fixture("own.qif"));
        QCOMPARE(r.imported, 3);
        const auto ops = f.operations();
        QCOMPARE(ops[0].OperationDate, QDate(2008, 3, 15));
        QCOMPARE(ops[0].Amount, -650.0);
        QCOMPARE(ops[0].Title, QStringLiteral("Loyer"));
        QVERIFY(ops[0].Checked);
        // The QIF this program writes has no item for the operation type, as exportQifRecords
        // shows, so the type comes back empty.
        QVERIFY(ops[0].OperationType.isEmpty());
        QCOMPARE(categoryTitle(f.db(), ops[0].Id_Category), QStringLiteral("Logement"));
        QCOMPARE(categoryTitle(f.db(), ops[0].Id_SubCategory), QStringLiteral("Loyer"));
        QCOMPARE(ops[2].Title, QStringLiteral("Cinéma Gaumont"));
        // A reference is text: read as a number, it would lose its leading zeros.
        QCOMPARE(ops[2].Reference, QStringLiteral("0001234"));
        f.verifyBalances();
    }

    // A Quicken file: month first, quoted years, thousands commas, Cat:Sub, a transfer and a split.
    void qifQuicken() {
        ExchangeFixture f;
        const auto r = f.importQif(fixture("quicken_us.qif"));
        QCOMPARE(r.unreadable, 0);
        // The count is of operations, not of records: each line of a split is booked as an
        // operation of its own. ops[0] and ops[1] are two lines of one purchase, -50 and -30, and
        // stay in file order because their date is the same.
        QCOMPARE(r.imported, 6);
        const auto ops = f.operations();
        QCOMPARE(ops[0].OperationDate, QDate(1999, 12, 24));
        QCOMPARE(ops[0].Amount, -50.0);
        // The stored text joins category and sub-category with "/", whatever sign the file used
        // between them.
        QCOMPARE(ops[0].Category, QStringLiteral("Courses/Alimentation"));
        // A split line's memo follows the payee; a line without one has the payee alone.
        QCOMPARE(ops[0].Title, QStringLiteral("Supermarket - Food"));
        QCOMPARE(ops[1].Amount, -30.0);
        QCOMPARE(ops[1].Category, QStringLiteral("Maison"));
        QCOMPARE(ops[1].Title, QStringLiteral("Supermarket"));
        QCOMPARE(ops[2].OperationDate, QDate(2005, 1, 31));
        QCOMPARE(ops[2].Amount, -1234.56);
        QCOMPARE(ops[2].Category, QStringLiteral("Maison/Travaux"));
        QCOMPARE(ops[2].Reference, QStringLiteral("1001"));
        QCOMPARE(ops[2].Title, QStringLiteral("Home Depot - Kitchen"));
        // Read day first, this date would be 2 May. Days such as 24 and 31, which cannot be
        // months, settle the order for the whole file.
        QCOMPARE(ops[3].OperationDate, QDate(2005, 2, 5));
        QCOMPARE(ops[3].Amount, 5762.36);
        // The file tells the cleared state: "CX" and "C*" are checked, the records without "C" not.
        QVERIFY(!ops[0].Checked);
        QVERIFY(!ops[1].Checked);
        QVERIFY(ops[2].Checked);
        QVERIFY(ops[3].Checked);
        QVERIFY(!ops[4].Checked);
        QVERIFY(!ops[5].Checked);
        // A transfer names an account where others name a category. The account's name becomes the
        // reference, the type becomes Virement and the category stays empty; qifInvestment shows
        // the bracketed form, L[Courant].
        QCOMPARE(ops[4].OperationType, QStringLiteral("Virement"));
        QCOMPARE(ops[4].Reference, QStringLiteral("Livret bleu"));
        QVERIFY(ops[4].Category.isEmpty());
        QCOMPARE(ops[5].Category, QStringLiteral("Loisirs/Restaurant"));
        f.verifyBalances();
    }

    void qifOtherForms_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("imported");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<bool>("ambiguous");
        QTest::newRow("accounts, lists and memorised") << "accounts.qif" << 2 << QDate(2005, 1, 13) << false;
        QTest::newRow("first line is a record") << "no_header.qif" << 2 << QDate(2008, 1, 2) << false;
        // No date in this file settles the order. The automatic choice then falls back to day
        // first, 1 February, and raises the flag; the test plans the file again month first and
        // gets 2 January.
        QTest::newRow("ambiguous order") << "ambiguous.qif" << 2 << QDate(2005, 2, 1) << true;
    }
    void qifOtherForms() {
        QFETCH(QString, file);
        QFETCH(int, imported);
        QFETCH(QDate, first);
        QFETCH(bool, ambiguous);
        ExchangeFixture f;
        // Planned and applied in two steps because importQif returns the result alone, and the
        // ambiguity flag is in the plan.
        const auto plan = Exchange::planQif(f.linesOf(fixture(qPrintable(file))), DateOrder::Auto);
        QCOMPARE(plan.dateOrderAmbiguous, ambiguous);
        const auto r = Exchange::applyImport(*f.core->dm1, *f.core->bank, f.account, plan, Duplicates::Skip);
        QCOMPARE(r.imported, imported);
        QCOMPARE(f.operations()[0].OperationDate, first);
        if (ambiguous) {
            const auto us = Exchange::planQif(f.linesOf(fixture(qPrintable(file))), DateOrder::MonthDay);
            QCOMPARE(us.rows[0].date, QDate(2005, 1, 2));
        }
    }

    // The forms QIF files take in other programs, each a small file and its first operation.
    void qifForms_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("imported");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("category");
        // Lone carriage returns, with no line feed anywhere, must still separate the items;
        // otherwise the whole file would be a single line.
        QTest::newRow("CR line ends") << QByteArray("!Type:Bank\rD15/03/2008\rT-650,00\rLLogement:Loyer\r^\r") << 1
                                      << QDate(2008, 3, 15) << -650.0 << "Logement/Loyer";
        QTest::newRow("ISO dates") << QByteArray("!Type:Bank\r\nD2024-01-02\r\nT-12.50\r\n^\r\n") << 1
                                   << QDate(2024, 1, 2) << -12.5 << "";
        // 1/2 fits both orders, but 1/25 in the next record can only be month first. That decides
        // for the whole file, so the first date is 2 January.
        QTest::newRow("quoted years, month first")
            << QByteArray("!Type:CCard\nD1/2'24\nT-3.00\n^\nD1/25'24\nT-4.00\n^\n") << 2 << QDate(2024, 1, 2) << -3.0
            << "";
        // The mirror case: 25/02 can only be day first, so 01/02 is 1 February.
        QTest::newRow("four-digit years, day first")
            << QByteArray("!Type:Cash\nD01/02/2024\nT-3,00\n^\nD25/02/2024\nT-4,00\n^\n") << 2
            << QDate(2024, 2, 1) << -3.0 << "";
        // Alone, "-1,234" could be 1.234 or 1234. The "12.50" of the second record shows the point
        // to be the decimal sign, so the comma groups thousands and the amount is -1234. The next
        // row is the same with the signs exchanged.
        QTest::newRow("thousands without cents, point file")
            << QByteArray("!Type:Bank\nD01/31/2024\nT-1,234\n^\nD02/01/2024\nT12.50\n^\n") << 2
            << QDate(2024, 1, 31) << -1234.0 << "";
        QTest::newRow("thousands without cents, comma file")
            << QByteArray("!Type:Bank\nD31/01/2024\nT-1.234\n^\nD01/02/2024\nT12,50\n^\n") << 2
            << QDate(2024, 1, 31) << -1234.0 << "";
        QTest::newRow("indented items") << QByteArray("!Type:Bank\n  D15/03/2008\n  T-1,00\n  LA:B\n  ^\n") << 1
                                        << QDate(2008, 3, 15) << -1.0 << "A/B";
        // Records of a business section are booked like those of a bank account, with the amount's
        // sign as it stands.
        QTest::newRow("business section") << QByteArray("!Type:Invoice\nD15/03/2008\nT100,00\nPClient\n^\n") << 1
                                          << QDate(2008, 3, 15) << 100.0 << "";
        QTest::newRow("header of another spelling")
            << QByteArray("!Type:Banque\nD15/03/2008\nT-5,00\n^\n") << 1 << QDate(2008, 3, 15) << -5.0 << "";
        // The budget entry has an amount, T-100.00, yet is no operation. Sections of lists are
        // skipped up to the next header, and one operation remains.
        QTest::newRow("lists passed over")
            << QByteArray("!Type:Budget\nNLoisirs\nT-100.00\n^\n!Type:Tag\nNVacances\n^\n!Type:Class\nNPro\n^\n"
                          "!Type:Bank\nD15/03/2008\nT-5,00\n^\n")
            << 1 << QDate(2008, 3, 15) << -5.0 << "";
        // The split gives two operations, -10 and -20, whose sum is the record's -30; the record's
        // own total is not booked on top. The %33 item changes neither amount.
        QTest::newRow("split with memo and percentage")
            << QByteArray("!Type:Bank\nD15/03/2008\nT-30,00\nPMarch\xE9\nSCourses:Fruits\nEpommes\n%33\n$-10,00\n"
                          "SCourses:L\xE9gumes\n$-20,00\n^\n")
            << 2 << QDate(2008, 3, 15) << -10.0 << "Courses/Fruits";
        // U stands in when there is no T. The bare P, N and L count as absent values and do not
        // make the record unreadable.
        QTest::newRow("amount only in U, empty items")
            << QByteArray("!Type:Bank\nD15/03/2008\nU-7,00\nP\nN\nL\nCX\n^\n") << 1 << QDate(2008, 3, 15) << -7.0 << "";
    }
    void qifForms() {
        QFETCH(QByteArray, file);
        QFETCH(int, imported);
        QFETCH(QDate, date);
        QFETCH(double, amount);
        QFETCH(QString, category);
        ExchangeFixture f;
        // The bytes go through a real file, so that line ends and accented letters take the same
        // path, TextCodec::readLines, as a user's file.
        const QString path = f.path("forms.qif");
        f.write(path, file);
        const auto r = f.importQif(path);
        QCOMPARE(r.unreadable, 0);
        QCOMPARE(r.imported, imported);
        const auto ops = f.operations();
        QCOMPARE(ops[0].OperationDate, date);
        QCOMPARE(ops[0].Amount, amount);
        QCOMPARE(ops[0].Category, category);
        f.verifyBalances();
    }

    // The checked state: a file with "C" items is taken at its word, record by record; a file without
    // any has every operation checked.
    void qifStates_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<bool>>("checked");
        QTest::newRow("no C item") << QByteArray("!Type:Bank\nD1/2/2008\nT-1\n^\nD1/3/2008\nT-2\n^\n")
                                   << QList<bool>{true, true};
        // Any mark after the C checks the record, whether *, X, R or c. A bare C, or no C at all
        // in a file that has some, leaves it unchecked.
        QTest::newRow("C items") << QByteArray("!Type:Bank\nD1/2/2008\nT-1\nC*\n^\nD1/3/2008\nT-2\n^\n"
                                               "D1/4/2008\nT-3\nCX\n^\nD1/5/2008\nT-4\nC\n^\n"
                                               "D1/6/2008\nT-5\nCR\n^\nD1/7/2008\nT-6\nCc\n^\n")
                                 << QList<bool>{true, false, true, false, true, true};
        // A bare C is enough to make this a file that tells its states. The second record has no C
        // and is therefore unchecked too, where the same record in the first row's file is
        // checked.
        QTest::newRow("only blank C items") << QByteArray("!Type:Bank\nD1/2/2008\nT-1\nC\n^\nD1/3/2008\nT-2\n^\n")
                                            << QList<bool>{false, false};
    }
    void qifStates() {
        QFETCH(QByteArray, file);
        QFETCH(QList<bool>, checked);
        ExchangeFixture f;
        const QString path = f.path("states.qif");
        f.write(path, file);
        // 1/2/2008 to 1/7/2008 fit both orders, so the order is given. The dates rise from record
        // to record, which lets the loop compare by index.
        QCOMPARE(f.importQif(path, Duplicates::Keep, DateOrder::DayMonth).imported, checked.size());
        const auto ops = f.operations();
        for (qsizetype i = 0; i < checked.size(); ++i) {
            QVERIFY2(ops[size_t(i)].Checked == checked[i], qPrintable(QString::number(i)));
        }
        f.verifyBalances();
    }

    // "Cat:Sub" is a category and its sub-category, a "/" starts a class, except in this program's
    // older files (its own header, or a sub-category the folder knows) which wrote "Cat/Sub".
    void qifCategoryReading_data() {
        // The case of the header matters: "!type:Bank", with a small t, is what
        // ExportOperationsQif writes and marks a file as this program's own; "!Type:Bank" is
        // another program's.
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("known"); // the folder already has Logement/Loyer
        QTest::addColumn<QString>("category");
        QTest::newRow("colon") << QByteArray("!Type:Bank") << "Logement:Loyer" << false << "Logement/Loyer";
        // The colon has already given the sub-category, so what follows the slash is a class and
        // is dropped.
        QTest::newRow("colon and class") << QByteArray("!Type:Bank") << "Logement:Loyer/Pro" << false
                                         << "Logement/Loyer";
        QTest::newRow("colon in own file") << QByteArray("!type:Bank") << "Logement:Loyer" << false
                                           << "Logement/Loyer";
        QTest::newRow("own older file") << QByteArray("!type:Bank") << "Logement/Loyer" << false << "Logement/Loyer";
        QTest::newRow("class in another's file") << QByteArray("!Type:Bank") << "Logement/Loyer" << false
                                                 << "Logement";
        QTest::newRow("known sub-category") << QByteArray("!Type:Bank") << "Logement/Loyer" << true
                                            << "Logement/Loyer";
        // Knowing Logement/Loyer does not make every slash under Logement a sub-category. Pro is
        // unknown there, so it is a class and only Logement is kept.
        QTest::newRow("unknown beside known") << QByteArray("!Type:Bank") << "Logement/Pro" << true << "Logement";
    }
    void qifCategoryReading() {
        QFETCH(QByteArray, header);
        QFETCH(QString, value);
        QFETCH(bool, known);
        QFETCH(QString, category);
        ExchangeFixture f;
        // Must come before the planning below: knownSubCategories reads the folder as it is then,
        // and a sub-category created later would not be in its list.
        if (known) {
            Categories(f.bank()).FindOrCreateCategory(QStringLiteral("Logement/Loyer"), CategoryType::Expense);
        }
        const QString path = f.path("cat.qif");
        f.write(path, header + "\nD15/03/2008\nT-650,00\nL" + value.toLatin1() + "\n^\n");
        const auto plan = Exchange::planQif(f.linesOf(path), DateOrder::Auto, Exchange::knownSubCategories(f.bank()));
        QCOMPARE(plan.rows.size(), size_t(1));
        QCOMPARE(plan.rows[0].category, category);
        Exchange::applyImport(*f.core->dm1, *f.core->bank, f.account, plan, Duplicates::Keep);
        const auto ops = f.operations();
        QCOMPARE(categoryTitle(f.db(), ops[0].Id_Category), category.section('/', 0, 0));
        // Without a slash in the expected category the sub-category id must stay negative; with
        // one it must point to a row.
        QCOMPARE(ops[0].Id_SubCategory >= 0, category.contains('/'));
    }

    // A French bank's QIF: amounts under a thousand with a stray grouping comma, a bank site's date with
    // a three-digit year and text glued on, memos. Everything goes in; the text is a remark.
    // The folder's rules fill the category and the type a QIF record leaves empty, never its title; a
    // category the file names stays.
    void qifFilledByRules() {
        ExchangeFixture f;
        Categories cats(f.bank());
        const auto food = cats.FindOrCreateCategory(QStringLiteral("Alimentation"), CategoryType::Expense);
        AssignmentRules::Rule r;
        // Written without accent or capital, yet it has to match "Supermarché Casino": patterns
        // are compared regardless of both.
        r.Pattern = QStringLiteral("supermarche");
        r.Id_Category = food.first;
        r.NewTitle = QStringLiteral("Courses");
        r.NewType = QStringLiteral("Carte");
        AssignmentRules::addRule(f.db(), f.folder, r);
        const QString path = f.path("rules.qif");
        // Three cases in order: a payee the rule matches with nothing else filled in, one it
        // matches whose L item already names Loisirs, and one it does not match.
        f.write(path, "!Type:Bank\nD03/22/2024\nT-10.00\nPSupermarch\xE9 Casino\n^\n"
                      "D03/23/2024\nT-12.00\nPSupermarche Leclerc\nLLoisirs\n^\nD03/24/2024\nT-5.00\nPBoulangerie\n^\n");
        const auto plan = Exchange::planQif(f.linesOf(path), DateOrder::Auto);
        QCOMPARE(Exchange::applyImport(*f.core->dm1, *f.core->bank, f.account, plan, Duplicates::Skip).imported, 3);
        const auto ops = f.operations();
        // The rule also carries the new title Courses, but the payee read from the file must
        // remain.
        QCOMPARE(ops[0].Title, QString::fromUtf8("Supermarché Casino"));
        QCOMPARE(ops[0].Id_Category, food.first);
        QCOMPARE(ops[0].Category, QStringLiteral("Alimentation"));
        QCOMPARE(ops[0].OperationType, QStringLiteral("Carte"));
        QCOMPARE(ops[1].Category, QStringLiteral("Loisirs"));
        QVERIFY(ops[1].Id_Category != food.first);
        QCOMPARE(ops[2].Id_Category, qint64(-1));
        QCOMPARE(ops[2].OperationType, QString());
        // A type that comes from a rule joins the folder's remembered list, as one read from a
        // text file does.
        QVERIFY(f.dm1().comboList(f.folder, QStringLiteral("BankOperationType")).contains(QStringLiteral("Carte")));
    }

    void qifFrenchBank() {
        ExchangeFixture f;
        const QString path = f.path("banque.qif");
        // The comma before the first digit is grouping with nothing in front: ",300.00" is 300 and
        // "-,109.59" is -109.59, beside an ordinary "-1,222.33". The year 099 is read as 1999.
        f.write(path, "!Type:Bank\nD03/20/099\nT,300.00\nPVirement\n^\nD03/22/099\nT-,109.59\nPCarte\n"
                      "MSupermarch\xE9\n^\nD03/24/099\nT-1,222.33\nPLoyer\n^\n"
                      "D03/25/099Share Withdrawal\nT-10.00\nPRetrait\n^\n");
        const auto plan = Exchange::planQif(f.linesOf(path), DateOrder::Auto);
        QVERIFY(plan.unreadable.empty());
        QVERIFY(!plan.dateOrderAmbiguous);
        const QStringList remarks = Exchange::describe(plan.remarks);
        QCOMPARE(remarks.size(), 1);
        QVERIFY2(remarks[0].startsWith(QStringLiteral("ligne 15 : ")) && remarks[0].contains("Share Withdrawal"),
                 qPrintable(remarks[0]));
        const auto r = Exchange::applyImport(*f.core->dm1, *f.core->bank, f.account, plan, Duplicates::Skip);
        QCOMPARE(r.imported, 4);
        QCOMPARE(r.unreadable, 0);
        const auto ops = f.operations();
        QCOMPARE(ops[0].Amount, 300.0);
        QCOMPARE(ops[0].OperationDate, QDate(1999, 3, 20));
        QCOMPARE(ops[1].Amount, -109.59);
        QCOMPARE(ops[1].Title, QStringLiteral("Carte - Supermarché"));
        QCOMPARE(ops[2].Amount, -1222.33);
        QCOMPARE(ops[3].OperationDate, QDate(1999, 3, 25));
        QCOMPARE(ops[3].Amount, -10.0);
        f.verifyBalances();
    }

    // An investment account's records move its cash by their action; those that move none are said.
    void qifInvestment() {
        ExchangeFixture f;
        const QString path = f.path("invest.qif");
        // The sign comes from the action, not from the amount: Buy turns T1,500.00 into -1500, Div
        // keeps 12.50 positive and XOut turns 100 into -100. The O9.95 item is not taken off
        // again. ShrsIn has an amount but moves no cash, so it is reported and not booked. The
        // !Account block yields no operation.
        f.write(path, "!Account\nNCourtage\nTInvst\n^\n!Type:Invst\nD01/15/2024\nNBuy\nYIBM\nI150.00\nQ10\n"
                      "T1,500.00\nO9.95\n^\nD01/20/2024\nNDiv\nYIBM\nT12.50\n^\nD01/22/2024\nNXOut\nT100.00\n"
                      "L[Courant]\n$100.00\n^\nD01/25/2024\nNShrsIn\nYAAPL\nQ5\nT900.00\n^\n");
        const auto plan = Exchange::planQif(f.linesOf(path), DateOrder::Auto);
        const QStringList described = Exchange::describe(plan.unreadable);
        QCOMPARE(described.size(), 1);
        QVERIFY2(described[0].startsWith("ligne 25 : opération de placement « ShrsIn »"), qPrintable(described[0]));
        const auto r = Exchange::applyImport(*f.core->dm1, *f.core->bank, f.account, plan, Duplicates::Skip);
        QCOMPARE(r.imported, 3);
        const auto ops = f.operations();
        QCOMPARE(ops[0].Title, QStringLiteral("Buy IBM"));
        QCOMPARE(ops[0].Amount, -1500.0);
        // In this section N holds the action and goes into the title, so it must not end up as the
        // reference, as it would in a bank record.
        QVERIFY(ops[0].Reference.isEmpty());
        QCOMPARE(ops[1].Amount, 12.5);
        QCOMPARE(ops[2].Amount, -100.0);
        QCOMPARE(ops[2].OperationType, QStringLiteral("Virement"));
        QCOMPARE(ops[2].Reference, QStringLiteral("Courant"));
        f.verifyBalances();
    }

    void qifUnreadableRecords() {
        ExchangeFixture f;
        const QString file = f.path("bad.qif");
        // The first record is good. The second has a date that exists in neither order, the third
        // an amount in words, and the last one lacks its closing ^.
        f.write(file, "!Type:Bank\nD01/02/2008\nT-1,00\nPBon\n^\nD32/13/2008\nT-2,00\n^\nD03/02/2008\nTdouze\n^\n"
                      "D04/02/2008\nPSans fin\nT-3,00\n");
        const auto plan = Exchange::planQif(f.linesOf(file), DateOrder::Auto);
        const QStringList described = Exchange::describe(plan.unreadable);
        QCOMPARE(described.size(), 3);
        QVERIFY2(described[0].startsWith("ligne 6 : date illisible"), qPrintable(described[0]));
        QVERIFY2(described[1].startsWith("ligne 9 : montant illisible"), qPrintable(described[1]));
        // A record cut off by the end of the file is reported even though its date and amount can
        // be read, because it may be incomplete.
        QVERIFY2(described[2].startsWith("ligne 12 :"), qPrintable(described[2]));
        const auto r = Exchange::applyImport(*f.core->dm1, *f.core->bank, f.account, plan, Duplicates::Skip);
        QCOMPARE(r.imported, 1);
        // The unreadable count comes from the plan and is carried through applyImport into the
        // result. The wording follows French plurals: 0 and 1 take the singular, 3 the plural.
        QCOMPARE(Exchange::summary(r, Duplicates::Skip),
                 QStringLiteral("1 opération importée, 0 doublon ignoré, 3 lignes illisibles"));
    }

    void bankCsvBothEncodings() {
        ExchangeFixture f;
        const QStringList links = {"Date = Date", "Titre = Titre", "Montant = Montant", "Catégorie = Catégorie"};
        // Both files go into the same account, so the list below holds 4 + 2 = 6 operations by
        // date. Accents and the euro sign must come out alike whichever file they were read from.
        auto r = Exchange::ImportOperationsText(*f.core->dm1, *f.core->bank, f.account, f.linesOf(fixture("bank_fr.csv")), links, ";");
        QCOMPARE(r.imported, 4);
        r = Exchange::ImportOperationsText(*f.core->dm1, *f.core->bank, f.account, f.linesOf(fixture("bank_fr_bom.csv")), links, ";");
        QCOMPARE(r.imported, 2);
        const auto ops = f.operations();
        QCOMPARE(ops[0].Title, QStringLiteral("Prélèvement EDF"));
        QCOMPARE(ops[1].Title, QStringLiteral("Virement; salaire"));
        QCOMPARE(ops[1].Amount, 1234.5);
        QCOMPARE(ops[2].Title, QStringLiteral("Librairie \"Le Livre\""));
        QCOMPARE(ops[3].Amount, -1000.0);
        QCOMPARE(ops[4].Title, QStringLiteral("Café crème"));
        QCOMPARE(ops[5].Title, QStringLiteral("Remboursement € dépôt"));
        QCOMPARE(ops[5].Amount, 20.0);
        f.verifyBalances();
    }

    // Export of everything, then import into an empty account: the same operations.
    void textRoundTrip() {
        ExchangeFixture f;
        f.importQif(fixture("quicken_us.qif"));
        // The quotes, the separator and the line break in the title, and the separator in the
        // reference, each force the export to quote the field.
        f.book("Titre \"cité\"; ligne\nsuite", QDate(2006, 6, 6), -3.5, false, "Carte", "R;1");
        const QString file = f.path("export.csv");
        const auto e = Exchange::ExportOperationsText(f.core->db, f.account, OperationCriteria(), Exchange::fieldLabels(),
                                                      ";", file);
        // Six from the file, the one booked above and the opening balance make 8.
        QCOMPARE(e.count, 8); // with the opening balance
        QVERIFY(f.read(file).endsWith("\r\n"));
        // The literal is cut after \xE9 because a hex escape takes all the hex digits that follow:
        // \xE9f would be one single escape.
        QVERIFY(f.read(file).startsWith("Date;Titre;R\xE9"
                                        "f\xE9rence;Type;Montant;Cat\xE9gorie;Point\xE9"
                                        "e\r\n"));

        // The line break inside the quoted title made two lines of one operation. They have to be
        // joined before the import, which takes each line as an operation.
        const QStringList lines = Fields::rejoinBrokenLines(f.linesOf(file), ";");
        const auto r = Exchange::ImportOperationsText(*f.core->dm1, *f.core->bank, f.other, lines, allLinks, ";");
        QCOMPARE(r.imported, 8);
        const auto a = f.operations(f.account);
        const auto b = f.operations(f.other);
        QCOMPARE(b.size(), a.size() + 1); // the exported opening balance is an ordinary line here
        for (size_t i = 0; i < a.size(); ++i) {
            const auto& x = a[i];
            // Searched for instead of compared by index: the imported opening balance is one more
            // row in b and can shift the positions.
            auto it = std::find_if(b.begin(), b.end(), [&](const BankOperationRow& y) {
                return y.OperationDate == x.OperationDate && y.Title == x.Title && y.Amount == x.Amount;
            });
            QVERIFY2(it != b.end(), qPrintable(x.Title));
            QCOMPARE(it->Reference, x.Reference);
            QCOMPARE(it->OperationType, x.OperationType);
            QCOMPARE(it->Category, x.Category);
            QCOMPARE(it->Checked, x.Checked);
        }
        f.verifyBalances(f.other);
    }

    void qifRoundTrip() {
        ExchangeFixture f;
        f.importQif(fixture("quicken_us.qif"));
        const QString file = f.path("export.qif");
        const auto e = Exchange::ExportOperationsQif(f.core->db, f.account, OperationCriteria(), file);
        // The six imported operations and the opening balance.
        QCOMPARE(e.count, 7);
        QVERIFY(f.read(file).startsWith("!type:Bank\r\nD"));
        const auto r = f.importQif(file, Duplicates::Keep, DateOrder::Auto, f.other);
        QCOMPARE(r.imported, 7);
        const auto a = f.operations(f.account), b = f.operations(f.other);
        QCOMPARE(b.size(), a.size() + 1);
        for (const auto& x : a) {
            QVERIFY2(std::any_of(b.begin(), b.end(),
                                 [&](const BankOperationRow& y) {
                                     // The type is expected to be empty, not equal: the export has
                                     // no item for it, so a transfer comes back with its reference
                                     // but without Virement.
                                     return y.OperationDate == x.OperationDate && y.Title == x.Title &&
                                            y.Amount == x.Amount && y.Reference == x.Reference &&
                                            y.Category == x.Category && y.Checked == x.Checked &&
                                            y.OperationType.isEmpty();
                                 }),
                     qPrintable(x.Title));
        }
    }

    void duplicates() {
        ExchangeFixture f;
        QCOMPARE(f.importQif(fixture("own.qif")).imported, 3);
        // Again: everything is found, nothing added.
        const auto again = f.importQif(fixture("own.qif"));
        QCOMPARE(again.imported, 0);
        QCOMPARE(again.duplicates, 3);
        QCOMPARE(f.operations().size(), size_t(3));
        // An overlapping file adds only what is new; two identical cheques in one file are two cheques,
        // matched one to one against the account.
        const QString file = f.path("overlap.qif");
        f.write(file, "!type:Bank\nD21/03/2008\nPCinéma Gaumont\nT-19,50\n^\nD22/03/2008\nPChèque\nT-10,00\n^\n"
                      "D22/03/2008\nPChèque\nT-10,00\n^\n");
        // The cinema visit is already there from own.qif; the two cheques are new. So 2 are added,
        // 1 is skipped, and 3 + 2 makes 5.
        const auto overlap = f.importQif(file);
        QCOMPARE(overlap.imported, 2);
        QCOMPARE(overlap.duplicates, 1);
        QCOMPARE(f.operations().size(), size_t(5));
        // The two identical cheques in the file now find two stored ones, each used once, and the
        // cinema visit finds its own.
        QCOMPARE(f.importQif(file).imported, 0);
        // Keeping duplicates imports all.
        QCOMPARE(f.importQif(file, Duplicates::Keep).imported, 3);
        // Checked before the INSERT below, which writes to the table directly and does not go
        // through the ledger.
        f.verifyBalances();

        // An operation stored with a time of day, on the file's last date, is still found.
        f.db().execute("INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title, OperationDate, Amount, Checked, "
                       "Id_Category, Id_SubCategory, Id_Automatic) VALUES (?, ?, 'Péage', '2008-03-30 09:30:00', "
                       "-4.2, FALSE, -1, -1, -1)",
                       {f.folder, f.account});
        const QString timed = f.path("timed.qif");
        f.write(timed, "!type:Bank\nD29/03/2008\nPNouveau\nT-1,00\n^\nD30/03/2008\nPPéage\nT-4,20\n^\n");
        // The stored value "2008-03-30 09:30:00" sorts after the bare date "2008-03-30", so a
        // search that ended at the bare date would miss it and import the toll twice.
        const auto t = f.importQif(timed);
        QCOMPARE(t.imported, 1);
        QCOMPARE(t.duplicates, 1);

        // Operations imported when a QIF memo was not yet part of the title are still found.
        f.book("Carte", QDate(2008, 4, 2), -109.59);
        f.book("Marché", QDate(2008, 4, 3), -10);
        const QString memos = f.path("memos.qif");
        f.write(memos, "!Type:Bank\nD04/02/2008\nPCarte\nMSupermarch\xE9\nT-109.59\n^\n"
                       "D04/03/2008\nPMarch\xE9\nT-30.00\nSA\nEpommes\n$-10.00\nSB\n$-20.00\n^\n");
        // 04/02 and 04/03 fit both orders, so month first is stated to get 2 and 3 April, the
        // dates booked above.
        const auto m = f.importQif(memos, Duplicates::Skip, DateOrder::MonthDay);
        // "Carte - Supermarché" and "Marché - pommes" are both recognised by the payee alone. The
        // split's second line, -20, matches nothing stored and is the one import.
        QCOMPARE(m.duplicates, 2);
        QCOMPARE(m.imported, 1);
        QCOMPARE(f.operations().back().Title, QStringLiteral("Marché"));
        QCOMPARE(f.operations().back().Amount, -20.0);
    }

    // One transaction: a failure or a cancel midway stores nothing, balances included.
    void failureMidwayStoresNothing() {
        SQLITE_ONLY("la panne vient d'un déclencheur RAISE");
        ExchangeFixture f;
        // The trigger refuses one of the three operations of own.qif, so the error arises inside
        // the import, with the database already in use.
        f.db().execute("CREATE TRIGGER boom BEFORE INSERT ON BANKOPERATION WHEN NEW.Title='Cinéma Gaumont' "
                       "BEGIN SELECT RAISE(ABORT, 'refusé'); END");
        const double before = f.db().value("SELECT EstimatedBalance FROM BANKACCOUNT WHERE Id=?", {f.account}).toDouble();
        QVERIFY_THROWS_EXCEPTION(DbError, f.importQif(fixture("own.qif")));
        QCOMPARE(f.operations().size(), size_t(0));
        // Categories are created while operations are booked, so they must be undone with them.
        QCOMPARE(f.count("BANKCATEGORY"), 0);
        QCOMPARE(f.db().value("SELECT EstimatedBalance FROM BANKACCOUNT WHERE Id=?", {f.account}).toDouble(), before);
        // Left in place, the trigger would raise DbError in the next part, where a cancel is
        // expected.
        f.db().execute("DROP TRIGGER boom");

        const auto plan = Exchange::planQif(f.linesOf(fixture("own.qif")), DateOrder::Auto);
        int calls = 0;
        // The progress callback returns false to cancel. Here the first call gives 1 < 2, go on,
        // and the second 2 < 2, stop; the import must then throw Cancelled and not return a
        // partial result.
        QVERIFY_THROWS_EXCEPTION(Exchange::Cancelled,
                                 Exchange::applyImport(*f.core->dm1, *f.core->bank, f.account, plan, Duplicates::Skip,
                                                       [&](qint64, qint64) { return ++calls < 2; }));
        QCOMPARE(f.operations().size(), size_t(0));
        f.verifyBalances();
    }

    // A header of 5001 columns makes the whole import throw, unlike a bad line, which is merely
    // counted in the result. Nothing may have been stored by then.
    void hostileHeader() {
        ExchangeFixture f;
        QString header = "Date";
        for (int i = 0; i < 5000; ++i) {
            header += ";c";
        }
        QVERIFY_THROWS_EXCEPTION(Exchange::ExchangeError,
                                 Exchange::ImportOperationsText(*f.core->dm1, *f.core->bank, f.account, {header, "01/01/2008"},
                                                                {"Date = Date"}, ";"));
        QCOMPARE(f.operations().size(), size_t(0));
    }

    // A stored row as a text line: the date read from its stored form (a time of day after it, no
    // date at all, a three-digit year), amounts rounded to cents, and quoting decided on the stored
    // bytes alike for dates, amounts and titles.
    void exportStoredValues_data() {
        // The date is text and not a QDate, because the rows include stored values that no QDate
        // can hold.
        QTest::addColumn<QString>("date");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("time of day") << "2008-01-02 10:11:12" << 1234.5 << "Café" << ";"
                                     << QByteArray("02/01/2008;Caf\xE9;1234,50");
        // 30 February leaves the date field empty. -0.004 rounds to zero and must lose its minus
        // sign: 0,00 and not -0,00.
        QTest::newRow("no such day") << "2008-02-30" << -0.004 << "x" << ";" << QByteArray(";x;0,00");
        // Without the padding zeros the text is not in the stored form, so the field is empty.
        // 0.125 lies exactly between two cents and goes to the even one, 0,12.
        QTest::newRow("not a date") << "2008-1-2" << 0.125 << "x" << ";" << QByteArray(";x;0,12");
        QTest::newRow("three-digit year") << "0999-05-06" << -7.0 << "x" << ";" << QByteArray("06/05/0999;x;-7,00");
        // The separator occurs in the written date and in the title, so both are quoted; the
        // amount does not contain it and stays bare.
        QTest::newRow("slash separator") << "2024-02-29" << -1.0 << "a/b" << "/"
                                         << QByteArray("\"29/02/2024\"/\"a/b\"/-1,00");
        // Here the decimal comma is itself the separator, so the amount is the field that needs
        // quotes.
        QTest::newRow("comma separator") << "2024-02-29" << -1234.5 << "a" << ","
                                         << QByteArray("29/02/2024,a,\"-1234,50\"");
        // Quotes within the title are doubled. The file is written in Windows-1252, where é is the
        // byte E9 and the euro sign 80.
        QTest::newRow("quotes and accents") << "2024-02-29" << 1.0 << "q\"é\" €" << ";"
                                            << QByteArray("29/02/2024;\"q\"\"\xE9\"\" \x80\";1,00");
        QTest::newRow("accents and separator") << "2024-02-29" << 1.0 << "é;€" << ";"
                                               << QByteArray("29/02/2024;\"\xE9;\x80\";1,00");
        // A single | is not the separator, yet the title is quoted: bare, it would be followed by
        // || and a reader could cut the three bars in the wrong place.
        QTest::newRow("two-character separator") << "2024-02-29" << 1.0 << "é|" << "||"
                                                 << QByteArray("29/02/2024||\"\xE9|\"||1,00");
    }
    void exportStoredValues() {
        QFETCH(QString, date);
        QFETCH(double, amount);
        QFETCH(QString, title);
        QFETCH(QString, separator);
        QFETCH(QByteArray, line);
        // Only the first ten characters are tested, so "2008-01-02 10:11:12" runs on every
        // database, while "2008-02-30" and "2008-1-2" run on SQLite alone.
        if (!QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd")).isValid()) {
            SQLITE_ONLY("seul un fichier garde un texte qui n'est pas une date dans une colonne de date");
        }
        ExchangeFixture f;
        // The opening balance is an operation too and an export without criteria includes it;
        // removed, it leaves exactly one line to compare.
        f.db().execute("DELETE FROM BANKOPERATION WHERE Id_Bank=?", {f.account});
        // Inserted directly, because the ledger's routine takes a QDate and could not store these
        // texts.
        f.db().execute("INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title, OperationDate, Amount, Checked, "
                       "Id_Category, Id_SubCategory, Id_Automatic) VALUES (?, ?, ?, ?, ?, FALSE, -1, -1, -1)",
                       {f.folder, f.account, title, date, amount});
        const QString file = f.path("out.txt");
        const auto e = Exchange::ExportOperationsText(f.core->db, f.account, OperationCriteria(),
                                                      {"Date", "Titre", "Montant"}, separator, file);
        QCOMPARE(e.count, 1);
        const QByteArray header = QStringList{"Date", "Titre", "Montant"}.join(separator).toUtf8() + "\r\n";
        QCOMPARE(f.read(file), header + line + "\r\n");
    }

    void exportForms() {
        ExchangeFixture f;
        f.book("Zoë ✓ 😀", QDate(2008, 1, 2), -1234.5, true, "T", "R", "A/B");
        const QString file = f.path("out.txt");
        OperationCriteria onlyThat;
        onlyThat.dateOn = true;
        onlyThat.dateFrom = onlyThat.dateTo = QDate(2008, 1, 2);
        // The columns follow the order of this list, and Inconnu, which is no field, is left out
        // of both the header and the line.
        const auto e = Exchange::ExportOperationsText(f.core->db, f.account, onlyThat,
                                                      {"Montant", "Inconnu", "Titre", "Pointée", "Date"}, "\t", file);
        QCOMPARE(e.count, 1);
        // The check mark and the emoji each become one "?". The emoji takes two UTF-16 units in a
        // QString but counts as one character.
        QCOMPARE(e.unmappable, 2);
        QCOMPARE(f.read(file), QByteArray("Montant\tTitre\tPoint\xE9"
                                          "e\tDate\r\n-1234,50\tZo\xEB ? ?\tOui\t02/01/2008\r\n"));
        QVERIFY(Exchange::exportMessage(e).contains("2 caractère"));

        // Nothing matches: no file written.
        onlyThat.dateFrom = onlyThat.dateTo = QDate(1990, 1, 1);
        const QString none = f.path("none.txt");
        QCOMPARE(Exchange::ExportOperationsText(f.core->db, f.account, onlyThat, Exchange::fieldLabels(), ";", none).count, 0);
        QVERIFY(!QFile::exists(none));
        // Unlike the text export, the QIF export does write a file when nothing matches, with the
        // header alone.
        QCOMPARE(Exchange::ExportOperationsQif(f.core->db, f.account, onlyThat, none).count, 0);
        QCOMPARE(f.read(none), QByteArray("!type:Bank\r\n"));
    }

    // A QIF record tells whether it is cleared and writes its sub-category after a ":", where other
    // programs read it ("/" would start a class there).
    void exportQifRecords() {
        ExchangeFixture f;
        f.book("Loyer", QDate(2008, 1, 2), -650, true, "", "", "Logement/Loyer");
        f.book("Cinéma", QDate(2008, 1, 3), -9.5, false, "", "12", "Loisirs");
        // The range keeps the opening balance out, so the two booked operations make up the whole
        // file.
        OperationCriteria january;
        january.dateOn = true;
        january.dateFrom = QDate(2008, 1, 1);
        january.dateTo = QDate(2008, 1, 31);
        const QString file = f.path("out.qif");
        QCOMPARE(Exchange::ExportOperationsQif(f.core->db, f.account, january, file).count, 2);
        // An unchecked record gets a bare C instead of no C item. If C were left out, a file of
        // unchecked operations alone would have none, and qifStates shows that such a file is read
        // back as all checked. An empty reference likewise still writes its N line.
        QCOMPARE(f.read(file), QByteArray("!type:Bank\r\n"
                                          "D02/01/2008\r\nPLoyer\r\nN\r\nT-650,00\r\nCX\r\nLLogement:Loyer\r\n^\r\n"
                                          "D03/01/2008\r\nPCin\xE9ma\r\nN12\r\nT-9,50\r\nC\r\nLLoisirs\r\n^\r\n"));
    }
};

// The moc file has to be included after the class: Q_OBJECT in a .cpp declares functions that moc
// defines there, and without them the test does not link.
CARTOVANEL_TEST(ImportExportTest)
#include "ImportExportTest.moc"
