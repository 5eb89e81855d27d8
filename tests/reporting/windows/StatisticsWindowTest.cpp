// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StatFolder.h"
#include "app/windows/TMainForm.h"
#include "reporting/windows/StatChartView.h"
#include "reporting/windows/TViewBankStat.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>


class StatisticsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The window draws what the figures say, follows its choices, tells the amounts in its tooltips
    // and saves the chart as a PNG picture.
    void window() {
        StatFolderT<WindowFixture> s;
        s.f.session().setAccount(s.current);
        s.f.clock->set(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        s.f.dm1().setComboList(s.folder, QStringLiteral("BankOperationType"),
                               {"Virement", "CB", "Chèque", "Prélèvement"});
        TViewBankStat w(*s.f.ctx, Stats::Chart::ExpenseCategories);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* from = w.findChild<QDateEdit*>(QStringLiteral("Ed_DateFrom"));
        auto* to = w.findChild<QDateEdit*>(QStringLiteral("Ed_DateTo"));
        auto* account = w.findChild<QComboBox*>(QStringLiteral("Cbx_Account"));
        auto* type = w.findChild<QComboBox*>(QStringLiteral("Cbx_Type"));
        auto* chartBox = w.findChild<QComboBox*>(QStringLiteral("Cbx_Chart"));
        auto* category = w.findChild<QComboBox*>(QStringLiteral("Cbx_Category"));
        QVERIFY(from && to && account && type && chartBox && category);
        QCOMPARE(from->date(), QDate(2026, 1, 1));
        QCOMPARE(to->date(), QDate(2026, 12, 31));
        QCOMPARE(account->currentText(), QStringLiteral("Compte courant"));
        QCOMPARE(type->count(), 5); // all, then the four types remembered
        QVERIFY(!category->isEnabled());
        StatChartView* chart = w.chart();
        QCOMPARE(chart->drawnLabels(),
                 (QStringList{"Logement (86,2 %)", "Alimentation (12,3 %)", "Sans catégorie (1,5 %)"}));
        QVERIFY(sameMoney(chart->drawnValues(0), Values{700, 100, 12.34}));
        QCOMPARE(chart->tipFor(0, 0), QStringLiteral("Logement : 700,00 € (86,2 %)"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Lab_Total"))->text(),
                 QStringLiteral("Total : 812,34 €"));

        account->setCurrentIndex(0);
        QVERIFY(sameMoney(chart->drawnValues(0), Values{800, 100, 12.34}));
        type->setCurrentIndex(type->findText(QStringLiteral("CB")));
        QVERIFY(sameMoney(chart->drawnValues(0), Values{80}));
        type->setCurrentIndex(0);

        chartBox->setCurrentIndex(static_cast<int>(Stats::Chart::MonthlyFlows));
        QCOMPARE(chart->drawnSeries(), (QStringList{"Dépenses", "Recettes"}));
        QCOMPARE(chart->drawnLabels().size(), 12);
        QVERIFY(sameMoney(chart->drawnValues(1), Values{0, 2000, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(chart->tipFor(1, 1), QStringLiteral("févr. 2026 – Recettes : 2") + QChar(0x00A0) +
                                          QStringLiteral("000,00 €"));

        chartBox->setCurrentIndex(static_cast<int>(Stats::Chart::ExpenseSubCategories));
        QVERIFY(category->isEnabled());
        category->setCurrentIndex(category->findText(QStringLiteral("Logement")));
        QCOMPARE(chart->drawnLabels(), QStringList{"Sans sous-catégorie"});
        QCOMPARE(chart->figures().title, QStringLiteral("Dépenses de la catégorie « Logement »"));

        chartBox->setCurrentIndex(static_cast<int>(Stats::Chart::Balance));
        to->setDate(QDate(2026, 3, 31));
        from->setDate(QDate(2026, 4, 1));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Lab_Total"))->text(),
                 QStringLiteral("La date de fin précède la date de début."));
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("Btn_SavePng"))->isEnabled());
        from->setDate(QDate(2026, 1, 1));
        QVERIFY(sameMoney(chart->drawnValues(0), Values{900, 2100, 2102.66}));

        const QString png = s.f.root() + QStringLiteral("Stat/solde.png");
        s.f.dialogs.fileAnswers << png;
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Btn_SavePng")), Qt::LeftButton);
        const QImage saved(png);
        QVERIFY(!saved.isNull());
        QCOMPARE(saved.size(), chart->size());
        QVERIFY(s.f.dialogs.last(QStringLiteral("information")).contains(png));
        if (const QByteArray dir = qgetenv("CARTOVANEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            for (int i = 0; i < Stats::chartCount; ++i) {
                chartBox->setCurrentIndex(i);
                QTest::qWait(50);
                w.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/stat-%1.png").arg(i + 1));
            }
        }
        // A file that cannot be written is said so.
        QVERIFY(!w.savePng(s.f.root() + QStringLiteral("absent/dossier/x.png")));
        QVERIFY(s.f.dialogs.last(QStringLiteral("error")).startsWith(QStringLiteral("Impossible d'écrire le fichier")));

        // Printed: the chart on a page of the printer chosen, here a PDF file.
        const QString pdf = s.f.root() + QStringLiteral("solde.pdf");
        s.f.dialogs.printAnswers << pdf;
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Btn_Print")), Qt::LeftButton);
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.read(5) == "%PDF-");
        QVERIFY(printed.size() > 2000);
        // The page tells what the chart was drawn over.
        const QString text = pdfText(pdf).simplified();
        const QString over = account->currentText() + QStringLiteral(" – du 01/01/2026 au 31/03/2026");
        QVERIFY2(text.contains(over), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Évolution du solde")), qPrintable(text));
    }

    // Month and category names are never cut short: a narrow window writes them slanted, or upright
    // where even slanted they are wider than their column (the chart would leave out the first and the
    // last month), a wide one level again.
    void labelsStayWhole_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("slanted");
        QTest::addColumn<int>("angle");
        QTest::newRow("narrow") << 640 << true << -90;
        QTest::newRow("as on a screen of 800x600") << 784 << true << -90;
        QTest::newRow("medium") << 1000 << true << -45;
        QTest::newRow("wide") << 1800 << false << 0;
    }
    void labelsStayWhole() {
        QFETCH(int, width);
        QFETCH(bool, slanted);
        QFETCH(int, angle);
        StatFolderT<WindowFixture> s;
        s.f.session().setAccount(s.current);
        s.f.clock->set(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        TViewBankStat w(*s.f.ctx, Stats::Chart::MonthlyFlows);
        w.resize(width, 640);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        StatChartView* chart = w.chart();
        QCOMPARE(chart->drawnLabels().size(), 12);
        QTRY_COMPARE(chart->labelsSlanted(), slanted);
        QTRY_COMPARE(chart->labelsAngle(), angle);
        QTRY_VERIFY(!chart->labelsCut());
        // Going the other way follows the window.
        w.resize(slanted ? 1800 : 640, 640);
        QTRY_COMPARE(chart->labelsSlanted(), !slanted);
        QTRY_VERIFY(!chart->labelsCut());
    }

    // Each item of the "&Statistiques" menu opens the window on its own chart, over the current folder.
    void menu() {
        StatFolderT<WindowFixture> s;
        TMainForm w(*s.f.ctx);
        w.show();
        w.OpenFolder(s.folder, QStringLiteral("Famille"));
        for (int i = 0; i < Stats::chartCount; ++i) {
            QAction* a = w.action(QStringLiteral("Popup_Stat_%1").arg(i + 1));
            QVERIFY(a && a->isEnabled());
            QCOMPARE(a->text(), Stats::caption(static_cast<Stats::Chart>(i)));
            int shown = -1;
            whenModal([&](QWidget* dlg) {
                QCOMPARE(dlg->objectName(), QStringLiteral("TViewBankStat"));
                QCOMPARE(dlg->windowTitle(), QStringLiteral("Statistiques"));
                shown = dlg->findChild<QComboBox*>(QStringLiteral("Cbx_Chart"))->currentIndex();
                QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Btn_Close")), Qt::LeftButton);
            });
            a->trigger();
            QCOMPARE(shown, i);
        }
    }
};

CARTOVANEL_TEST(StatisticsWindowTest)
#include "StatisticsWindowTest.moc"
