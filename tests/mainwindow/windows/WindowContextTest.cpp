// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "support/TestMain.h"
#include "support/windows/ScriptedDialogs.h"
#include "ui/windows/WindowContext.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The context the windows are made with, over the Core it comes from.
class WindowContextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The start-up makes the main window's context before it opens the database: the data modules made
    // afterwards are the ones the windows see, and the settings and the backup context are the core's.
    void seesWhatTheCoreMakesLater() {
        QTemporaryDir dir;
        qputenv("CARTOVANEL_HOME", dir.path().toUtf8());
        Core core(AppPaths::at(dir.path()));
        ScriptedDialogs dialogs;
        const WindowContext ctx = makeWindowContext(core, dialogs);
        QVERIFY(!ctx.dm1 && !ctx.bank && !ctx.obj);

        core.openAll();
        QVERIFY(ctx.dm1 && ctx.bank && ctx.obj);
        QCOMPARE(ctx.dm1.get(), core.dm1.get());
        QCOMPARE(ctx.bank.get(), core.bank.get());
        QCOMPARE(ctx.obj.get(), core.obj.get());
        QCOMPARE(&ctx.db, &core.db);
        QCOMPARE(&ctx.clock, &core.clock());
        QCOMPARE(&ctx.dialogs, static_cast<Dialogs*>(&dialogs));

        ctx.writableSession.setFolder(7, QStringLiteral("Dupont"));
        QCOMPARE(ctx.session.folderId(), 7);
        QCOMPARE(core.session.folderName(), QStringLiteral("Dupont"));

        ctx.ini.ShowStartWebSite = !ctx.ini.ShowStartWebSite;
        const bool written = ctx.ini.ShowStartWebSite;
        ctx.saveIni();
        ctx.ini.ShowStartWebSite = !written;
        ctx.reloadIni();
        QCOMPARE(core.ini.ShowStartWebSite, written);

        QCOMPARE(ctx.imagesFolder(), core.imagesFolder());
        const DatabaseBackup::Context backup = ctx.backupContext();
        QCOMPARE(backup.databasePath, QFileInfo(core.databasePath()).absoluteFilePath());
        QCOMPARE(&backup.db, &core.db);
        QVERIFY(!ctx.stopRequested);
        core.stopRequested = [] { return true; };
        QVERIFY(ctx.stopRequested && ctx.stopRequested());
    }
};

CARTOVANEL_TEST(WindowContextTest)
#include "WindowContextTest.moc"
