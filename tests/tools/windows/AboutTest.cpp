// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <sodium.h>

// Opens the About window from the main form's menu action and holds its texts against the versions
// that the running libraries report themselves. The window is modal, so a handler passed to
// whenModal copies the texts into local variables and presses the close button while the trigger
// is still running. The comparisons come after the trigger has returned and work on those copies
// alone.
class AboutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "&À propos", even with no folder open, tells the version, the program's licence and each library
    // with the version running and its licence.
    void fromMenu() {
        WindowFixture f;
        TMainForm form(*f.ctx);
        form.refreshState();
        QAction* about = form.action(QStringLiteral("Popup_Help_About"));
        QVERIFY(about && about->isEnabled());
        QString title, version, licence, libraries;
        // The handler has to be in place before the trigger. It captures the locals by reference
        // and copies texts, not widget pointers, so the checks do not depend on the dialog still
        // existing.
        whenModal([&](QWidget* dlg) {
            title = dlg->windowTitle();
            version = testsupport::named<QLabel>(*dlg, "Lab_Version")->text();
            licence = testsupport::named<QLabel>(*dlg, "Lab_Licence")->text();
            libraries = testsupport::named<QTextBrowser>(*dlg, "Memo_Libraries")->toPlainText();
            QTest::mouseClick(testsupport::named<QPushButton>(*dlg, "Btn_Close"), Qt::LeftButton);
        });
        about->trigger();
        QCOMPARE(title, QStringLiteral("À propos"));
        // CARTOVANEL_VERSION must expand to a string literal, as it is joined to the text before
        // it at compile time.
        QCOMPARE(version, QStringLiteral("Cartovanel " CARTOVANEL_VERSION));
        QVERIFY2(licence.contains(QStringLiteral("GPL-3.0-or-later")), qPrintable(licence));
        const QString sqlite = f.db().sqliteVersion();
        // QString::contains is true for an empty argument, so an empty version would make the
        // SQLite check further down pass on any text.
        QVERIFY(!sqlite.isEmpty());
        for (const QString& line : {QStringLiteral("Qt Charts"), QStringLiteral("SQLite"),
                                    QStringLiteral("libsodium"), QStringLiteral("libgcab"),
                                    QStringLiteral("SimpleIni")}) {
            QVERIFY2(libraries.contains(line), qPrintable(line));
        }
        QVERIFY(libraries.contains(QString::fromLatin1(qVersion())));
        QVERIFY(libraries.contains(sqlite));
        QVERIFY(libraries.contains(QString::fromLatin1(sodium_version_string())));
        for (const QString& l : {QStringLiteral("LGPL version 3"), QStringLiteral("GPL version 3"),
                                 QStringLiteral("domaine public"), QStringLiteral("ISC"), QStringLiteral("MIT")}) {
            QVERIFY2(libraries.contains(l), qPrintable(l));
        }
    }
};

CARTOVANEL_TEST(AboutTest)
#include "AboutTest.moc"
