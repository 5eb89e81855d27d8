// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"
#include "folders/Demonstration.h"
#include "folders/windows/FolderCommands.h"
#include "ledger/Ledger.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using testsupport::child;

QWidget* panel(TMainForm& form) {
    return child<QWidget>(&form, "Pan_EmptyDatabase");
}

// The panel stands where the grid stood, and the other way round.
bool showsEmptyState(TMainForm& form) {
    return panel(form)->isVisibleTo(&form) &&
           !child<QWidget>(&form, "Grid_BankOperationList")->isVisibleTo(&form);
}

// Fills the folder dialog the button opened and answers it.
void answerFolderDialog(const QString& name, bool ticked, bool* offered) {
    whenModal([=](QWidget* w) {
        auto* box = child<QCheckBox>(w, "Check_DefaultCategories");
        *offered = box && box->isVisibleTo(w) && box->isChecked();
        if (box) {
            box->setChecked(ticked);
        }
        child<QLineEdit>(w, "Ed_LoginName")->setText(name);
        child<QAbstractButton>(w, "Btn_Ok")->click();
    });
}

} // namespace

class EmptyDatabaseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:

    // The panel shows while the database has no folder, and goes when one exists (open or not).
    void shownOnlyWithoutFolders() {
        WindowFixture f;
        {
            TMainForm form(*f.ctx);
            form.show();
            QVERIFY(showsEmptyState(form));
            auto* create = child<QPushButton>(&form, "Btn_CreateFolder");
            auto* demo = child<QPushButton>(&form, "Btn_OpenDemonstration");
            QVERIFY(create && demo);
            QVERIFY(create->isEnabled() && demo->isEnabled());
            QCOMPARE(create->text(), QStringLiteral("Créer un &dossier"));
            QCOMPARE(demo->text(), QStringLiteral("Ouvrir le dossier de dé&monstration"));
        }
        f.addFolder(QStringLiteral("Famille"), false);
        TMainForm form(*f.ctx);
        form.show();
        QVERIFY(!panel(form)->isVisibleTo(&form));
        QVERIFY(child<QWidget>(&form, "Grid_BankOperationList")->isVisibleTo(&form));
    }

    void createFolderButton_data() {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("default categories") << true;
        QTest::newRow("no categories") << false;
    }
    // "Créer un dossier" runs the file menu's command: the folder dialog, with the default tree
    // offered and ticked; the new folder opens and the grid comes back.
    void createFolderButton() {
        QFETCH(bool, ticked);
        WindowFixture f;
        TMainForm form(*f.ctx);
        form.show();
        bool offered = false;
        answerFolderDialog(QStringLiteral("Maison"), ticked, &offered);
        child<QPushButton>(&form, "Btn_CreateFolder")->click();
        QVERIFY(offered);
        QCOMPARE(f.count("PROFILES"), 1);
        const qint64 id = f.dm1().profiles().front().ID;
        QCOMPARE(f.session().folderId(), id);
        QCOMPARE(f.count("BANKCATEGORY", "Id_File=? AND Title='Alimentation' AND Level=0", {id}),
                 ticked ? 1 : 0);
        QCOMPARE(f.count("BANKCATEGORY") > 0, ticked);
        QVERIFY(!showsEmptyState(form));
        QVERIFY(f.dialogs.texts("error").isEmpty());
    }

    // The folder dialog offers the tree to a new folder only: editing a folder changes no category.
    void noTreeOfferedOnEdit() {
        WindowFixture f;
        const qint64 id = f.addFolder(QStringLiteral("Famille"), false);
        TMainForm form(*f.ctx);
        form.OpenFolder(id, QStringLiteral("Famille"));
        bool offered = true;
        whenModal([&](QWidget* w) {
            auto* box = child<QCheckBox>(w, "Check_DefaultCategories");
            offered = box && box->isVisibleTo(w);
            child<QAbstractButton>(w, "Btn_Ok")->click();
        });
        form.action("Popup_File_Modify")->trigger();
        QVERIFY(!offered);
        QCOMPARE(f.count("BANKCATEGORY"), 0);
    }

    // "Ouvrir le dossier de démonstration" makes the folder and opens it on its first account, with
    // the schedule's alarm up; asked again it opens the same folder.
    void demonstrationButton() {
        WindowFixture f;
        TMainForm form(*f.ctx);
        form.show();
        child<QPushButton>(&form, "Btn_OpenDemonstration")->click();
        QVERIFY(f.dialogs.texts("error").isEmpty());
        QCOMPARE(f.count("PROFILES"), 1);
        const std::optional<ProfileRow> demo = Demonstration::find(*f.core->dm1);
        QVERIFY(demo);
        QCOMPARE(f.session().folderId(), demo->ID);
        QVERIFY(form.windowTitle().endsWith(QStringLiteral(" - Démonstration")));
        QCOMPARE(form.ledger().accounts().size(), size_t(2));
        QCOMPARE(form.ledger().currentAccount()->Title, QStringLiteral("Compte courant"));
        QVERIFY(form.ledger().lines().size() > 100);
        QVERIFY(child<QPushButton>(&form, "Btn_BankScheduleAlarm")->isEnabled());
        QVERIFY(!showsEmptyState(form));
        // Everything due was booked when it was made: opening it told of nothing more.
        QVERIFY(f.dialogs.texts("information").isEmpty());

        form.action("Popup_File_Close")->trigger();
        const qint64 operations = f.count("BANKOPERATION");
        openDemonstrationFolder(form);
        QCOMPARE(f.count("PROFILES"), 1);
        QCOMPARE(f.count("BANKOPERATION"), operations);
        QCOMPARE(f.session().folderId(), demo->ID);
    }

    // Deleting the last folder brings the panel back.
    void backAfterLastFolderDeleted() {
        WindowFixture f;
        const qint64 id = f.addFolder(QStringLiteral("Famille"), false);
        TMainForm form(*f.ctx);
        form.show();
        form.OpenFolder(id, QStringLiteral("Famille"));
        QVERIFY(!showsEmptyState(form));
        f.dialogs.confirmAnswers.enqueue(true);
        form.action("Popup_File_Delete")->trigger();
        QCOMPARE(f.count("PROFILES"), 0);
        QVERIFY(showsEmptyState(form));
    }

    // The keyboard reaches both buttons: the first has the focus, Tab goes to the second, Enter presses
    // it, and each has its Alt letter.
    void keyboard() {
        WindowFixture f;
        TMainForm form(*f.ctx);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* create = child<QPushButton>(&form, "Btn_CreateFolder");
        auto* demo = child<QPushButton>(&form, "Btn_OpenDemonstration");
        QTRY_VERIFY(create->hasFocus());

        bool opened = false;
        whenModal([&](QWidget* w) {
            opened = w->objectName() == QLatin1String("TEnterFile");
            child<QAbstractButton>(w, "Btn_Cancel")->click();
        });
        QTest::keyClick(create, Qt::Key_Return);
        QVERIFY(opened);
        QCOMPARE(f.count("PROFILES"), 0);

        opened = false;
        whenModal([&](QWidget* w) {
            opened = w->objectName() == QLatin1String("TEnterFile");
            child<QAbstractButton>(w, "Btn_Cancel")->click();
        });
        form.activateWindow(); // the dialog that closed had the focus
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(opened); // a mnemonic clicks the button a moment later, as a mouse click would show

        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        create->setFocus();
        QTest::keyClick(create, Qt::Key_Tab);
        QTRY_VERIFY(demo->hasFocus());
        QTest::keyClick(demo, Qt::Key_Return);
        QVERIFY(Demonstration::find(*f.core->dm1));
        QCOMPARE(f.session().folderName(), QStringLiteral("Démonstration"));
    }
};

CARTOVANEL_TEST(EmptyDatabaseTest)
#include "EmptyDatabaseTest.moc"
