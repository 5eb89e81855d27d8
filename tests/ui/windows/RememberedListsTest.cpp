// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Format.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"
#include "ui/windows/Pickers.h"
#include "ui/windows/RememberedLists.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// The remembered lists of a folder and the date field picker, as the entry windows use them.
class RememberedListsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickPutsTheItemInTheField() {
        WindowFixture f;
        const qint64 folder = f.addFolder("Dupont");
        f.dm1().setComboList(folder, "BankOperationType", {"CB", "Chèque"});
        QWidget window;
        auto* field = new QLineEdit("avant", &window);

        QStringList shown;
        whenModal([&](QWidget* w) {
            auto* list = w->findChild<QListWidget*>("List_Items");
            for (int i = 0; i < list->count(); ++i) {
                shown << list->item(i)->text();
            }
            Q_EMIT list->itemClicked(list->item(2));
        });
        QVERIFY(pickRememberedInto(*f.ctx, field, folder, "BankOperationType"));
        // The empty first item lets the user clear the field.
        QCOMPARE(shown, QStringList({"", "CB", "Chèque"}));
        QCOMPARE(field->text(), "Chèque");

        whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QVERIFY(!pickRememberedInto(*f.ctx, field, folder, "BankOperationType"));
        QCOMPARE(field->text(), "Chèque");
        QVERIFY(f.dialogs.said.isEmpty());
    }

    void editStoresTheListOnOkOnly() {
        WindowFixture f;
        const qint64 folder = f.addFolder("Dupont");
        f.dm1().setComboList(folder, "BankAccount_Misc01", {"Loyer"});
        QWidget window;

        QString title, before;
        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            auto* memo = w->findChild<QPlainTextEdit*>("Memo_List");
            before = memo->toPlainText();
            memo->setPlainText("Loyer\nEDF\n\n");
            QTest::mouseClick(w->findChild<QPushButton*>("Btn_Ok"), Qt::LeftButton);
        });
        editRemembered(*f.ctx, &window, "Titres de l'opération", folder, "BankAccount_Misc01");
        QCOMPARE(title, "Titres de l'opération");
        QCOMPARE(before, "Loyer");
        QCOMPARE(f.dm1().comboList(folder, "BankAccount_Misc01"), QStringList({"Loyer", "EDF"}));

        whenModal([](QWidget* w) {
            w->findChild<QPlainTextEdit*>("Memo_List")->setPlainText("Perdu");
            QTest::mouseClick(w->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        });
        editRemembered(*f.ctx, &window, "Titres de l'opération", folder, "BankAccount_Misc01");
        QCOMPARE(f.dm1().comboList(folder, "BankAccount_Misc01"), QStringList({"Loyer", "EDF"}));
    }

    void databaseFailureIsSaid() {
        WindowFixture f;
        const qint64 folder = f.addFolder("Dupont");
        QWidget window;
        auto* field = new QLineEdit("avant", &window);
        f.db().close();
        QVERIFY(!pickRememberedInto(*f.ctx, field, folder, "BankOperationType"));
        QCOMPARE(field->text(), "avant");
        editRemembered(*f.ctx, &window, "Types d'opération", folder, "BankOperationType");
        QCOMPARE(f.dialogs.texts("error").size(), 2);
    }

    void dateField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("opensOn");
        QTest::newRow("a date") << "15/03/2024" << QDate(2024, 3, 15);
        QTest::newRow("empty field") << "" << QDate::currentDate();
        QTest::newRow("not a date") << "31/02/2024" << QDate::currentDate();
    }
    void dateField() {
        QFETCH(QString, text);
        QFETCH(QDate, opensOn);
        QWidget window;
        auto* field = new QLineEdit(text, &window);

        QDate shown;
        whenModal([&](QWidget* w) {
            auto* cal = w->findChild<QCalendarWidget*>("Calendar");
            shown = cal->selectedDate();
            Q_EMIT cal->activated(QDate(2025, 1, 2));
        });
        QVERIFY(pickDateInto(field));
        QCOMPARE(shown, opensOn);
        QCOMPARE(field->text(), Format::date(QDate(2025, 1, 2)));

        whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QVERIFY(!pickDateInto(field));
        QCOMPARE(field->text(), Format::date(QDate(2025, 1, 2)));
    }

    void placedUnder_data() {
        QTest::addColumn<QPoint>("anchorOffset"); // from the bottom right corner of the available area
        QTest::addColumn<bool>("below");
        QTest::newRow("room below") << QPoint(-700, -500) << true;
        QTest::newRow("right edge") << QPoint(-60, -500) << true;
        QTest::newRow("bottom edge") << QPoint(-700, -40) << false;
        QTest::newRow("corner") << QPoint(-60, -40) << false;
    }
    // A pop-up never runs past the screen's available area: moved left at the right edge, opened above
    // its anchor near the bottom.
    void placedUnder() {
        QFETCH(QPoint, anchorOffset);
        QFETCH(bool, below);
        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        const QRect area = window.screen()->availableGeometry();
        window.setGeometry(QRect(area.bottomRight() + QPoint(1, 1) + anchorOffset, QSize(40, 24)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect r = ::placedUnder(&window, QSize(220, 300));
        QVERIFY2(area.contains(r), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        QCOMPARE(r.size(), QSize(220, 300));
        const int anchorTop = window.mapToGlobal(QPoint(0, 0)).y();
        QCOMPARE(r.top() >= anchorTop + window.height(), below);
        if (!below) {
            QCOMPARE(r.bottom() + 1, anchorTop);
        }
    }
};

CARTOVANEL_TEST(RememberedListsTest)
#include "RememberedListsTest.moc"
