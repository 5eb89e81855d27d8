// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/Reports.h"
#include "reporting/ReportRenderer.h"
#include "categories/Dashboard.h"
#include "support/PdfText.h"
#include "support/TestMain.h"

#include "ReportFixture.h"

#include <QFile>
#include <QTest>

// The shipped report files are resources of the window library, which a test program registers
// itself (the program does so at start).
static void initShippedResources() { Q_INIT_RESOURCE(resources); }

namespace {

// Rendering draws text: the tests of the PDF need a GUI application, hence this layer.
struct PrintFixture : ReportFixture {
    // The function is called from here because Q_INIT_RESOURCE itself may not be expanded inside a
    // namespace.
    PrintFixture() { initShippedResources(); }
};

// The test data names a report by one of these values and request() turns it into a ReportRequest.
// BadRib is the same report as Rib, made after the account's keys have been spoilt.
enum class Kind { Statement, ChequeNote, Rib, BadRib, Debits, Transfers, Schedule, ExpenseBoard, IncomeDetailMonth };

// The fixture's year of operations, standing orders and schedule.
void fill(PrintFixture& f) {
    // Dated before the statement's period: it must count in the opening balance of 1000,00 while
    // its title stays off the paper.
    f.op(f.account, QDate(2024, 12, 20), QStringLiteral("Report de l'an passé"), 1000, {}, {}, true);
    f.op(f.account, QDate(2025, 1, 5), QStringLiteral("Boulangerie"), -45.20, QStringLiteral("Carte bleue"), {},
         true, f.alim, f.pain);
    f.op(f.account, QDate(2025, 2, 1), QStringLiteral("Salaire de janvier"), 2000, QStringLiteral("Virement"), {},
         false, f.salaire);
    // On the last day of the statement, which is included, while the operation of 1 April just
    // after it is not. Being a payment, this cheque has no place on the deposit slip.
    f.op(f.account, QDate(2025, 3, 31), QStringLiteral("Plombier"), -100, QStringLiteral("Chèque"),
         QStringLiteral("0000451"), false, f.maison, f.eau);
    f.op(f.account, QDate(2025, 4, 1), QStringLiteral("Hors période"), -7);
    // Inside the period but on another account, so it shows whether the statement keeps to its own
    // account.
    f.op(f.other, QDate(2025, 2, 2), QStringLiteral("Autre compte"), 50);
    // Cheques received: two to deposit, one already on the statement, one written, one transfer.
    f.op(f.account, QDate(2025, 6, 2), QStringLiteral("M. Martin"), 150, QStringLiteral("Chèque"),
         QStringLiteral("1234567"));
    // With the cheque of 150 above, the slip totals 230,50. The next two are left out, one for its
    // statement flag and the other for its type.
    f.op(f.account, QDate(2025, 6, 3), QStringLiteral("Mme Durand"), 80.5, QStringLiteral("Chèque"),
         QStringLiteral("7654321"));
    f.op(f.account, QDate(2025, 5, 3), QStringLiteral("Déjà remis"), 60, QStringLiteral("Chèque"),
         QStringLiteral("1111111"), true);
    f.op(f.account, QDate(2025, 6, 4), QStringLiteral("Virement reçu"), 70, QStringLiteral("Virement"));
    f.automatic(AutomaticKind::Debit, QStringLiteral("Loyer"), 650, 5);
    // The debits add up to 650 + 42,30 = 692,30; the transfer below belongs to the other standing
    // orders report.
    f.automatic(AutomaticKind::Debit, QStringLiteral("Assurance"), 42.3, 10);
    f.automatic(AutomaticKind::Transfer, QStringLiteral("Epargne mensuelle"), 100, 28);
    // The last argument puts an entry under the ones to do (false) or the ones done (true); the
    // report shows both groups.
    f.scheduled(QDate(2025, 7, 1), QStringLiteral("Impôts"), -300, false);
    f.scheduled(QDate(2025, 5, 1), QStringLiteral("Cotisation club"), -25, true);
    // Against these plans the year has 100 spent on 80 for Maison and 45,20 on 40 for
    // Alimentation, so the totals are 120,00 planned, 145,20 real and -25,20 of difference.
    f.plan(f.maison, f.eau, 2025, 3, 80);
    f.plan(f.alim, f.pain, 2025, 1, 40);
}

// The widest values a user's data holds: a long holder name, bank and account names, titles and
// categories running over several lines, every operation type, and amounts of seven digits before the
// comma in the rows, the totals and the running balance.
const QString longHolder = QStringLiteral("Marie-Christine Dupont-Lefebvre de Kerguelen"); // 44 characters
// Too long for one line of a column, so it has to wrap; the widest-values test looks for it whole
// among the drawn texts.
const QString longTitle = QStringLiteral("Virement permanent vers le livret d'épargne logement des enfants, "
                                         "ouvert à la Caisse d'Epargne de Bretagne");
// The order matters to fillWidest(): the index decides the sign, the category and the statement
// flag. "Chèque" at index 2 gets a credit without the flag, which puts it on the deposit slip as
// well.
const QStringList everyType{"Carte", "Carte bleue", "Chèque", "Prélèvement", "Virement", "Retrait", "Dépôt",
                            "Frais", "Espèces"};

// Fills the same tables as fill() with values meant to strain the column widths. The totals
// expected in widestValuesDrawnWhole_data() are worked out from these amounts, so both have to
// change together.
void fillWidest(PrintFixture& f) {
    // Only f.account is changed. The addresses hold line breaks, so they also test boxes of
    // several lines.
    f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET HolderName=?, Title=?, BankName=?, HolderAddress=?, "
                                  "BankAddress=? WHERE Id=?"),
                   {longHolder, QStringLiteral("Compte joint de la famille Dupont-Lefebvre"),
                    QStringLiteral("Caisse Régionale de Crédit Agricole Mutuel d'Ille-et-Vilaine"),
                    QStringLiteral("Résidence des Grands Chênes, bâtiment B, escalier 4, appartement 128\n"
                                   "12 boulevard du Maréchal de Lattre de Tassigny\n35000 Rennes"),
                    QStringLiteral("Agence de Rennes République, 4 place de la République\n35000 Rennes"),
                    f.account});
    // Keeps the running balance at seven digits all along: its lowest value is 1171232,11, after
    // the second row of the loop. Without it that row would stand at 171232,11.
    f.op(f.account, QDate(2024, 12, 20), QStringLiteral("Report"), 1000000, {}, {}, true);
    for (int i = 0; i < everyType.size(); ++i) {
        // Even indexes are credits without category, odd ones are debits under Maison/Eau with the
        // long title. Nine types give five credits, 7029000,00, and four debits, 4938271,56, so
        // the statement closes at 1000000 + 7029000 - 4938271,56 = 3090728,44.
        f.op(f.account, QDate(2025, 1, 2 + i), i % 2 ? longTitle : QStringLiteral("Vente de la maison"),
             i % 2 ? -1234567.89 : 1405800.00, everyType[i], QStringLiteral("CHQ %1").arg(1234560 + i), i % 3 == 0,
             i % 2 ? f.maison : -1, i % 2 ? f.eau : -1);
    }
    // Dated in June, after the statement's period, so this cheque and the next one add to the
    // deposit slip without changing the statement's totals.
    f.op(f.account, QDate(2025, 6, 2), longHolder + QStringLiteral(" et Jean-Baptiste"), 1405800.00,
         QStringLiteral("Chèque"), QStringLiteral("0001234567"));
    f.op(f.account, QDate(2025, 6, 3), QStringLiteral("Mme Durand"), 80.5, QStringLiteral("Chèque"),
         QStringLiteral("7654321"));
    f.automatic(AutomaticKind::Debit, longTitle, 1234567.89, 28);
    f.automatic(AutomaticKind::Debit, QStringLiteral("Loyer"), 650, 5);
    f.automatic(AutomaticKind::Transfer, longTitle, 1405800, 1);
    f.scheduled(QDate(2025, 7, 1), longTitle, -1234567.89, false);
    f.scheduled(QDate(2025, 5, 1), QStringLiteral("Cotisation club"), -25, true);
    // Planned against the four debits of the loop: 1500000 - 4938271,56 gives a difference of
    // -3438271,56, the widest figure of the dashboard.
    f.plan(f.maison, f.eau, 2025, 1, 1500000);
}

// Builds the request without running it. For BadRib it also writes to the database, so it has to
// be called before Reports::run() reads the account.
ReportRequest request(PrintFixture& f, Kind k) {
    // Needed for the dashboards only, whose requests come from a member function; the others are
    // made by static functions.
    Reports reports(*f.core->bank, f.core->paths);
    switch (k) {
    case Kind::Statement:
        return Reports::statement(f.account, QDate(2025, 1, 1), QDate(2025, 3, 31));
    case Kind::ChequeNote:
        return Reports::chequeNote(f.account);
    case Kind::Rib:
        return Reports::rib(f.account);
    case Kind::BadRib:
        // Key 88 in place of 89 and an IBAN ending in 188 in place of 189: each is wrong by
        // itself, so the report has to print both warnings.
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET BankRibKey='88', IBAN='FR7630006000011234567890188' "
                                      "WHERE Id=?"),
                       {f.account});
        return Reports::rib(f.account);
    case Kind::Debits:
        return Reports::automatic(f.folder, AutomaticKind::Debit);
    case Kind::Transfers:
        return Reports::automatic(f.folder, AutomaticKind::Transfer);
    case Kind::Schedule:
        return Reports::schedule(f.folder);
    case Kind::ExpenseBoard:
        // Month 0 takes the whole year and account -1 takes all accounts, as the expected heading
        // "2025 - Tous les comptes" shows.
        return reports.dashboard({CategoryType::Expense, 0, 2025, 0, -1});
    case Kind::IncomeDetailMonth:
        // February of one account: the salary dated 1 February is the one income with a category
        // there.
        return reports.dashboard({CategoryType::Income, 1, 2025, 2, f.account});
    }
    // Not reached for the values of Kind, which all return above; it gives the function a result
    // on every path.
    return {};
}

} // namespace

// Lets a Kind travel in a QVariant, as addColumn() and QFETCH need. The macro specialises a Qt
// template and so stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Kind)

class ReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each report of the print menu, run on the fixture's data and written to PDF: what a reader of
    // the paper sees, and what must not be there.
    void eachReportToPdf_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        // The balance goes 1000,00, then 954,80 after -45,20, 2954,80 after +2000 and 2854,80
        // after -100. Debits total 145,20 and credits 2000,00, printed without a sign in their
        // columns.
        QTest::newRow("statement")
            << Kind::Statement << 3
            << QStringList{"Relevé de compte du 01/01/2025 au 31/03/2025", "Marie Dupont",
                           "Solde au début de la période", "1000,00 €", "05/01/2025", "Boulangerie", "45,20 €",
                           "954,80 €", "2954,80 €", "0000451", "145,20 €", "2000,00 €",
                           "Totaux de la période (3 opérations)", "Solde à la fin de la période", "2854,80 €",
                           "Page 1 / 1", "Édité le 15/06/2025"}
            << QStringList{"Hors période", "Autre compte", "Report de l'an passé"};
        // Of the operations in fill() only two are cheques received and not yet on the statement.
        // The three absent titles each break one condition: already on the statement, not a
        // cheque, money paid out.
        QTest::newRow("cheque deposit slip")
            << Kind::ChequeNote << 2
            << QStringList{"BORDEREAU DE REMISE DE CHÈQUES", "Marie Dupont", "12 rue des Lilas", "30006", "00001",
                           "12345678901", "FR76 3000 6000 0112 3456 7890 189", "M. Martin", "1234567",
                           "Mme Durand", "7654321", "150,00 €", "80,50 €", "Nombre de chèques : 2",
                           "Total de la remise : 230,50 €", "Signature du remettant", "Remise du 15/06/2025"}
            << QStringList{"Déjà remis", "Virement reçu", "Plombier"};
        QTest::newRow("bank identity")
            << Kind::Rib << 1
            << QStringList{"RELEVÉ D'IDENTITÉ BANCAIRE", "TITULAIRE DU COMPTE", "Marie Dupont", "DOMICILIATION",
                           "Banque de Bretagne", "Code banque", "Code guichet", "Numéro de compte", "Clé RIB",
                           "30006", "00001", "12345678901", "89", "FR76 3000 6000 0112 3456 7890 189",
                           "AGRIFRPP"}
            << QStringList{"ATTENTION"};
        // Nothing is listed as absent: the case is about both warnings being printed, where the
        // one before it checks that a correct account gets none.
        QTest::newRow("bank identity with wrong keys")
            << Kind::BadRib << 1
            << QStringList{"ATTENTION", "la clé RIB ne correspond pas", "l'IBAN est invalide"} << QStringList{};
        QTest::newRow("standing debits")
            << Kind::Debits << 2
            << QStringList{"Prélèvements automatiques", "Loyer", "Assurance", "Compte courant", "Maison/Eau",
                           "650,00", "692,30", "2 opération(s) automatique(s)"}
            << QStringList{"Epargne mensuelle"};
        QTest::newRow("standing transfers") << Kind::Transfers << 1
                                            << QStringList{"Virements automatiques", "Epargne mensuelle", "100,00"}
                                            << QStringList{"Loyer"};
        QTest::newRow("schedule") << Kind::Schedule << 2
                                  << QStringList{"Échéancier", "Échéances à effectuer", "Impôts", "01/07/2025",
                                                 "Échéances effectuées", "Cotisation club", "-300,00 €",
                                                 "3 jour(s)", "2 échéance(s)"}
                                  << QStringList{};
        // Three rows although only two categories have figures: Loisirs is listed too. The
        // purchase of -7 has no category and is not in the real total of 145,20.
        QTest::newRow("expense dashboard")
            << Kind::ExpenseBoard << 3
            << QStringList{"Tableau de bord des dépenses", "2025 - Tous les comptes", "Différence", "Alimentation", "Maison",
                           "Loisirs", "40,00 €", "45,20 €", "-5,20 €", "80,00 €", "100,00 €", "-20,00 €", "TOTAUX",
                           "120,00 €", "145,20 €", "-25,20 €", "100,00 %"}
            << QStringList{"Salaire"};
        QTest::newRow("income detailed dashboard of a month")
            << Kind::IncomeDetailMonth << 1
            << QStringList{"Tableau de bord des recettes", "Compte courant", "Salaire", "2000,00 €", "TOTAUX"}
            << QStringList{"Maison"};
    }
    // Runs once for each data row with a fixture of its own, so the account spoilt for BadRib does
    // not reach the other reports. The row count is checked on the data, the texts on the PDF read
    // back.
    void eachReportToPdf() {
        QFETCH(Kind, kind);
        QFETCH(int, rows);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        PrintFixture f;
        fill(f);
        const ReportRequest r = request(f, kind);
        Reports reports(*f.core->bank, f.core->paths);
        ReportData data = reports.run(r);
        // Has to come before the render call, which moves the data away.
        QCOMPARE(static_cast<int>(data.rows.size()), rows);
        const ReportRenderer renderer = reports.render(r, std::move(data));
        const QString pdf = f.root() + QStringLiteral("out.pdf");
        QVERIFY(renderer.writePdf(pdf));
        const QString text = pdfText(pdf);
        // Tells a PDF that could not be read from one that lacks a text; with empty text the
        // checks for absent strings would also pass without proving anything.
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        for (const QString& s : shown) {
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
        }
        for (const QString& s : absent) {
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" shown in:\n") + text));
        }
        // The fixture's texts are short: a cut one means a column of the layout too narrow for it.
        QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
        // Saves the first page as an image when the variable names a directory. The prefix
        // "report-usual-" keeps these files apart from those of widestValuesDrawnWhole(), which
        // uses the same data tags.
        if (const QByteArray dir = qgetenv("CARTOVANEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            renderer.pageImage(0, 110).save(QString::fromLocal8Bit(dir) + QStringLiteral("/report-usual-%1.png")
                                                                            .arg(QLatin1String(QTest::currentDataTag())));
        }
    }

    // The widest real values, drawn whole by every report: each text inside the room it was given
    // (its column, its box, or the free room beside it), the long names and the seven-digit totals
    // written out in full, and nothing cut short.
    void widestValuesDrawnWhole_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("whole"); // as pdftotext reads them, on one line
        const QStringList types = everyType;
        // The last three amounts are the credits, the debits and the closing balance of
        // fillWidest(). The operation types are appended because each one has a row of its own on
        // the statement.
        QTest::newRow("statement") << Kind::Statement
                                   << (QStringList{"Compte joint de la famille Dupont-Lefebvre", longHolder,
                                                   "1000000,00 €", "1405800,00 €", "1234567,89 €",
                                                   "7029000,00 €", "4938271,56 €", "3090728,44 €"}
                                       << types);
        // Three cheques: 1405800 from the loop of fillWidest(), 1405800 and 80,50 from June,
        // together 2811680,50.
        QTest::newRow("cheque deposit slip") << Kind::ChequeNote
                                             << QStringList{longHolder, "2811680,50 €", "0001234567"};
        QTest::newRow("bank identity") << Kind::Rib
                                       << QStringList{longHolder,
                                                      "Caisse Régionale de Crédit Agricole Mutuel d'Ille-et-Vilaine"};
        // The larger amount is the total, 1234567,89 + 650.
        QTest::newRow("standing debits") << Kind::Debits << QStringList{"1234567,89 €", "1235217,89 €"};
        QTest::newRow("standing transfers") << Kind::Transfers << QStringList{"1405800,00 €"};
        QTest::newRow("schedule") << Kind::Schedule << QStringList{"-1234567,89 €"};
        QTest::newRow("expense dashboard") << Kind::ExpenseBoard << QStringList{"1500000,00 €", "4938271,56 €", "-3438271,56 €"};
    }
    // Checks the same rendering twice: first through the positions the renderer reports for each
    // text, which show overlaps and overflows, then through the text read back from the PDF.
    void widestValuesDrawnWhole() {
        QFETCH(Kind, kind);
        QFETCH(QStringList, whole);
        PrintFixture f;
        fillWidest(f);
        const ReportRequest r = request(f, kind);
        Reports reports(*f.core->bank, f.core->paths);
        const ReportRenderer renderer = reports.render(r, reports.run(r));
        QStringList drawn;
        for (int page = 0; page < renderer.pageCount(); ++page) {
            const std::vector<DrawnText> texts = renderer.drawnTexts(page);
            // No two texts run into each other.
            for (size_t i = 0; i < texts.size(); ++i) {
                // Starting at i + 1 compares each pair once and never a text with itself.
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    // One of the two is widened by 0.3 on the left and right, so texts that almost
                    // touch on a line count as meeting. The height is left alone, since lines of
                    // text may sit close together.
                    const QRectF a = texts[i].ink.adjusted(-0.3, 0, 0.3, 0), b = texts[j].ink;
                    QVERIFY2(a.isEmpty() || b.isEmpty() || !a.intersects(b),
                             qPrintable(QStringLiteral("« %1 » and « %2 » meet").arg(texts[i].text, texts[j].text)));
                }
            }
            for (const DrawnText& t : texts) {
                QVERIFY2(t.fits, qPrintable(QStringLiteral("« %1 » page %2: %3 mm wide, %4 pt")
                                                .arg(t.text)
                                                .arg(page + 1)
                                                .arg(t.box.width())
                                                .arg(t.size)));
                // Fitting is not enough by itself: a text drawn below 6 pt fails as well, even
                // when it stays inside its box.
                QVERIFY2(t.size >= 6, qPrintable(QStringLiteral("« %1 » at %2 pt").arg(t.text).arg(t.size)));
                drawn << t.text;
            }
        }
        // The long titles and categories are there whole, over several lines.
        if (kind == Kind::Statement || kind == Kind::Debits || kind == Kind::Schedule) {
            // QStringList::contains() compares whole entries, so a wrapped title must be reported
            // as one text. It is looked for here because the PDF's text breaks it over several
            // lines.
            QVERIFY(drawn.contains(longTitle));
        }
        const QString pdf = f.root() + QStringLiteral("widest.pdf");
        QVERIFY(renderer.writePdf(pdf));
        const QString text = pdfText(pdf);
        for (const QString& s : whole) {
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
        }
        // U+2026 is the ellipsis, the mark of a text that was cut short.
        QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
        if (const QByteArray dir = qgetenv("CARTOVANEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            renderer.pageImage(0, 110).save(QString::fromLocal8Bit(dir) + QStringLiteral("/report-%1.png")
                                                                            .arg(QLatin1String(QTest::currentDataTag())));
        }
    }

    // Three copies of the RIB on its one page, as banks hand them out to be cut.
    void ribThreeCopiesOnOnePage() {
        PrintFixture f;
        Reports reports(*f.core->bank, f.core->paths);
        const ReportRequest r = Reports::rib(f.account);
        const ReportRenderer renderer = reports.render(r, reports.run(r));
        QCOMPARE(renderer.pageCount(), 1);
        const QString pdf = f.root() + QStringLiteral("rib.pdf");
        QVERIFY(renderer.writePdf(pdf));
        // The title is printed once on each copy, so counting it counts the copies; the page count
        // above shows that they share one page.
        QCOMPARE(pdfText(pdf).count(QStringLiteral("RELEVÉ D'IDENTITÉ BANCAIRE")), 3);
    }

    // A long statement runs over pages; its running balance carries on from page to page.
    void longStatementOverPages() {
        PrintFixture f;
        for (int i = 0; i < 150; ++i) {
            // Every third operation from the first is a credit. The last one falls on 30 May, so
            // all 150 are within the year asked.
            f.op(f.account, QDate(2025, 1, 1).addDays(i), QStringLiteral("Op %1").arg(i), i % 3 ? -10.0 : 25.0);
        }
        Reports reports(*f.core->bank, f.core->paths);
        const ReportRequest r = Reports::statement(f.account, QDate(2025, 1, 1), QDate(2025, 12, 31));
        const ReportRenderer renderer = reports.render(r, reports.run(r));
        QVERIFY(renderer.pageCount() >= 3);
        const QString pdf = f.root() + QStringLiteral("long.pdf");
        QVERIFY(renderer.writePdf(pdf));
        const QString text = pdfText(pdf);
        // 50 credits of 25 and 100 debits of 10.
        QVERIFY2(text.contains(QStringLiteral("250,00 €")) && text.contains(QStringLiteral("1000,00 €")),
                 qPrintable(text));
        // Both %1 take the same number, so this is the footer of the last page, carrying the right
        // total.
        QVERIFY(text.contains(QStringLiteral("Page %1 / %1").arg(renderer.pageCount())));
        // Row and column count from 0: the last row, in the balance column. 1250 - 1000 = 250
        // comes out only if the balance is carried over every page.
        QCOMPARE(renderer.cellText(149, 6), QStringLiteral("250,00 €"));
    }

    // A fixture that has not been filled has an account and a folder but no operations. run() then
    // returns data without rows, the case in which the windows show a message in place of a
    // preview.
    void nothingToPrintGivesNoRow() {
        PrintFixture f;
        Reports reports(*f.core->bank, f.core->paths);
        QVERIFY(reports.run(Reports::statement(f.account, QDate(2025, 1, 1), QDate(2025, 12, 31))).rows.empty());
        QVERIFY(reports.run(Reports::chequeNote(f.account)).rows.empty());
        QVERIFY(reports.run(Reports::schedule(f.folder)).rows.empty());
        // Another folder's standing orders are not this folder's.
        f.automatic(AutomaticKind::Debit, QStringLiteral("Loyer"), 650, 5);
        // The debit was just added to f.folder, so a row here would mean that the query ignores
        // the folder.
        QVERIFY(reports.run(Reports::automatic(f.addFolder(QStringLiteral("Autre")), AutomaticKind::Debit)).rows.empty());
    }

    // The standing orders print in French order: an accented capital among its letter.
    void standingOrdersInFrenchOrder() {
        PrintFixture f;
        for (const char* title : {"Mutuelle", "Électricité", "assurance", "Zoo", "Eau"}) {
            // Amount and day are the same for all, which leaves the title to decide the order.
            // Compared by character code, "assurance" and "Électricité" would both come after
            // "Zoo".
            f.automatic(AutomaticKind::Debit, QString::fromUtf8(title), 10, 5);
        }
        Reports reports(*f.core->bank, f.core->paths);
        const ReportData data = reports.run(Reports::automatic(f.folder, AutomaticKind::Debit));
        QStringList titles;
        for (int i = 0; i < static_cast<int>(data.rows.size()); ++i) {
            titles << data.value(i, QStringLiteral("Title")).toString();
        }
        QCOMPARE(titles, (QStringList{"assurance", "Eau", "Électricité", "Mutuelle", "Zoo"}));
    }

    // The shipped files are copied into the data root once; the copy there is the user's and is the
    // one read, with the engine variables it asks for.
    void userCopyOfTheReportIsUsed() {
        PrintFixture f;
        fill(f);
        Reports reports(*f.core->bank, f.core->paths);
        const ReportRequest r = Reports::automatic(f.folder, AutomaticKind::Transfer);
        // Rendered for its side effect only: it puts the report's files under Reports, where the
        // test then edits one.
        reports.render(r, reports.run(r));
        const QString layoutPath = f.root() + QStringLiteral("Reports/BankAutomatic.layout");
        QVERIFY(QFile::exists(layoutPath));
        QVERIFY(QFile::exists(f.root() + QStringLiteral("Reports/BankAutomatic.rpt")));
        QFile layout(layoutPath);
        QVERIFY(layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Replaces the whole layout with a heading and one column. The variables are written in
        // mixed case, and "upper" has to turn the title into EPARGNE MENSUELLE.
        layout.write("[PageHeader]\nHeight=10\nText=0|0|180|6|left||bold|Mon état ${title} / ${CurrencySymbol} / "
                     "${VAR1}\n[Columns]\nColumn=Title|Quoi|80|left|upper\n");
        // Writes out what QFile still holds in its buffer before the next render reads the file.
        layout.close();
        // The folder's accounts are kept in dollars: the amounts and CURRENCYSYMBOL are in their currency.
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET CurrencySymbol='$' WHERE Id_File=?"), {f.folder});
        // The data is run again to pick up the new currency, and the layout must be read from the
        // edited file.
        const ReportRenderer renderer = reports.render(r, reports.run(r));
        const QString pdf = f.root() + QStringLiteral("mine.pdf");
        QVERIFY(renderer.writePdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Mon état Virements automatiques / $ / 2")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("EPARGNE MENSUELLE")));
    }

    // Variables by name without case, sums of the shown values, a running balance from its start
    // column, and the rows that do not fit going onto further pages.
    void rendererVariablesTotalsAndPages() {
        // Works on a layout and data made by hand, without the database or the shipped files. The
        // three columns all read Amount and differ by their format: debit takes the negative
        // values, credit the positive ones, running(Start) adds them up.
        const ReportLayout layout = ReportLayout::parse(QStringLiteral("[PageHeader]\nHeight=10\n"
                                                                       "Text=0|0|100|5|left||bold|${title} ${Var1}\n"
                                                                       "[Columns]\nRowHeight=5\n"
                                                                       "Column=Amount|Débit|30|right|debit|sum\n"
                                                                       "Column=Amount|Crédit|30|right|credit|sum\n"
                                                                       "Column=Amount|Solde|30|right|running(Start)\n"
                                                                       "[Summary]\nHeight=5\n"
                                                                       "Text=0|0|100|5|left|||${SUM:1} ${SUM:2} ${LAST:3} "
                                                                       "${CurrencySymbol} ${COUNT}"),
                                                        QStringLiteral("t"));
        ReportData d;
        d.columns = {QStringLiteral("Amount"), QStringLiteral("Start")};
        for (int i = 0; i < 100; ++i) {
            // Start is repeated in every row but must count once. The 50 even rows of -4,50 and
            // the 50 odd ones of 10 give 100 - 225 + 500 = 375.
            d.rows.push_back({i % 2 ? 10.0 : -4.5, 100.0});
        }
        ReportVariables v;
        v.title = QStringLiteral("Essai");
        v.var1 = 7;
        v.currencySymbol = QStringLiteral("$");
        const ReportRenderer r(layout, d, v);
        QCOMPARE(r.expand(QStringLiteral("${TITLE} ${var1}"), 0, 0), QStringLiteral("Essai 7"));
        // Row 0 holds -4,50: the debit column shows it without its sign and the credit column
        // stays empty.
        QCOMPARE(r.cellText(0, 0), QStringLiteral("4,50 $"));
        QCOMPARE(r.cellText(0, 1), QString());
        // Columns count from 0 in cellText() but from 1 in SUM and LAST, so this is the column of
        // LAST:3. After two rows it stands at 100 - 4,50 + 10 = 105,50.
        QCOMPARE(r.cellText(1, 2), QStringLiteral("105,50 $"));
        QCOMPARE(r.expand(QStringLiteral("${SUM:1} ${SUM:2} ${LAST:3} ${COUNT}"), 0, 0),
                 QStringLiteral("225,00 $ 500,00 $ 375,00 $ 100"));
        // 100 rows of 5 mm do not fit on one A4 page of 273 mm.
        QVERIFY(r.pageCount() >= 2);
        // The number printed by the variable has to agree with the pages really laid out.
        QCOMPARE(r.expand(QStringLiteral("${PAGES}"), 0, 0), QString::number(r.pageCount()));
    }
};

CARTOVANEL_TEST(ReportsTest)
#include "ReportsTest.moc"
