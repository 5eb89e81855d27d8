// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/HandedFile.h"
#include "data/BankRows.h"
#include "app/windows/InstanceChannel.h"
#include "app/windows/TMainForm.h"
#include "data/Backup.h"
#include "exchange/windows/TImportStatement.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Replaces the whole file, since WriteOnly alone truncates. When the open fails, QVERIFY marks the
// test failed but returns from this helper only, so the calling test still runs on.
void writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What the server answers to one raw message.
QByteArray answer(const AppPaths& paths, const QByteArray& message) {
    QLocalSocket socket;
    socket.connectToServer(instanceServerName(paths));
    if (!socket.waitForConnected(3000)) {
        // This text is neither OK nor NO, so a failed connection shows up as a readable mismatch
        // in the caller's comparison.
        return "no connection";
    }
    socket.write(message);
    socket.flush();
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    // The server under test lives in this same thread and gets its turn only through
    // processEvents, so one long blocking wait would starve it. Each round waits at most 20 ms for
    // bytes, and the loop ends at the first newline or after 3 seconds, returning whatever has
    // arrived by then.
    while (!reply.contains('\n') && t.elapsed() < 3000) {
        QCoreApplication::processEvents();
        socket.waitForReadyRead(20);
        reply += socket.readAll();
    }
    return reply.trimmed();
}

} // namespace

// A later start of the program on the same data root hands its file to the running one and ends; the
// running window opens the command that file belongs to with the file already chosen.
class InstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The real program, started while the data root is taken, hands over its file (made absolute
    // against its own working folder) or only asks for the window, and ends with success.
    void secondStartHandsOver_data() {
        QTest::addColumn<QString>("argument");
        QTest::newRow("a statement") << "releve.qif";
        QTest::newRow("no file") << QString();
    }
    void secondStartHandsOver() {
        QFETCH(QString, argument);
        QTemporaryDir root;
        const AppPaths paths = AppPaths::at(root.path());
        QLockFile lock(paths.lockFile());
        // The test itself takes the lock and listens before the program is started, so the child
        // finds the data root held and somebody there to hand its file to.
        QVERIFY(lock.tryLock(0));
        InstanceServer server(paths);
        QVERIFY(server.listen());
        QSignalSpy handed(&server, &InstanceServer::handed);

        QTemporaryDir work;
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child learns its data root from the environment; the offscreen platform lets it run
        // without a display.
        env.insert(QStringLiteral("CARTOVANEL_HOME"), root.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        // The working folder differs from the data root, so the expected path can only come from
        // resolving "releve.qif" against the folder the child was started in.
        second.setWorkingDirectory(work.path());
        // The row without a file must pass no argument at all, which is not the same as passing
        // one empty argument.
        second.start(QStringLiteral(COMPTE_PROGRAM), argument.isEmpty() ? QStringList() : QStringList{argument});
        QVERIFY(second.waitForStarted());
        // This wait must come before waitForFinished: it runs the event loop in which the server
        // receives the child's message, while waitForFinished blocks without serving the socket.
        QVERIFY(handed.wait(20000));
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed.at(0).at(0).toString(),
                 argument.isEmpty() ? QString() : QDir(work.path()).filePath(argument));
    }

    // A fresh data root has no server behind it, so the hand-over has to report failure by
    // returning false.
    void nobodyListening() {
        QTemporaryDir root;
        QVERIFY(!handToRunningInstance(AppPaths::at(root.path()), QStringLiteral("/tmp/x.qif"), 500));
    }

    // Only well-formed messages with an absolute path are taken; the rest is answered NO and dropped.
    void malformedMessagesRefused_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("file");
        // Fields are separated by tabs, a newline ends the message and the path is
        // percent-encoded: %2Ftmp%2Fa%20b.qif must come out as "/tmp/a b.qif".
        QTest::newRow("open") << QByteArray("CARTOVANEL/1\tOPEN\t%2Ftmp%2Fa%20b.qif\n") << QByteArray("OK")
                              << "/tmp/a b.qif";
        QTest::newRow("raise") << QByteArray("CARTOVANEL/1\tRAISE\n") << QByteArray("OK") << QString();
        QTest::newRow("relative path") << QByteArray("CARTOVANEL/1\tOPEN\ta.qif\n") << QByteArray("NO") << QString();
        QTest::newRow("other greeting") << QByteArray("HELLO\tRAISE\n") << QByteArray("NO") << QString();
        // The path decodes to "/", which is absolute, so the verb is the only reason for the
        // refusal.
        QTest::newRow("unknown verb") << QByteArray("CARTOVANEL/1\tDELETE\t%2F\n") << QByteArray("NO") << QString();
        // %00 decodes to a NUL inside an otherwise absolute path.
        QTest::newRow("nul in path") << QByteArray("CARTOVANEL/1\tOPEN\t%2Fa%00b\n") << QByteArray("NO") << QString();
    }
    void malformedMessagesRefused() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, reply);
        QFETCH(QString, file);
        QTemporaryDir root;
        const AppPaths paths = AppPaths::at(root.path());
        InstanceServer server(paths);
        QVERIFY(server.listen());
        QSignalSpy handed(&server, &InstanceServer::handed);
        QCOMPARE(answer(paths, message), reply);
        // One more turn of the event loop after the reply, so that a signal delivered later than
        // the answer is counted too, including a wrong one after a NO.
        QCoreApplication::processEvents();
        QCOMPARE(handed.size(), reply == "OK" ? 1 : 0);
        if (!handed.isEmpty()) {
            // For RAISE the signal is still emitted once, with an empty file name.
            QCOMPARE(handed.at(0).at(0).toString(), file);
        }
    }

    // The socket is the user's alone.
    void socketIsPrivate() {
        QTemporaryDir root;
        InstanceServer server(AppPaths::at(root.path()));
        QVERIFY(server.listen());
        // The server name is used as a path here: the socket is an entry in the file system with
        // permission bits of its own.
        const QFileInfo socket(server.serverName());
        QVERIFY(socket.exists());
        // The mask keeps the read and write bits of group and others, and none may be left;
        // execute bits are not looked at.
        QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    // In each row, "kind" names the sort of dialog expected and "said" the beginning of its text.
    // The file name also steers the test body: its ending selects what is written to disk and
    // whether a preview is awaited.
    void handedFileOpensItsCommand_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("statement into the account") << "releve.QIF" << true << "information"
                                                    << "Importation terminée.\n2 opérations enregistrées, 0 opération "
                                                       "pointée, 0 ligne laissée de côté.";
        QTest::newRow("statement without an account") << "releve.qif" << false << "information"
                                                      << "Pour importer";
        QTest::newRow("backup") << "copie.bkp" << false << "confirm"
                                << "La restauration remplace toutes les données actuelles";
        QTest::newRow("other file") << "photo.png" << true << "error" << "Cartovanel ouvre ainsi les sauvegardes";
        // A name beginning with "absent" makes the test skip creating the file.
        QTest::newRow("missing file") << "absent.qif" << true << "error" << "Le fichier ";
    }
    void handedFileOpensItsCommand() {
        QFETCH(QString, name);
        QFETCH(bool, withAccount);
        QFETCH(QString, kind);
        QFETCH(QString, said);
        WindowFixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Dupont"), false);
        // The account is inserted before the folder is opened, so that opening it gives the
        // session an account; without one, hasAccount stays false.
        if (withAccount) {
            BankAccountRow a = f.bank().newBankAccount();
            a.Id_File = folder;
            a.Title = QStringLiteral("Courant");
            BankRows(f.bank()).insertBankAccount(a);
        }
        TMainForm form(*f.ctx);
        form.OpenFolder(folder, QStringLiteral("Dupont"));
        QCOMPARE(f.session().hasAccount(), withAccount);
        QTemporaryDir files;
        const QString path = files.filePath(name);
        if (name.endsWith(QLatin1String(".bkp"))) {
            DatabaseBackup::backup(f.core->backupContext(), path, QStringLiteral("Sauvagarde de la base de données"));
        } else if (!name.startsWith(QLatin1String("absent"))) {
            // Two operations, -12.50 and 100.00, which give the "2 opérations" of the message and
            // the +2 in the count below. "photo.png" receives the same bytes and must still be
            // refused, because QIF is recognised by its name.
            writeText(path, "!Type:Bank\nD15/12/2026\nT-12.50\nPCafé\n^\nD20/12/2026\nT100.00\nPSalaire\n^\n");
        }
        const qint64 before = f.count(QStringLiteral("BANKOPERATION"));
        // Forgets what the setup caused to be said, so the checks below see only the dialogs of
        // openHandedFile.
        f.dialogs.clear();
        // This comparison is case-sensitive, so only the "releve.QIF" row arms the click. It has
        // to be armed before openHandedFile, which does not return while the modal preview is
        // open.
        if (withAccount && name.endsWith(QLatin1String(".QIF"))) {
            // The QIF import shows its statement preview first; its Ok books the lines.
            whenModal([](QWidget* w) {
                auto* preview = qobject_cast<TImportStatement*>(w);
                QVERIFY(preview);
                QTest::mouseClick(preview->Btn_Ok, Qt::LeftButton);
            });
        }
        openHandedFile(form, path);
        QVERIFY2(f.dialogs.last(kind).startsWith(said), qPrintable(f.dialogs.last(kind)));
        // An information box alone does not prove an import: the row without an account also ends
        // in one, telling what is needed first.
        const bool imported = kind == QLatin1String("information") && withAccount;
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION")), before + (imported ? 2 : 0));
        // No file dialog was shown for a file that was opened; none is left answered for later.
        QCOMPARE(f.dialogs.texts(QStringLiteral("openFile")).size(), imported || kind == QLatin1String("confirm") ? 1 : 0);
        // With nothing queued, openFile returns an empty path; an answer left over from
        // openHandedFile would come back here instead.
        f.dialogs.said.clear();
        QCOMPARE(f.dialogs.openFile(nullptr, QStringLiteral("t"), {}, {}), QString());
    }

    // A bank statement handed under any name goes to "Importer un relevé bancaire..." by its content;
    // QIF and CSV keep to their names, and a QIF under another name is no statement.
    void handedStatementByContent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("command");
        QTest::newRow("OFX as .dat") << "releve.dat" << QByteArray("OFXHEADER:100\nDATA:OFXSGML\n\n<OFX>\n")
                                     << cmd::ToolsImportStatement.text();
        // The single byte "x" says nothing about the format, so here the ending alone decides,
        // whatever its case.
        QTest::newRow("QFX") << "releve.QFX" << QByteArray("x") << cmd::ToolsImportStatement.text();
        QTest::newRow("camt as .xml")
            << "releve.xml"
            << QByteArray("<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">")
            << cmd::ToolsImportStatement.text();
        QTest::newRow("QIF by name") << "releve.qif" << QByteArray("!Type:Bank\n") << cmd::ToolsImportQif.text();
        // The same bytes as the row above, under a name that is not a QIF one: no command is
        // expected.
        QTest::newRow("QIF under another name") << "photo.png" << QByteArray("!Type:Bank\n") << QString();
    }
    void handedStatementByContent() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, command);
        QTemporaryDir files;
        const QString path = files.filePath(name);
        writeText(path, bytes);
        const std::optional<cmd::Action> found = handedFileCommand(path);
        // A file that belongs to no command yields an empty optional, compared here as an empty
        // string.
        QCOMPARE(found ? found->text() : QString(), command);
    }
};

CARTOVANEL_TEST(InstanceTest)
#include "InstanceTest.moc"
