// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windows/GuardedCommand.h"
#include "data/Database.h"
#include "exchange/Exchange.h"
#include "exchange/TextCodec.h"
#include "legacyimport/LegacyImport.h"
#include "reporting/ReportLayout.h"
#include "support/TestMain.h"
#include "support/windows/ScriptedDialogs.h"

#include <QTest>
#include <QWidget>

#include <functional>

// Every failure of the program shares one base, which runGuarded shows with its text and details; a
// command the user stopped shows nothing.
class GuardedCommandTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failuresShown_data() {
        QTest::addColumn<std::function<void()>>("failing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::newRow("database") << std::function<void()>([] {
            throw DbError(QStringLiteral("Le disque est plein."), DbError::Cause::DiskFull,
                          QStringLiteral("database or disk is full"));
        }) << "Le disque est plein."
                                  << "database or disk is full";
        QTest::newRow("report") << std::function<void()>([] {
            throw ReportError(QStringLiteral("La définition du rapport est introuvable."));
        }) << "La définition du rapport est introuvable."
                                << "";
        QTest::newRow("exchange") << std::function<void()>([] {
            throw Exchange::ExchangeError(QStringLiteral("Impossible d'écrire le fichier."));
        }) << "Impossible d'écrire le fichier."
                                  << "";
        QTest::newRow("other program's file") << std::function<void()>([] {
            throw legacy::LegacyError(QStringLiteral("Le fichier est endommagé."));
        }) << "Le fichier est endommagé."
                                              << "";
        QTest::newRow("text file refused")
            << std::function<void()>([] { TextCodec::linesOf(QByteArray(64, '\0')); })
            << "Ce fichier contient des données binaires : ce n'est pas un fichier "
               "texte."
            << "";
    }
    void failuresShown() {
        QFETCH(std::function<void()>, failing);
        QFETCH(QString, text);
        QFETCH(QString, details);
        ScriptedDialogs dialogs;
        QWidget window;
        QVERIFY(!runGuarded(dialogs, &window, failing));
        QCOMPARE(dialogs.said.size(), 1);
        QCOMPARE(dialogs.said[0].kind, QStringLiteral("error"));
        QCOMPARE(dialogs.said[0].text, text);
        QCOMPARE(dialogs.said[0].details, details);
    }

    void cancellationsSayNothing_data() {
        QTest::addColumn<std::function<void()>>("stopped");
        QTest::newRow("import or export") << std::function<void()>([] { throw Exchange::Cancelled(); });
        QTest::newRow("other program's import")
            << std::function<void()>([] { throw legacy::ImportCancelled(); });
    }
    void cancellationsSayNothing() {
        QFETCH(std::function<void()>, stopped);
        ScriptedDialogs dialogs;
        QWidget window;
        QVERIFY(!runGuarded(dialogs, &window, stopped));
        QVERIFY(dialogs.said.isEmpty());
    }

    void successSaysNothing() {
        ScriptedDialogs dialogs;
        bool ran = false;
        QVERIFY(runGuarded(dialogs, nullptr, [&] { ran = true; }));
        QVERIFY(ran);
        QVERIFY(dialogs.said.isEmpty());
    }
};

CARTOVANEL_TEST(GuardedCommandTest)
#include "GuardedCommandTest.moc"
