// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"
#include "data/BackupCrypto.h"
#include "backup/BackupSupport.h"
#include "support/windows/WindowFixture.h"
#include "data/Backup.h"
#include "data/windows/TBackupList.h"
#include "support/TestMain.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace backuptest;

// Drives the history window and the database menu of the main window the way a user would, with
// the dialogs answered from queues held by the fixture. Each test builds its own WindowFixture,
// queues the answers, then triggers an action; the action has run to its end when trigger()
// returns, so answers must be queued first. The results are read from several sides: the record of
// dialogs shown, the BACKUP table, the files on disk and the folder open in the session. Nothing
// is shared between tests, but inside a test the later steps build on the rows and files left by
// the earlier ones.
class BackupWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The purge button follows the content of the history: disabled with no row, enabled with
    // rows, disabled again once a purge has emptied the table.
    void historyListAndPurge() {
        WindowFixture f;
        {
            // This window lives in a scope of its own, so it is gone before the rows are added and
            // the second window starts from the filled table.
            TBackupList empty(*f.ctx);
            empty.show();
            QVERIFY(!empty.findChild<QPushButton*>("Btn_Purge")->isEnabled());
        }
        // Both rows carry the same moment, so the date and time cannot tell them apart; the
        // seconds are there to show that the grid drops them (08:05:42 is shown as 08:05).
        const QDateTime when(QDate(2026, 3, 9), QTime(8, 5, 42));
        const qint64 first = f.dm1().addBackupRow("Sauvagarde de la base de données", "/home/u/Backup/a.bkp", when);
        const qint64 second =
            f.dm1().addBackupRow("Compactage de la base de données", "/home/u/Data/Access/BANK.db", when);
        // Ids follow each other without a gap, and the value returned is the Id really stored, as
        // the maximum read from the table confirms.
        QCOMPARE(second, first + 1);
        QCOMPARE(f.db().scalar("SELECT max(Id) FROM BACKUP"), second);

        TBackupList list(*f.ctx);
        list.show();
        QCOMPARE(list.windowTitle(), "Historique des sauvegardes");
        auto* grid = list.findChild<QTableWidget*>("Grid_Backup");
        auto* purge = list.findChild<QPushButton*>("Btn_Purge");
        QVERIFY(grid && purge && list.findChild<QPushButton*>("Btn_Close"));
        QStringList headers;
        for (int c = 0; c < grid->columnCount(); ++c) {
            headers << grid->horizontalHeaderItem(c)->text();
        }
        // Comparing the whole list checks the number and the order of the columns too, which the
        // cell checks below rely on.
        QCOMPARE(headers, QStringList({"Date", "Heure", "Description", "Fichier de sauvegarde"}));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), "09/03/2026");
        QCOMPARE(grid->item(0, 1)->text(), "08:05");
        QCOMPARE(grid->item(1, 2)->text(), "Compactage de la base de données");
        QCOMPARE(grid->item(0, 3)->text(), "/home/u/Backup/a.bkp");
        // The history is only for reading: a cell that could be edited would let the user type
        // over what the grid shows of a row.
        QVERIFY(!(grid->item(0, 2)->flags() & Qt::ItemIsEditable));
        QVERIFY(purge->isEnabled());

        // The answer No must leave both sides alone, the grid on screen and the table behind it,
        // so each is counted.
        f.dialogs.confirmAnswers.enqueue(false);
        purge->click();
        QCOMPARE(f.dialogs.last("confirm"), "Désirez-vous purger l'historique des sauvegardes ?");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(f.count("BACKUP"), 2);

        // With Yes, the open window refreshes itself: the grid empties and the button goes off
        // without the window being reopened.
        f.dialogs.confirmAnswers.enqueue(true);
        purge->click();
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(f.count("BACKUP"), 0);
        QVERIFY(!purge->isEnabled());

        list.findChild<QPushButton*>("Btn_Close")->click();
        QVERIFY(!list.isVisible());
    }

    // While a restore or a compaction has the connection closed to swap the file, the wait window runs
    // no event: a timer of the program reading the database then would make the whole command fail.
    void noEventRunsWhileTheFileIsSwapped() {
        // The folder and its picture give the archive some real content to write and to put back.
        WindowFixture f;
        f.addFolder("Dupont", false);
        writePicture(f, "BankAccount1.jpg", "picture");
        TMainForm form(*f.ctx);
        const QString target = f.core->paths.backup() + "swap.bkp";
        DatabaseBackup::backup(f.core->backupContext(), target, "Sauvagarde de la base de données");

        // Two counts are needed: a zero in the second proves nothing unless the first shows that
        // the timer fired at all during the commands.
        int ticks = 0;
        int ticksWhileClosed = 0;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            ++ticks;
            if (!f.db().isOpen()) {
                ++ticksWhileClosed;
            }
        });
        // A timer with an interval of zero fires whenever the event loop runs and has nothing else
        // waiting, so even a short spell of event processing during the swap would be caught.
        reader.start(0);

        f.dialogs.fileAnswers.enqueue(target);
        f.dialogs.confirmAnswers.enqueue(true);
        form.action("Popup_Tools_Restore")->trigger();
        // The errors are compared first, so that a failed restore shows its message in the test
        // output instead of a bare count.
        QCOMPARE(f.dialogs.texts("error"), QStringList());
        QCOMPARE(f.dialogs.texts("information").size(), 1);
        QVERIFY(f.dialogs.texts("information").front().startsWith("Sauvegarde restaurée."));

        f.dialogs.confirmAnswers.enqueue(true);
        form.action("Popup_Tools_Compact")->trigger();
        QCOMPARE(f.dialogs.texts("information").last(), QStringLiteral("Compactage effectué."));
        reader.stop();
        // The wait window did run events, only never with the connection closed.
        QVERIFY(ticks > 0);
        QCOMPARE(ticksWhileClosed, 0);
    }

    // The "&Base de données" menu through the main window: its dialogs, messages and history rows.
    void menuCommands() {
        WindowFixture f;
        const qint64 folder = f.addFolder("Dupont", false);
        writePicture(f, "BankAccount1.jpg", "picture");
        TMainForm form(*f.ctx);
        form.show();
        for (const char* name :
             {"Popup_Tools_Backup", "Popup_Tools_Restore", "Popup_Tools_History", "Popup_Tools_Compact"}) {
            QVERIFY2(form.action(name)->isEnabled(), name);
        }

        // Cancelled save dialog: nothing happens.
        form.action("Popup_Tools_Backup")->trigger();
        // No file answer is queued, which stands for a cancelled dialog. The only dialog recorded
        // is the save dialog, so neither a question nor an error came after it.
        QCOMPARE(f.dialogs.said.size(), 1);
        QCOMPARE(f.dialogs.said.last().kind, "saveFile");
        QCOMPARE(f.dialogs.lastProposedPath,
                 f.core->paths.backup() + DatabaseBackup::proposedBackupName(QDate::currentDate()));
        QCOMPARE(f.count("BACKUP"), 0);

        // The name is given without an extension: the command adds it, and "menu" is written as
        // "menu.bkp".
        const QString target = f.core->paths.backup() + "menu";
        f.dialogs.fileAnswers.enqueue(target);
        form.action("Popup_Tools_Backup")->trigger();
        QCOMPARE(f.dialogs.texts("information"), QStringList{"Sauvegarde effectuée."});
        // The archive holds the database and the picture side by side, under plain names without
        // any folder.
        QCOMPARE(cabNames(target + ".bkp"), QStringList({"BANK.db", "BankAccount1.jpg"}));
        QCOMPARE(f.dm1().backupRows().back().Description, "Sauvagarde de la base de données");
        // The window must be usable again after the command; left disabled, it would lock the user
        // out although the backup succeeded.
        QVERIFY(form.isEnabled() && form.centralWidget()->isEnabled());

        // Restore with a folder open: the folder is closed, the backup's data comes back.
        f.addFolder("Ajouté", false);
        // "Ajouté" was created after the backup, so its absence after the restore proves that the
        // older data came back. A folder is opened here only to see the restore close it.
        form.OpenFolder(folder, "Dupont");
        // The record of dialogs is emptied before each command, so the counts below concern that
        // command alone.
        f.dialogs.clear();
        f.dialogs.fileAnswers.enqueue(target + ".bkp");
        f.dialogs.confirmAnswers.enqueue(true);
        form.action("Popup_Tools_Restore")->trigger();
        QCOMPARE(f.dialogs.texts("information").size(), 1);
        QVERIFY(f.dialogs.texts("information").front().startsWith("Sauvegarde restaurée."));
        QVERIFY(!f.session().hasFolder());
        QCOMPARE(f.count("PROFILES", "LoginName=?", {"Ajouté"}), 0);
        // The history is part of the database being replaced, so this row can be there only
        // because it was written after the backup's data was put in place.
        QCOMPARE(f.dm1().backupRows().back().Description, "Restauration de la base de données");

        // A file that is no backup: an error, no success message, no history row, folder kept open.
        const qint64 rows = f.count("BACKUP");
        const QString junk = f.core->paths.backup() + "junk.bkp";
        writeFile(junk, "not a cabinet");
        form.OpenFolder(folder, "Dupont");
        f.dialogs.clear();
        f.dialogs.fileAnswers.enqueue(junk);
        f.dialogs.confirmAnswers.enqueue(true);
        // The restore is triggered with Yes already queued, so the refusal comes from the content
        // of the file and not from the user's answer.
        form.action("Popup_Tools_Restore")->trigger();
        QCOMPARE(f.dialogs.texts("information"), QStringList());
        QCOMPARE(f.dialogs.texts("error").size(), 1);
        QCOMPARE(f.count("BACKUP"), rows);
        // The session still has the same folder and the window is still enabled: after a refused
        // file the user goes on where they were.
        QCOMPARE(f.session().folderId(), folder);
        QVERIFY(form.centralWidget()->isEnabled());

        // Compaction asks first.
        f.dialogs.clear();
        f.dialogs.confirmAnswers.enqueue(false);
        form.action("Popup_Tools_Compact")->trigger();
        QCOMPARE(f.dialogs.last("confirm"), "Confirmez-vous le compactage de la base de données ?");
        QCOMPARE(f.count("BACKUP"), rows);
        f.dialogs.confirmAnswers.enqueue(true);
        form.action("Popup_Tools_Compact")->trigger();
        QCOMPARE(f.dialogs.texts("information"), QStringList{"Compactage effectué."});
        QCOMPARE(f.dm1().backupRows().back().Description, "Compactage de la base de données");
        // A compaction makes no archive to point at, so its history row records the path of the
        // database itself.
        QCOMPARE(f.dm1().backupRows().back().Path, f.core->databasePath());

        // The history window opens over the main window and lists the rows.
        bool seen = false;
        // This has to be set up before the action is triggered, since trigger() returns only once
        // the history window is closed. The callback closes it through its own button; without
        // that click the test would hang there.
        whenModal([&](QWidget* w) {
            auto* grid = w->findChild<QTableWidget*>("Grid_Backup");
            seen = grid && grid->rowCount() == int(f.count("BACKUP"));
            w->findChild<QPushButton*>("Btn_Close")->click();
        });
        form.action("Popup_Tools_History")->trigger();
        // Stays false if the window never opened or listed another number of rows than the table
        // holds.
        QVERIFY(seen);
    }

    // "Chiffrer la sauvegarde": the passphrase typed twice seals the archive; its restore asks for it,
    // and a wrong one is refused with the folder left open and nothing changed.
    void encryptedBackupThroughTheMenu() {
        WindowFixture f;
        const qint64 folder = f.addFolder("Dupont", false);
        TMainForm form(*f.ctx);
        form.show();
        const QString target = f.core->paths.backup() + "chiffree.bkp";

        // Two different passphrases: nothing is written.
        f.dialogs.fileAnswers.enqueue(target);
        // The answer 1 chooses encryption; the passphrase is then asked twice, hence the two
        // secrets queued after it.
        f.dialogs.askAnswers.enqueue(1);
        f.dialogs.secretAnswers.enqueue(QStringLiteral("phrase un"));
        f.dialogs.secretAnswers.enqueue(QStringLiteral("phrase deux"));
        form.action("Popup_Tools_Backup")->trigger();
        QVERIFY(f.dialogs.last("ask").startsWith("Chiffrer la sauvegarde avec une phrase secrète ?"));
        QCOMPARE(f.dialogs.last("error"), "Les deux phrases secrètes diffèrent : la sauvegarde n'a pas été faite.");
        QVERIFY(!QFile::exists(target));

        f.dialogs.clear();
        f.dialogs.fileAnswers.enqueue(target);
        f.dialogs.askAnswers.enqueue(1);
        f.dialogs.secretAnswers.enqueue(QStringLiteral("la bonne phrase"));
        f.dialogs.secretAnswers.enqueue(QStringLiteral("la bonne phrase"));
        form.action("Popup_Tools_Backup")->trigger();
        QCOMPARE(f.dialogs.texts("information"), QStringList{"Sauvegarde effectuée."});
        QVERIFY(BackupCrypto::isSealed(target));

        f.addFolder("Ajouté", false);
        form.OpenFolder(folder, "Dupont");
        // The wrong phrase goes first, while "Ajouté" and the open folder are still there to show
        // that nothing changed. The right one then opens the same file, so the earlier refusal was
        // due to the phrase and not to the archive.
        for (const QString& phrase : {QStringLiteral("une autre phrase"), QStringLiteral("la bonne phrase")}) {
            f.dialogs.clear();
            f.dialogs.fileAnswers.enqueue(target);
            f.dialogs.secretAnswers.enqueue(phrase);
            f.dialogs.confirmAnswers.enqueue(true);
            form.action("Popup_Tools_Restore")->trigger();
            // One attempt asks for the phrase once: a wrong one ends the command instead of asking
            // again.
            QCOMPARE(f.dialogs.texts("askSecret"), QStringList{"Phrase secrète de la sauvegarde :"});
            if (phrase != QLatin1String("la bonne phrase")) {
                QVERIFY2(f.dialogs.last("error").startsWith("La phrase secrète est incorrecte"),
                         qPrintable(f.dialogs.last("error")));
                QCOMPARE(f.count("PROFILES", "LoginName=?", {"Ajouté"}), 1);
                QCOMPARE(f.session().folderId(), folder);
            } else {
                QVERIFY(f.dialogs.texts("information").front().startsWith("Sauvegarde restaurée."));
                QCOMPARE(f.count("PROFILES", "LoginName=?", {"Ajouté"}), 0);
            }
        }
    }

    // A restore asks first; No leaves everything as it was.
    void restoreAsksFirst() {
        WindowFixture f;
        const qint64 folder = f.addFolder("Dupont", false);
        TMainForm form(*f.ctx);
        const QString target = f.core->paths.backup() + "ask.bkp";
        // The archive is written directly, without the menu, so the dialogs of a backup play no
        // part in this test.
        DatabaseBackup::backup(f.core->backupContext(), target, "Sauvagarde de la base de données");
        // Added after the backup, this folder is the witness: a restore would make it disappear.
        f.addFolder("Après", false);
        form.OpenFolder(folder, "Dupont");
        f.dialogs.clear();
        f.dialogs.fileAnswers.enqueue(target);
        f.dialogs.confirmAnswers.enqueue(false);
        form.action("Popup_Tools_Restore")->trigger();
        // Only the fixed start and end of the question are compared, as the part between them
        // depends on the backup chosen.
        QVERIFY(f.dialogs.last("confirm").startsWith(
            "La restauration remplace toutes les données actuelles par celles de la sauvegarde du "));
        QVERIFY(f.dialogs.last("confirm").endsWith("\nContinuer ?"));
        QCOMPARE(f.dialogs.texts("information"), QStringList());
        QCOMPARE(f.count("PROFILES", "LoginName=?", {"Après"}), 1);
        QCOMPARE(f.session().folderId(), folder);
        // Refusing also leaves no file of this name pattern in the backup folder, so the question
        // comes before any such copy is written.
        QCOMPARE(QDir(f.core->paths.backup()).entryList({"AVANT_RESTAURATION_*"}), QStringList());
    }

    // The save dialog's "Tous les fichiers" lets any file be chosen: never the database or its folder.
    void backupNeverOverTheDatabase_data() {
        // Each name is taken relative to the folder of the database; the last one climbs out of it
        // into the neighbouring Images folder.
        QTest::addColumn<QString>("name");
        QTest::newRow("the database") << "BANK.db";
        QTest::newRow("its log") << "BANK.db-wal";
        QTest::newRow("its shared memory") << "BANK.db-shm";
        QTest::newRow("beside it") << "copy.bkp";
        QTest::newRow("the pictures") << "../Images/x.bkp";
    }
    void backupNeverOverTheDatabase() {
        QFETCH(QString, name);
        WindowFixture f;
        f.addFolder("Dupont", false);
        TMainForm form(*f.ctx);
        // The checkpoint moves what is still in the write-ahead log into the main file and empties
        // the log, so the bytes read next hold the whole database.
        f.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        const QByteArray before = readFile(f.core->databasePath());
        const QString target = QFileInfo(f.core->databasePath()).absolutePath() + "/" + name;
        f.dialogs.fileAnswers.enqueue(target);
        form.action("Popup_Tools_Backup")->trigger();
        QCOMPARE(f.dialogs.texts("information"), QStringList());
        QVERIFY2(f.dialogs.last("error").startsWith("Une sauvegarde ne peut être écrite sur la base de données"),
                 qPrintable(f.dialogs.last("error")));
        // Repeated before comparing: a change made in the meantime could sit in the log only, and
        // the main file would look untouched.
        f.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        QVERIFY(readFile(f.core->databasePath()) == before);
        QCOMPARE(f.count("PROFILES"), 1);
        // The names starting with BANK belong to the database and may exist rightfully, so only
        // the other two targets are checked for not having been created.
        QVERIFY(name.startsWith("BANK") || !QFileInfo::exists(target));
    }

    // The folders in the path do not exist and the backup does not create them. The failure
    // reaches the user as one error message, with no success message and no history row.
    void backupErrorIsShown() {
        WindowFixture f;
        TMainForm form(*f.ctx);
        f.dialogs.fileAnswers.enqueue(f.root() + "missing/folder/x.bkp");
        form.action("Popup_Tools_Backup")->trigger();
        QCOMPARE(f.dialogs.texts("information"), QStringList());
        QCOMPARE(f.dialogs.texts("error").size(), 1);
        QVERIFY(f.dialogs.last("error").startsWith("La sauvegarde n'a pu être écrite"));
        QCOMPARE(f.count("BACKUP"), 0);
    }
};

CARTOVANEL_TEST(BackupWindowTest)
#include "BackupWindowTest.moc"
