// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Format.h"
#include "ledger/Filter.h"
#include "ledger/windows/TEnterBankFilter.h"
#include "reporting/windows/TViewBankStat.h"
#include "tools/windows/TProperties.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"
#include "ui/Placement.h"
#include "ui/TextLookup.h"
#include "ui/windows/BigFonts.h"
#include "ui/windows/PrepareWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Checks the framework shared by the program's windows: restored and maximised positions,
// captions, hints, sizes held to the screen, and the large font notice. The first groups are
// table-driven checks of plain functions, while the later ones show real dialogs and measure them
// once exposed. The small screen test starts this same program again on a simulated screen when
// the current one has another size. Tests of modal windows put a handler or timer in place first,
// because the call under test does not return until the window is closed.
class FrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placement_data() {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("expected");
        const QRect wa(0, 0, 1280, 900);
        // Without a usable stored place the window gets 800 x 600 in the middle: (1280 - 800) / 2
        // = 240 and (900 - 600) / 2 = 150.
        QTest::newRow("never saved") << wa << QRect(-1, -1, -1, -1) << QRect(240, 150, 800, 600);
        QTest::newRow("fits") << wa << QRect(10, 20, 640, 480) << QRect(10, 20, 640, 480);
        QTest::newRow("exactly the work area") << wa << QRect(0, 0, 1280, 900) << QRect(0, 0, 1280, 900);
        QTest::newRow("larger than the work area")
            << wa << QRect(0, 0, 1600, 1200) << QRect(240, 150, 800, 600);
        // The right edge would fall at 700 + 800 = 1500, past 1280. The whole stored place is
        // dropped for the default one, rather than the window being pushed back to the left.
        QTest::newRow("past the right edge") << wa << QRect(700, 0, 800, 600) << QRect(240, 150, 800, 600);
        QTest::newRow("past the bottom edge") << wa << QRect(0, 500, 800, 600) << QRect(240, 150, 800, 600);
        QTest::newRow("width -1 only") << wa << QRect(10, 10, -1, 600) << QRect(240, 150, 800, 600);
        // A negative left or top is corrected on its own axis only, the size and the other
        // coordinate being kept: (1280 - 640) / 2 = 320 here, and (900 - 480) / 2 = 210 for the
        // top in the next row.
        QTest::newRow("negative left recentred")
            << wa << QRect(-100, 50, 640, 480) << QRect(320, 50, 640, 480);
        QTest::newRow("negative top recentred") << wa << QRect(30, -20, 640, 480) << QRect(30, 210, 640, 480);
        // Wider than the work area once recentred: clamped to 0.
        QTest::newRow("negative left clamped to 0")
            << QRect(0, 0, 600, 400) << QRect(-300, 10, 800, 300) << QRect(0, 10, 800, 300);
        // Centring would give (640 - 800) / 2 = -80 and (480 - 600) / 2 = -60. Both are raised to
        // 0 so that the top left corner stays reachable, and the default size is not reduced.
        QTest::newRow("small screen")
            << QRect(0, 0, 640, 480) << QRect(-1, -1, -1, -1) << QRect(0, 0, 800, 600);
        // The centring counts from the top of the work area, not of the screen: 30 + (870 - 600) /
        // 2 = 165.
        QTest::newRow("work area below a top panel")
            << QRect(0, 30, 1280, 870) << QRect(-1, -1, -1, -1) << QRect(240, 165, 800, 600);
    }
    void placement() {
        QFETCH(QRect, workArea);
        QFETCH(QRect, stored);
        QFETCH(QRect, expected);
        // QRect(l, t, -1, -1) keeps the -1 width and height the settings hold.
        QCOMPARE(Placement::restore(stored.left(), stored.top(), stored.width(), stored.height(), workArea),
                 expected);
    }

    void maximiseToggle() {
        const QRect wa(0, 30, 1280, 870);
        const Placement::Toggle up = Placement::toggleMaximise(QRect(100, 100, 800, 600), wa);
        QCOMPARE(up.client, wa);
        // The hint names what the next click will do, so a window that has just been maximised
        // offers "Réduire".
        QCOMPARE(up.hint, QStringLiteral("Réduire"));
        // The toggle is given only the current rectangle and the work area. Coming down therefore
        // leads to the default 800 x 600, centred, and not to the 100, 100 the window had before.
        const Placement::Toggle down = Placement::toggleMaximise(wa, wa);
        QCOMPARE(down.client, QRect(240, 165, 800, 600));
        QCOMPARE(down.hint, QStringLiteral("Agrandir"));
        QVERIFY(Placement::coversWorkArea(wa, wa));
        // One pixel less in width is enough for the window to count as not maximised.
        QVERIFY(!Placement::coversWorkArea(wa.adjusted(0, 0, -1, 0), wa));
    }

    // The listed spellings of the French franc, and a system with no symbol at all, give the euro.
    // Other symbols come back unchanged.
    void currencySymbol_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ff") << "ff"
                            << "€";
        QTest::newRow("FF") << "FF"
                            << "€";
        QTest::newRow("Fr") << "Fr"
                            << "€";
        QTest::newRow("F") << "F"
                           << "€";
        QTest::newRow("none") << ""
                              << "€";
        QTest::newRow("euro") << "€"
                              << "€";
        QTest::newRow("dollar") << "$"
                                << "$";
        QTest::newRow("franc suisse") << "CHF"
                                      << "CHF";
        // The match is on the whole symbol: starting with F is not enough to be replaced by the
        // euro.
        QTest::newRow("FB is no franc français") << "FB"
                                                 << "FB";
    }
    void currencySymbol() {
        QFETCH(QString, system);
        QFETCH(QString, shown);
        QCOMPARE(Format::currencySymbol(system), shown);
    }

    void textLookup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "Rien"
                              << "Rien";
        QTest::newRow("one") << "Ligne 1{CR}Ligne 2"
                             << "Ligne 1\nLigne 2";
        // Each marker gives its own line break, so two in a row leave an empty line and a final
        // one is kept.
        QTest::newRow("doubled") << "A{CR}{CR}B{CR}"
                                 << "A\n\nB\n";
        QTest::newRow("case counts") << "A{cr}B"
                                     << "A{cr}B";
    }
    void textLookup() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The leading :: is needed because the test function has the same name and would hide the
        // global one. With and without a section and key, the text given comes back with the same
        // replacements.
        QCOMPARE(::textLookup(QStringLiteral("Section"), QStringLiteral("Key"), text), shown);
        QCOMPARE(::textLookup(text), shown);
    }

    void caption_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("two leading blanks") << "  Liste des dossiers"
                                            << "Liste des dossiers";
        QTest::newRow("one leading blank") << " Information"
                                           << "Information";
        // A title with nothing left after its leading blanks becomes a single blank, never an
        // empty caption.
        QTest::newRow("blanks only") << "   "
                                     << " ";
        QTest::newRow("empty") << ""
                               << " ";
        QTest::newRow("trailing blanks kept") << "  Titre  "
                                              << "Titre  ";
    }
    void caption() {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QDialog d;
        prepareWindow(&d, title);
        QCOMPARE(d.windowTitle(), caption);
        QVERIFY(!(d.windowFlags() & Qt::WindowMaximizeButtonHint));
        QDialog m;
        // The third argument asks for the maximise button. Left out, as in the call above, the
        // window has none.
        prepareWindow(&m, title, true);
        QVERIFY(m.windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    // A window's hints follow the open folder's setting, and come back when it is turned on again;
    // without a context they stay as written.
    void hints() {
        WindowFixture f;
        QDialog d;
        auto* b = new QPushButton(QStringLiteral("Ok"), &d);
        b->setToolTip(QStringLiteral("Valider"));
        // The setting is changed before prepareWindow is called, since that is where the hints of
        // the window's children are dealt with.
        f.session().hints = false;
        prepareWindow(*f.ctx, &d, QStringLiteral("  Essai"));
        QCOMPARE(b->toolTip(), QString());
        // The button now has an empty hint, so the original text must have been kept aside for
        // this call to bring it back.
        applyHints(&d, true);
        QCOMPARE(b->toolTip(), QStringLiteral("Valider"));
        QDialog plain;
        auto* c = new QPushButton(QStringLiteral("Ok"), &plain);
        c->setToolTip(QStringLiteral("Valider"));
        prepareWindow(&plain, QStringLiteral("  Essai"));
        QCOMPARE(c->toolTip(), QStringLiteral("Valider"));
    }

    // A dialog keeps the size it was given before prepareWindow, and is centred on its owner when shown.
    void dialogCentredOnOwner() {
        QWidget owner;
        owner.setGeometry(100, 100, 600, 400);
        owner.show();
        QDialog d(&owner);
        d.resize(300, 200);
        prepareWindow(&d, QStringLiteral("  Essai"));
        QCOMPARE(d.size(), QSize(300, 200));
        d.show();
        // The position is measured only once the window is exposed, as the centring takes place on
        // showing.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The two pixels leave room for rounding, since QRect::center works in whole numbers.
        QVERIFY(qAbs(d.geometry().center().x() - owner.geometry().center().x()) <= 2);
        QVERIFY(qAbs(d.geometry().center().y() - owner.geometry().center().y()) <= 2);
    }

    // A window meant to open larger than the screen keeps to the screen's free area, its buttons in
    // sight; a smaller one keeps the size it asked for.
    void sizeHeldToTheScreen_data() {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<bool>("held");
        QTest::newRow("small") << QSize(300, 200) << false;
        QTest::newRow("too wide") << QSize(5000, 200) << true;
        QTest::newRow("too tall") << QSize(300, 5000) << true;
    }
    void sizeHeldToTheScreen() {
        QFETCH(QSize, wanted);
        QFETCH(bool, held);
        QWidget owner;
        owner.setGeometry(0, 0, 600, 400);
        owner.show();
        QDialog d(&owner);
        auto* ok = new QPushButton(QStringLiteral("Ok"), &d);
        // The size is limited before prepareWindow, which keeps the size it finds.
        resizeWithin(&d, wanted.width(), wanted.height());
        prepareWindow(&d, QStringLiteral("  Essai"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QRect area = d.screen()->availableGeometry();
        // The size must equal the wanted one exactly when the row is not held: a small window may
        // not be altered, and an oversized one may not stay as asked.
        QCOMPARE(d.size() == wanted, !held);
        QVERIFY(area.contains(d.geometry()));
        // The button is put in the bottom right corner, the first place to leave the screen if the
        // window were too large, then checked in global coordinates.
        ok->move(d.width() - ok->width(), d.height() - ok->height());
        QVERIFY(area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
    }

    // The program's large windows on a screen of 800 x 600: each opens inside the screen's free area,
    // room kept for the desktop's frame, with every button and label in sight and nothing to scroll.
    void windowsHeldToASmallScreen_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("statistics") << QStringLiteral("TViewBankStat");
        QTest::newRow("properties") << QStringLiteral("TProperties");
        QTest::newRow("filter") << QStringLiteral("TEnterBankFilter");
    }
    void windowsHeldToASmallScreen() {
        QFETCH(QString, window);
        if (QApplication::primaryScreen()->availableGeometry().size() != QSize(800, 600)) {
            // The tests' screen is another size: this case runs again in a program of its own whose
            // offscreen screen is 800 x 600.
            QTemporaryDir dir;
            QFile config(dir.filePath(QStringLiteral("screen.json")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 800, "height": 600,
                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            // Closing the file flushes its content to disk before the child process reads it. The
            // temporary folder lives until the return below, after the child has finished.
            config.close();
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
            child.setProcessEnvironment(env);
            // Both output streams are merged so that readAll can show everything the child printed
            // when the check below fails.
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The second argument uses Qt Test's function:tag form, so the child runs just the
            // current data row. Its screen has the expected size, so it skips this branch and does
            // not start a further child.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("FrameTest"),
                         QStringLiteral("windowsHeldToASmallScreen:") + QLatin1String(QTest::currentDataTag())});
            // Two minutes are allowed in place of Qt's default of thirty seconds, as a whole
            // program has to start and open a window.
            QVERIFY(child.waitForFinished(120000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAll().constData());
            return;
        }
        WindowFixture f;
        f.addFolder(QStringLiteral("Famille"));
        QWidget owner;
        owner.setGeometry(0, 0, 800, 600);
        owner.show();
        // With the full 800 x 600 free, the limits checked below come to 784 x 560.
        const QRect area = owner.screen()->availableGeometry();
        // Declared after the owner so that it is destroyed first. In the other order the owner
        // would delete its child dialog, and the pointer would then delete it a second time.
        std::unique_ptr<QDialog> d;
        if (window == QLatin1String("TViewBankStat")) {
            d = std::make_unique<TViewBankStat>(*f.ctx, Stats::Chart::MonthlyFlows, &owner);
        } else if (window == QLatin1String("TProperties")) {
            d = std::make_unique<TProperties>(*f.ctx, &owner);
        } else {
            d = std::make_unique<TEnterBankFilter>(*f.ctx, OperationCriteria::cleared(f.clock->today()),
                                                   QStringLiteral("  Filtrer les opérations"), &owner);
        }
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Gives the event loop a moment to deliver layout changes still pending after the first
        // display, before anything is measured.
        QTest::qWait(20);
        // Room for what the desktop's title bar and borders add round the window.
        QVERIFY2(area.contains(d->geometry()) && d->width() <= area.width() - 16 && d->height() <= area.height() - 40,
                 qPrintable(QStringLiteral("%1x%2").arg(d->width()).arg(d->height())));
        for (QWidget* c : d->findChildren<QWidget*>()) {
            // Hidden widgets, such as those on a page not currently shown, have no place on screen
            // to check.
            if (!c->isVisible() || (!qobject_cast<QPushButton*>(c) && !qobject_cast<QLabel*>(c))) {
                continue;
            }
            // A child's own position is relative to its parent, while the geometry of the dialog
            // is in screen coordinates, so the child is mapped to the screen before the two are
            // compared.
            const QRect global(c->mapToGlobal(QPoint(0, 0)), c->size());
            const auto* b = qobject_cast<QPushButton*>(c);
            QVERIFY2(d->geometry().contains(global),
                     qPrintable(b ? b->text() : static_cast<QLabel*>(c)->text() + QLatin1Char(' ') + c->objectName()));
        }
        for (QScrollArea* a : d->findChildren<QScrollArea*>()) {
            QVERIFY2(!a->horizontalScrollBar()->isVisible() && !a->verticalScrollBar()->isVisible(),
                     qPrintable(a->objectName()));
        }
    }

    // Either 96 dpi or the hide setting is enough to skip the window, and the answer is then true,
    // even in the first row where the setting was false.
    void largeFontsSkipped_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("96 dpi, shown before") << 96 << false;
        QTest::newRow("96 dpi, hidden") << 96 << true;
        QTest::newRow("120 dpi, hidden") << 120 << true;
    }
    void largeFontsSkipped() {
        QFETCH(int, dpi);
        QFETCH(bool, hidden);
        bool opened = false;
        QTimer guard;
        guard.setSingleShot(true);
        // The timer can fire only if an event loop runs, which here means that a modal window has
        // opened. Closing that window lets the call return, so an unwanted window shows as a
        // failed check instead of blocking the run.
        connect(&guard, &QTimer::timeout, this, [&opened] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = true;
                w->close();
            }
        });
        guard.start(0);
        QCOMPARE(largeFontCheck(nullptr, hidden, dpi), true);
        QVERIFY(!opened);
    }

    // On another resolution the window tells once; its check box gives the new setting.
    void largeFontsWindow_data() {
        QTest::addColumn<bool>("tick");
        QTest::newRow("hide from now on") << true;
        QTest::newRow("show again") << false;
    }
    void largeFontsWindow() {
        QFETCH(bool, tick);
        QString title, box;
        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            auto* check = w->findChild<QCheckBox*>(QStringLiteral("Check_Hide"));
            auto* close = w->findChild<QPushButton*>(QStringLiteral("Btn_Close"));
            // If a control is missing the window is still closed, as the call under test would
            // otherwise wait for ever. The box text then stays empty and the comparison at the end
            // fails.
            if (!check || !close) {
                w->close();
                return;
            }
            // The two texts are joined so that one comparison covers both.
            box = check->text() + '|' + close->text();
            check->setChecked(tick);
            close->click();
        });
        // 120 dpi with the setting off is the combination that opens the window. The call blocks
        // until the handler has pressed the close button, then returns the state of the check box
        // as the new setting.
        QCOMPARE(largeFontCheck(nullptr, false, 120), tick);
        QCOMPARE(title, QStringLiteral("Détection de grandes polices"));
        QCOMPARE(box, QStringLiteral("Ne afficher ce message|&Fermer"));
    }
};

CARTOVANEL_TEST(FrameTest)
#include "FrameTest.moc"
