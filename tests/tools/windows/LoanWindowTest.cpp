// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"
#include "data/Format.h"
#include "support/windows/WindowFixture.h"
#include "support/AmountTexts.h"
#include "support/TestMain.h"
#include "tools/windows/TLoanSimulation.h"
#include "tools/windows/TLoanTable.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

using testsupport::named;

// Drives the two loan windows, the amortisation table and the simulation, as a user would, and
// reads the results from their labels, grids and fields. This helper empties a line edit and then
// sends real key events, so a read-only field would be emptied but not filled: the simulation
// tests choose the unknown value before typing. The table recalculates as its fields change, while
// the simulation waits for its compute button or a call to read. Both windows take their context
// from one fixture, whose scripted dialogs supply the file names and record the messages.
void type(QWidget& w, const char* field, const QString& text) {
    auto* e = named<QLineEdit>(w, field);
    e->clear();
    QTest::keyClicks(e, text);
}

} // namespace

class LoanWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around every test function and every data row, so no message
    // or file answer passes from one case to the next. The currency symbol is set before any
    // window is built, because the expected texts such as "554,60 €" contain it.
    void init() { fixture_ = std::make_unique<WindowFixture>(); fixture_->session().currencySymbol = QStringLiteral("€"); }
    void cleanup() { fixture_.reset(); }

    // The figures and the table follow what is typed; a field that is no number says which.
    void tableFollowsTyping() {
        TLoanTable w(*fixture_->ctx);
        type(w, "Ed_Capital", QStringLiteral("100 000"));
        type(w, "Ed_Rate", QStringLiteral("3 %"));
        named<QSpinBox>(w, "Ed_Duration")->setValue(240);
        type(w, "Ed_InsuranceRate", QStringLiteral("0,36"));
        // The insurance is charged on the initial capital: 100 000 x 0,36 % / 12 = 30,00 a month,
        // hence 554,60 + 30,00 = 584,60, and 240 x 30,00 = 7200,00 in all.
        QCOMPARE(named<QLabel>(w, "Lab_Payment")->text(), QStringLiteral("554,60 €"));
        QCOMPARE(named<QLabel>(w, "Lab_PaymentWithInsurance")->text(), QStringLiteral("584,60 €"));
        QCOMPARE(named<QLabel>(w, "Lab_TotalInsurance")->text(), QStringLiteral("7200,00 €"));
        auto* grid = named<QTableWidget>(w, "Grid_Amortisation");
        QCOMPARE(grid->rowCount(), 240);
        // Column 3 of the first row is the first month's interest, 100 000 x 3 % / 12 = 250,00.
        // Column 6 of the last row is the capital still owed, which must end at exactly zero
        // whatever the rounding of the months before.
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("250,00 €"));
        QCOMPARE(grid->item(239, 6)->text(), QStringLiteral("0,00 €"));
        QVERIFY(named<QPushButton>(w, "Btn_Pdf")->isEnabled());

        // An unreadable capital clears the earlier results as well as showing the message, and
        // both export buttons go off, so an old table cannot be exported under the new input.
        type(w, "Ed_Capital", QStringLiteral("cent mille"));
        QCOMPARE(named<QLabel>(w, "Lab_Error")->text(), Format::invalidAmountText());
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(named<QLabel>(w, "Lab_Payment")->text().isEmpty());
        QVERIFY(!named<QPushButton>(w, "Btn_Pdf")->isEnabled());
        QVERIFY(!named<QPushButton>(w, "Btn_Csv")->isEnabled());
        // Zero does read as an amount, so it passes the format check and meets a second rule with
        // a message of its own.
        type(w, "Ed_Capital", QStringLiteral("0"));
        QCOMPARE(named<QLabel>(w, "Lab_Error")->text(),
                 QStringLiteral("Le capital emprunté doit être un montant supérieur à zéro."));
    }

    // The capital of the table and the capital and payment of the simulation read by the amount rule of
    // the operation entry, and are refused with its message, the text kept for the correction.
    void amountFields_data() { testsupport::amountTextRows(); }
    void amountFields() {
        QFETCH(QString, typed);
        QFETCH(bool, reads);
        QFETCH(double, value);
        WindowFixture& f = *fixture_;
        {
            TLoanTable w(*f.ctx);
            type(w, "Ed_Capital", typed);
            // The table window reports in its label while the user types and opens no dialog. A
            // refused text leaves a capital of 0 and an empty grid.
            QCOMPARE(named<QLabel>(w, "Lab_Error")->text(), reads ? QString() : Format::invalidAmountText());
            QCOMPARE(named<QLineEdit>(w, "Ed_Capital")->text(), typed);
            QCOMPARE(w.table().terms.capital, reads ? value : 0.0);
            QCOMPARE(named<QTableWidget>(w, "Grid_Amortisation")->rowCount() > 0, reads);
        }
        for (const char* field : {"Ed_Capital", "Ed_Payment"}) {
            TLoanSimulation w(*f.ctx);
            // The unknown is set to the value that is not being tested. The field under test is
            // then one of the known values, and so can be typed into.
            named<QRadioButton>(w, field == QLatin1String("Ed_Capital") ? "Radio_Payment" : "Radio_Capital")->click();
            named<QSpinBox>(w, "Ed_Duration")->setValue(12);
            type(w, field, typed);
            // The two fields share one fixture, so the error texts add up across the loop.
            // Counting them just before read shows that a refused amount adds exactly one message
            // and an accepted amount none.
            const int errors = f.dialogs.texts(QStringLiteral("error")).size();
            Loan::Simulation s;
            QCOMPARE(w.read(&s), reads);
            QCOMPARE(named<QLineEdit>(w, field)->text(), typed);
            if (reads) {
                QCOMPARE(field == QLatin1String("Ed_Capital") ? s.capital : s.payment, value);
                QCOMPARE(f.dialogs.texts(QStringLiteral("error")).size(), errors);
            } else {
                QCOMPARE(f.dialogs.texts(QStringLiteral("error")).size(), errors + 1);
                QCOMPARE(f.dialogs.last(QStringLiteral("error")), Format::invalidAmountText());
            }
        }
    }

    // A 240-month table fills several PDF pages; the CSV is the same table for a spreadsheet.
    void exports() {
        WindowFixture& f = *fixture_;
        TLoanTable w(*f.ctx);
        const QString pdf = f.root() + QStringLiteral("pret.pdf");
        // The answer is queued before the click, as the file dialog is asked for its path while
        // the click is being handled.
        f.dialogs.fileAnswers.enqueue(pdf);
        QTest::mouseClick(named<QPushButton>(w, "Btn_Pdf"), Qt::LeftButton);
        QVERIFY(f.dialogs.lastProposedPath.endsWith(QStringLiteral("Export/Tableau d'amortissement.pdf")));
        QFile p(pdf);
        QVERIFY(p.open(QIODevice::ReadOnly));
        const QByteArray bytes = p.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // The character after "/Type /Page" is part of each pattern so that the "/Type /Pages"
        // node of the page tree is not counted as a page.
        QVERIFY(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page>") >= 4);
        QVERIFY(f.dialogs.last(QStringLiteral("information")).contains(pdf));

        const QString csv = f.root() + QStringLiteral("pret.csv");
        f.dialogs.fileAnswers.enqueue(csv);
        QTest::mouseClick(named<QPushButton>(w, "Btn_Csv"), Qt::LeftButton);
        QFile c(csv);
        QVERIFY(c.open(QIODevice::ReadOnly));
        const QByteArray raw = c.readAll();
        // The file opens with the three bytes of the UTF-8 byte order mark, which mid(3) drops
        // before the header is compared.
        QVERIFY(raw.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(raw.mid(3));
        QVERIFY(text.startsWith(QStringLiteral("Mois;Date;Mensualité;")));
        // 240 months and one header line, each closed by CR LF, the last one included, give 241.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 241);

        // A folder that cannot be written to says so.
        f.dialogs.fileAnswers.enqueue(f.root() + QStringLiteral("absent/pret.csv"));
        QTest::mouseClick(named<QPushButton>(w, "Btn_Csv"), Qt::LeftButton);
        QVERIFY(f.dialogs.last(QStringLiteral("error")).startsWith(QStringLiteral("Impossible d'écrire le fichier")));
        f.dialogs.fileAnswers.enqueue(f.root() + QStringLiteral("absent/pret.pdf"));
        QTest::mouseClick(named<QPushButton>(w, "Btn_Pdf"), Qt::LeftButton);
        // One message for each failed export, the CSV then the PDF. The two successful exports
        // before them added none.
        QCOMPARE(f.dialogs.texts(QStringLiteral("error")).size(), 2);
    }

    // The chosen value is found from the three others; what cannot be found is said.
    void simulation() {
        WindowFixture& f = *fixture_;
        TLoanSimulation w(*f.ctx);
        // A new simulation has the payment as its unknown, already calculated and read-only. The
        // figure is the one for 100 000 at 3 % over 240 months.
        QCOMPARE(named<QLineEdit>(w, "Ed_Payment")->text(), QStringLiteral("554,60"));
        QVERIFY(named<QLineEdit>(w, "Ed_Payment")->isReadOnly());

        // Choosing the rate as the unknown locks its field and frees the payment, which has to
        // happen before the payment can be typed.
        named<QRadioButton>(w, "Radio_Rate")->click();
        QVERIFY(named<QLineEdit>(w, "Ed_Rate")->isReadOnly());
        QVERIFY(!named<QLineEdit>(w, "Ed_Payment")->isReadOnly());
        type(w, "Ed_Payment", QStringLiteral("1109,53"));
        type(w, "Ed_Capital", QStringLiteral("150000"));
        named<QSpinBox>(w, "Ed_Duration")->setValue(180);
        QTest::mouseClick(named<QPushButton>(w, "Btn_Compute"), Qt::LeftButton);
        QCOMPARE(named<QLineEdit>(w, "Ed_Rate")->text(), QStringLiteral("4"));

        named<QRadioButton>(w, "Radio_Duration")->click();
        type(w, "Ed_Payment", QStringLiteral("1200"));
        QTest::mouseClick(named<QPushButton>(w, "Btn_Compute"), Qt::LeftButton);
        // The rate of 4 % found above is now a known value. On 150 000 the first month's interest
        // is 500, and a payment of 1200 clears the loan in about 161,97 months, shown as 162 whole
        // months.
        QCOMPARE(named<QSpinBox>(w, "Ed_Duration")->value(), 162);

        // The payment is typed while the duration is still the unknown, then the capital becomes
        // the unknown. Twelve payments of 500 at 4 % are worth 5872,00 today.
        type(w, "Ed_Payment", QStringLiteral("500"));
        named<QRadioButton>(w, "Radio_Capital")->click();
        named<QSpinBox>(w, "Ed_Duration")->setValue(12);
        QTest::mouseClick(named<QPushButton>(w, "Btn_Compute"), Qt::LeftButton);
        QCOMPARE(named<QLineEdit>(w, "Ed_Capital")->text(), QStringLiteral("5872,00"));

        named<QRadioButton>(w, "Radio_Duration")->click();
        // One million at 4 % costs about 3333 of interest in the first month, far above the
        // payment of 500, so no duration exists and an error is given instead.
        type(w, "Ed_Capital", QStringLiteral("1000000"));
        QTest::mouseClick(named<QPushButton>(w, "Btn_Compute"), Qt::LeftButton);
        QCOMPARE(f.dialogs.last(QStringLiteral("error")),
                 QStringLiteral("Cette mensualité ne couvre pas les intérêts du capital : le prêt ne serait jamais "
                                "remboursé."));
        // A rate that is no number has its own message, unlike a capital or payment, which is
        // refused with the amount message.
        type(w, "Ed_Rate", QStringLiteral("trois"));
        QTest::mouseClick(named<QPushButton>(w, "Btn_Compute"), Qt::LeftButton);
        QCOMPARE(f.dialogs.last(QStringLiteral("error")), QStringLiteral("Saisissez les trois valeurs connues en chiffres."));
    }

    // The simulation hands its loan to the table.
    void simulationOpensTable() {
        TLoanSimulation w(*fixture_->ctx);
        type(w, "Ed_Capital", QStringLiteral("12000"));
        // At a zero rate the usual annuity formula would divide zero by zero. The payment is then
        // the capital shared over the months: 12 000 / 12 = 1000,00.
        type(w, "Ed_Rate", QStringLiteral("0"));
        named<QSpinBox>(w, "Ed_Duration")->setValue(12);
        QTest::mouseClick(named<QPushButton>(w, "Btn_Compute"), Qt::LeftButton);
        // The count starts at -1, a value no grid can return, so a table window that never opened
        // cannot pass for an empty one.
        int rows = -1;
        QString payment;
        whenModal([&](QWidget* dlg) {
            rows = named<QTableWidget>(*dlg, "Grid_Amortisation")->rowCount();
            payment = named<QLabel>(*dlg, "Lab_Payment")->text();
            static_cast<QDialog*>(dlg)->accept();
        });
        QTest::mouseClick(named<QPushButton>(w, "Btn_Table"), Qt::LeftButton);
        QCOMPARE(rows, 12);
        QCOMPARE(payment, QStringLiteral("1000,00 €"));
    }

    // Both loan commands work with no folder open.
    void fromMenu() {
        TMainForm form(*fixture_->ctx);
        form.refreshState();
        for (const char* name : {"Popup_Tools_LoanTable", "Popup_Tools_LoanSimulation"}) {
            QAction* a = form.action(QLatin1String(name));
            QVERIFY(a->isEnabled());
            // The title is declared inside the loop so that the second command cannot pass on the
            // title left by the first.
            QString title;
            whenModal([&title](QWidget* w) {
                title = w->windowTitle();
                static_cast<QDialog*>(w)->accept();
            });
            a->trigger();
            QVERIFY2(!title.isEmpty(), name);
        }
    }

private:
    // Lives for one test function or data row. The windows are locals of the test, so they are
    // destroyed before cleanup releases the context they were built on.
    std::unique_ptr<WindowFixture> fixture_;
};

CARTOVANEL_TEST(LoanWindowTest)
#include "LoanWindowTest.moc"
