// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"
#include "reporting/windows/ReportCommands.h"
#include "reporting/windows/TFreeReportPrintViewer.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include "ReportFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// Drives the printing of reports through the windows a user meets: menu action, parameter dialog,
// preview, then the PDF, print and CSV exports. Handlers for modal windows and the answers of file
// and print dialogs are set before the action that needs them, because triggering it returns only
// once those windows have closed. The handlers copy what they see into local variables, which the
// test compares afterwards with the exported files. Q_INIT_RESOURCE cannot be expanded inside a
// namespace, hence this function at file level.
static void initShippedResources() { Q_INIT_RESOURCE(resources); }

namespace {

struct ReportWindowFixture : WithWindows<ReportFixture> {
    // Base constructors run first, so the resources are registered after the fixture is built and
    // before a test opens a form or renders a report.
    ReportWindowFixture() { initShippedResources(); }
};

// Searches the whole widget tree under w by object name. A missing button ends the program with
// its name in the message. When the click opens a modal window it returns only after that window
// closes, so the handler for that window has to be registered beforehand.
void click(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(QLatin1String(name));
    if (!b) {
        qFatal("no button %s", name);
    }
    QTest::mouseClick(b, Qt::LeftButton);
}

// Gives the text as it stands at the call; after a page turn the label has to be read again.
QString label(QWidget* w, const char* name) {
    return w->findChild<QLabel*>(QLatin1String(name))->text();
}

} // namespace

// Each slot builds its own fixture and form, so no slot depends on the data or the order of
// another.
class ReportWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The print menu's statement as a user runs it: the period asked, the preview paged and zoomed,
    // then exported to PDF and printed.
    void statementFromTheMenu() {
        ReportWindowFixture f;
        for (int i = 0; i < 120; ++i) {
            // Purchase i falls i days after 1 January: number 30 is on 31 January and number 31 on
            // 1 February, the first day of the period asked below.
            f.op(f.account, QDate(2025, 1, 1).addDays(i), QStringLiteral("Achat %1").arg(i), -1.5);
        }
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Famille"));
        QAction* item = form.action(QStringLiteral("Popup_Print_Statement"));
        QVERIFY(item && item->isEnabled());
        const QString pdf = f.root() + QStringLiteral("Export/releve.pdf");
        const QString printed = f.root() + QStringLiteral("Export/imprime.pdf");
        f.dialogs.fileAnswers << pdf;
        f.dialogs.printAnswers << printed;
        QString firstPage, nextPage, title, proposed;
        int pages = 0;
        QSize small, large;
        whenModal([&](QWidget* param) {
            param->findChild<QComboBox*>(QStringLiteral("Ed_Bank"))->setCurrentText(QStringLiteral("Compte courant"));
            param->findChild<QLineEdit*>(QStringLiteral("Ed_BeginDate"))->setText(QStringLiteral("01/02/2025"));
            param->findChild<QLineEdit*>(QStringLiteral("Ed_EndDate"))->setText(QStringLiteral("30/04/2025"));
            // Set while the parameter dialog is still open, since the click on Btn_Ok at the end
            // of the outer handler is what opens the preview.
            whenModal([&](QWidget* w) {
                auto* view = qobject_cast<TFreeReportPrintViewer*>(w);
                // A failed QVERIFY inside a lambda leaves the lambda only, not the test; this is
                // why the values are kept in locals and compared after the trigger.
                QVERIFY(view);
                title = view->windowTitle();
                pages = view->renderer().pageCount();
                firstPage = label(view, "Lab_Page");
                QVERIFY(!view->findChild<QPushButton*>(QStringLiteral("Btn_Prior"))->isEnabled());
                click(view, "Btn_Next");
                nextPage = label(view, "Lab_Page");
                small = view->findChild<QLabel*>(QStringLiteral("Img_Page"))->size();
                // The sizes are taken around this change alone: index 5 must draw the page at
                // twice the width of the starting zoom.
                view->findChild<QComboBox*>(QStringLiteral("Ed_Zoom"))->setCurrentIndex(5);
                large = view->findChild<QLabel*>(QStringLiteral("Img_Page"))->size();
                click(view, "Btn_Pdf");
                // Read before Btn_Print is clicked, so that it is the name proposed for the PDF.
                proposed = f.dialogs.lastProposedPath;
                click(view, "Btn_Print");
                click(view, "Btn_Close");
            });
            click(param, "Btn_Ok");
        });
        item->trigger();
        QCOMPARE(title, QStringLiteral("Relevé de compte du 01/02/2025 au 30/04/2025"));
        // The dates' "/" would make folders of the proposed name.
        QCOMPARE(proposed, f.root() + QStringLiteral("Export/Relevé de compte du 01 02 2025 au 30 04 2025.pdf"));
        QVERIFY(pages >= 2);
        QCOMPARE(firstPage, QStringLiteral("Page 1 / %1").arg(pages));
        QCOMPARE(nextPage, QStringLiteral("Page 2 / %1").arg(pages));
        // Two pixels of tolerance leave room for the rounding of each image size.
        QVERIFY(std::abs(large.width() - small.width() * 2) <= 2);
        const QString text = pdfText(pdf);
        // 1 February .. 30 April: 89 purchases, the balance before them 31 × 1,50.
        QVERIFY2(text.contains(QStringLiteral("Totaux de la période (89 opérations)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("-46,50 €")), qPrintable(text));
        // The closing balance: 46,50 spent before the period plus 89 × 1,50 = 133,50 within it.
        QVERIFY(text.contains(QStringLiteral("-180,00 €")));
        QVERIFY(!text.contains(QStringLiteral("Achat 30 ")));
        QCOMPARE(f.dialogs.last(QStringLiteral("print")), title);
        QVERIFY(pdfText(printed).contains(QStringLiteral("Achat 31")));
    }

    // A dashboard of the print menu for one month, saved for a spreadsheet beside its PDF; a report
    // without such figures offers no CSV.
    void dashboardFromTheMenuToCsv() {
        ReportWindowFixture f;
        f.plan(f.maison, f.eau, 2025, 3, 80);
        f.op(f.account, QDate(2025, 3, 31), QStringLiteral("Plombier"), -100, {}, {}, false, f.maison, f.eau);
        f.op(f.account, QDate(2025, 4, 2), QStringLiteral("Hors du mois"), -30, {}, {}, false, f.maison, f.eau);
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Famille"));
        // Given without a suffix on purpose: the file is opened below as mars.csv, so the export
        // has to add the extension.
        const QString csv = f.root() + QStringLiteral("Export/mars");
        f.dialogs.fileAnswers << csv;
        bool csvOffered = false;
        whenModal([&](QWidget* param) {
            param->findChild<QSpinBox*>(QStringLiteral("Ed_Year"))->setValue(2025);
            // Index 3 selects March, one entry standing before January. The plan of 80 and the
            // purchase of 31 March count, the one of 2 April does not.
            param->findChild<QComboBox*>(QStringLiteral("Ed_Month"))->setCurrentIndex(3);
            whenModal([&](QWidget* view) {
                auto* button = view->findChild<QPushButton*>(QStringLiteral("Btn_Csv"));
                csvOffered = button && !button->isHidden();
                click(view, "Btn_Csv");
                click(view, "Btn_Close");
            });
            click(param, "Btn_Ok");
        });
        form.action(QStringLiteral("Popup_Print_ExpenseDetail"))->trigger();
        QVERIFY(csvOffered);
        QFile file(csv + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("Titre;Prévisions;% prévisions;Réel;% réel;Différence\r\n")),
                 qPrintable(text));
        // 80 planned less 100 spent gives -20. Eau is the one line with figures, so both of its
        // percentages are 100.
        QVERIFY2(text.contains(QStringLiteral("Eau;80,00;100,00;100,00;100,00;-20,00\r\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("TOTAUX;80,00;;100,00;;-20,00\r\n")));

        // Starts as true so that the check below fails if the handler never runs.
        bool statementCsv = true;
        whenModal([&](QWidget* view) {
            statementCsv = !view->findChild<QPushButton*>(QStringLiteral("Btn_Csv"))->isHidden();
            click(view, "Btn_Close");
        });
        // Called without the menu, so no parameter dialog comes first and the modal window is the
        // preview. The two operations above fall in 2025, which keeps the statement from being
        // empty.
        PrintReport(*f.ctx, nullptr, Reports::statement(f.account, QDate(2025, 1, 1), QDate(2025, 12, 31)));
        QVERIFY(!statementCsv);
    }

    // Nothing to print: the message, and no preview.
    void emptyReportSaysSo() {
        ReportWindowFixture f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Famille"));
        QAction* item = form.action(QStringLiteral("Popup_Print_ChequeNote"));
        QVERIFY(item && item->isEnabled());
        bool previewShown = false;
        whenModal([&](QWidget* param) {
            // Watches for a preview that should not come, for 500 ms. If one does open it is noted
            // and closed, so that the trigger can return.
            whenModal([&](QWidget* w) {
                previewShown = qobject_cast<TFreeReportPrintViewer*>(w) != nullptr;
                w->close();
            }, 500);
            click(param, "Btn_Ok");
        });
        item->trigger();
        QTest::qWait(600); // the watch for a preview ends before the next test's windows open
        QVERIFY(!previewShown);
        QCOMPARE(f.dialogs.last(QStringLiteral("information")),
                 QStringLiteral("Il n'y a pas d'enregistrements dans cette liste."));
    }

    // The reports of the folder need no account; the parameter dialog cancelled makes no report.
    void folderReportsAndCancel() {
        ReportWindowFixture f;
        f.automatic(AutomaticKind::Transfer, QStringLiteral("Epargne"), 100, 28);
        // Done before the form opens the folder, so that its menu is set up without any account.
        // The standing transfer is still there to be printed.
        f.db().execute(QStringLiteral("DELETE FROM BANKACCOUNT"));
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Famille"));
        QVERIFY(!form.action(QStringLiteral("Popup_Print_Rib"))->isEnabled());
        QAction* transfers = form.action(QStringLiteral("Popup_Print_Transfers"));
        QVERIFY(transfers->isEnabled());
        // Stays -1 when no modal window opens and becomes -2 when the window is not a preview,
        // which tells these failures from a wrong row count.
        int rows = -1;
        whenModal([&](QWidget* w) {
            auto* view = qobject_cast<TFreeReportPrintViewer*>(w);
            rows = view ? static_cast<int>(view->renderer().data().rows.size()) : -2;
            w->close();
        });
        transfers->trigger();
        QVERIFY2(rows == 1, qPrintable(f.dialogs.said.isEmpty() ? QString::number(rows) : f.dialogs.said.last().text));

        QAction* board = form.action(QStringLiteral("Popup_Print_IncomeGeneral"));
        QVERIFY(board->isEnabled());
        // Emptied so that the last check sees only what the cancelled dialog leads to.
        f.dialogs.clear();
        whenModal([&](QWidget* param) { click(param, "Btn_Cancel"); });
        board->trigger();
        QVERIFY(f.dialogs.said.isEmpty());
    }
};

// Q_OBJECT stands in a .cpp here, so the moc output is included by hand after the class.
CARTOVANEL_TEST(ReportWindowTest)
#include "ReportWindowTest.moc"
