// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/Startup.h"
#include "app/Config.h"
#include "app/windows/TMainForm.h"
#include "app/windows/TMdacMsg.h"
#include "data/Database.h"
#include "support/windows/ScriptedDialogs.h"
#include "support/TestMain.h"
#include "TextFiles.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The step texts of start.log, checking the form of every line on the way.
QStringList steps(const QString& root) {
    // One trace line is a date, a time and the step text, so "01/01/2024-10:00:00 : 9" yields "9"
    // through the only capture group.
    static const QRegularExpression line(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4}-\\d\\d:\\d\\d:\\d\\d : (.+)$"));
    QStringList out;
    // Skipping empty parts drops the piece after the last newline. A missing start.log reads as
    // empty text and so gives an empty list, which matches neither expected run.
    for (const QString& l : readText(root + "start.log").split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch()) {
            // A malformed line replaces the whole result, so the caller's comparison fails and
            // prints the offending line.
            return {QStringLiteral("bad line: ") + l};
        }
        out << m.captured(1);
    }
    return out;
}

// The exact step texts, in order, of a start that opens the main window and closes it normally.
// Tests compare the whole list, so a step added, dropped or moved in the program has to be changed
// here too.
const QStringList normalRun = {"BEGIN_01_06_2006",
                               "1",
                               "2",
                               "3",
                               "4",
                               "5",
                               "6",
                               "8",
                               "9",
                               "91",
                               "92",
                               "93",
                               "94",
                               "96",
                               "10",
                               "11",
                               "12",
                               "13",
                               "14",
                               "15",
                               "END"};
// Same as normalRun up to "93"; then "95" stands in place of "94", and after "96" the run goes
// straight to "END" without the steps "10" to "15".
const QStringList failedRun = {
    "BEGIN_01_06_2006", "1", "2", "3", "4", "5", "6", "8", "9", "91", "92", "93", "95", "96", "END"};

// Records the windows shown during a run by their objectName.
class ShowSpy : public QObject {
public:
    // A filter on the application object sees the events of windows that runProgram creates
    // itself, which a test could not reach beforehand. The application must therefore exist before
    // the spy does.
    ShowSpy() { qApp->installEventFilter(this); }
    ~ShowSpy() override { qApp->removeEventFilter(this); }
    QStringList shown;
    // Optional hook, called while the Show event is being delivered, before the window has handled
    // it.
    std::function<void(QWidget*)> onShow;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Child widgets receive Show events as well, so isWindow keeps only top-level ones; the
        // isWidgetType test is what makes the casts valid.
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
            shown << o->objectName();
            if (onShow) {
                onShow(static_cast<QWidget*>(o));
            }
        }
        // Returning false lets the event go on to its receiver, so spying does not change the run.
        return false;
    }
};

// A confirmation that is a real modal box, for signals arriving while it is open.
class ModalConfirmDialogs : public ScriptedDialogs {
public:
    bool confirm(QWidget* parent, const QString& text) override {
        // Called for its record of the text; its scripted answer is ignored, because the real box
        // below gives the result.
        ScriptedDialogs::confirm(parent, text);
        QDialog box;
        box.setObjectName(QStringLiteral("ConfirmBox"));
        // A zero timer fires only once an event loop runs, here the one inside exec, so the signal
        // arrives when the box is already open.
        QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
        return box.exec() == QDialog::Accepted;
    }
};

// Options for a run that ends by itself: the main window is closed as soon as it is shown, after
// the optional callback has looked at it. Without the close, runProgram would stay in its event
// loop. The callback is copied into the lambda, so the returned options do not depend on the
// argument's lifetime.
StartupOptions closeAtOnce(std::function<void(TMainForm&)> before = {}) {
    StartupOptions o;
    o.onMainShown = [before](TMainForm& form) {
        // Calling an empty std::function throws, hence the test for the default argument.
        if (before) {
            before(form);
        }
        form.close();
    };
    return o;
}

} // namespace

// The start is run inside the test process by calling runProgram on a temporary data root with
// scripted dialogs. It is then judged by its return value (0 after a normal run, 1 after a failed
// connection, 3 when the data root is already held), by the steps in start.log and by the files
// left behind.
class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // Some tests send signals to their own process; without the handlers, the default action
        // would end the whole test run.
        installSignalHandlers();
        // The files the tests write into a data root are private, as the program's own are: a start
        // that finds files open to others says so in start.log, which the traces below do not expect.
        ::umask(077);
    }

    // A first start: the whole trace, the files it leaves, compte.ini written by the main window with
    // the data-access check switched off.
    void normalRunTrace_data() {
        QTest::addColumn<bool>("splash");
        QTest::newRow("splash shown") << true;
        QTest::newRow("splash off") << false;
    }
    void normalRunTrace() {
        QFETCH(bool, splash);
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        if (!splash) {
            // The other row writes no compte.ini, so it also shows that the splash is on by
            // default.
            writeText(paths.compteIni(), "[Properties]\nSplash=0\n");
        }
        // Both files are planted to be dealt with: dsn.ini must be gone after the run, and the old
        // trace must be replaced, or steps() would return it as a bad line.
        writeText(paths.dsnIni(), "[ODBC]\n");
        writeText(paths.traceFile(), "old trace\n");
        ScriptedDialogs dialogs;
        ShowSpy spy;
        QString iniAtShow;
        // compte.ini is read while the main window is shown and not yet closed, which tells what
        // is written at that moment from what is saved on closing.
        const int rc = runProgram(*qApp, paths, dialogs,
                                  closeAtOnce([&](TMainForm&) { iniAtShow = readText(paths.compteIni()); }));
        QCOMPARE(rc, 0);
        QCOMPARE(steps(paths.root), normalRun);
        QCOMPARE(spy.shown.contains("Splash"), splash);
        QVERIFY(spy.shown.contains("MainForm"));
        QVERIFY(dialogs.texts("error").isEmpty());
        QVERIFY(!QFile::exists(paths.dsnIni()));
        QVERIFY(QFile::exists(paths.dbIni()));
        QVERIFY(QFile::exists(paths.root + "Data/Access/BANK.db"));
        QVERIFY(QFile::exists(paths.helpFile()));
        QVERIFY(QFile::exists(paths.mdacHtml()));
        // The pages copied from the program are private like everything else of the data root.
        for (const QString& copied : {paths.mdacHtml(), paths.helpFile()}) {
            // For a file of the current user, Qt reports the owner's rights a second time as User
            // bits. Mode 0600 reads as 0x6600; with the User bits masked off, 0x6000 remains,
            // which is exactly ReadOwner and WriteOwner. Any right for group or others would make
            // the comparison fail.
            QCOMPARE(QFile::permissions(copied) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        }
        for (const char* d : {"Export", "Backup", "Data/Images", "Reports", "Stat", "Query", "Html/Temp"}) {
            QVERIFY2(QFileInfo(paths.root + d).isDir(), d);
        }
        QVERIFY(iniAtShow.contains(QRegularExpression("TestMdac\\s*=\\s*0")));
        const CompteIni after = CompteIni::load(paths.compteIni());
        QCOMPARE(after.TestMdac, false);
        QCOMPARE(after.Splash, splash);
        // No size was set beforehand, so positive values show that the window's own size was
        // saved.
        QVERIFY(after.Width > 0 && after.Height > 0);
    }

    // A data root the user made open to others is closed at start, and start.log says so.
    void openRootIsClosedAndTold() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        writeText(paths.compteIni(), "[Properties]\nSplash=0\n");
        // Qt's permission digits are owner, user, group and others: 0x7755 is mode 0755, and
        // 0x6644 below is 0644. They are set explicitly because the umask of initTestCase would
        // have kept both private.
        QVERIFY(QFile::setPermissions(paths.root, QFileDevice::Permissions(0x7755)));
        QVERIFY(QFile::setPermissions(paths.compteIni(), QFileDevice::Permissions(0x6644)));
        ScriptedDialogs dialogs;
        QCOMPARE(runProgram(*qApp, paths, dialogs, closeAtOnce()), 0);
        // 0x0077 covers the group and others digits, all of which must have been cleared.
        QCOMPARE(QFileInfo(paths.root).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(paths.compteIni()).permissions() & 0x0077, QFileDevice::Permissions());
        const QStringList s = steps(paths.root);
        // The trace is the normal one with a single line inserted: the first five steps, the
        // notice at index 5, then the rest of normalRun from its own index 5. The notice counts 2
        // elements, the data root and compte.ini, both opened up above.
        QCOMPARE(s.mid(0, 5), normalRun.mid(0, 5));
        QVERIFY2(s.value(5).startsWith(QStringLiteral("Dossier des données ")) &&
                     s.value(5).contains(QStringLiteral("2 élément(s) réservé(s) à leur propriétaire")),
                 qPrintable(s.join('|')));
        QCOMPARE(s.mid(6), normalRun.mid(5));
    }

    void failedConnection_data() {
        QTest::addColumn<QByteArray>("dbIni");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("odbc") << QByteArray("[DataBase]\nProvider=ODBC\n") << QStringLiteral("ODBC");
        // The markup in the provider name also serves the report check: it must not reach the HTML
        // as a tag.
        QTest::newRow("unknown provider")
            << QByteArray("[DataBase]\nProvider=<script>alert(1)</script> & co\n")
            << QStringLiteral("inconnu");
        QTest::newRow("file that is no database")
            << QByteArray("[DataBase]\nProvider=OLEDB\n[OLEDB]\nFileName=notadb.db\n")
            << QStringLiteral("Impossible");
    }
    // The connection fails: no main window, the error then the offer to write the report, which is
    // written escaped and opened with the desktop.
    void failedConnection() {
        QFETCH(QByteArray, dbIni);
        QFETCH(QString, errorPart);
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        writeText(paths.dbIni(), dbIni);
        QDir().mkpath(paths.root + "Data");
        // 4096 bytes of "x" do not form a database file. It is written for each row, though only
        // the last one names it in db.ini; the folder has to be made first, as writeText creates
        // none.
        writeText(paths.root + "Data/notadb.db", QByteArray(4096, 'x'));
        ScriptedDialogs dialogs;
        // Accepts the offer to write the report; the answer must be queued before the run asks.
        dialogs.confirmAnswers << true;
        ShowSpy spy;
        // No closing hook is passed, as no main window is expected to open.
        QCOMPARE(runProgram(*qApp, paths, dialogs), 1);
        QCOMPARE(steps(paths.root), failedRun);
        QVERIFY(!spy.shown.contains("MainForm"));
        QCOMPARE(dialogs.texts("error").size(), 1);
        QVERIFY2(dialogs.last("error").contains(errorPart), qPrintable(dialogs.last("error")));
        QVERIFY(dialogs.last("confirm").startsWith(QStringLiteral("EXÉCUTION IMPOSSIBLE !!")));
        QVERIFY(dialogs.last("confirm").contains(QStringLiteral(
            "Ce logiciel a rencontré un problème lors de la connexion à la base de données.")));
        QCOMPARE(dialogs.openedUrls, QList<QUrl>{QUrl::fromLocalFile(paths.errorHtml())});
        const QString html = readText(paths.errorHtml());
        QVERIFY(html.contains(QStringLiteral("Envoyer au support technique")));
        QVERIFY(html.contains(QStringLiteral("Ne supprimez pas le texte ci-dessous")));
        // Finding step "95" in the page shows that the trace of this very run is part of the
        // report.
        QVERIFY(html.contains(QStringLiteral(" : 95")));
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(!QFile::exists(paths.root + "Data/Access/BANK.db"));
    }

    // The database held by another program (through another data root): a failed connection, traced
    // to its end, and nothing written.
    void databaseLockedElsewhere() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        // The lock file needs its folder to exist; on a fresh data root it does not yet.
        QDir().mkpath(paths.root + "Data/Access");
        QLockFile held(paths.root + "Data/Access/BANK.db.lock");
        QVERIFY(held.tryLock(0));
        ScriptedDialogs dialogs;
        dialogs.confirmAnswers << false;
        QCOMPARE(runProgram(*qApp, paths, dialogs), 1);
        QCOMPARE(steps(paths.root), failedRun);
        QVERIFY2(dialogs.last("error").contains(QStringLiteral("déjà utilisée")), qPrintable(dialogs.last("error")));
        QVERIFY(dialogs.last("confirm").startsWith(QStringLiteral("EXÉCUTION IMPOSSIBLE !!")));
        // The refusal has to come before the database file is created, otherwise an empty one
        // would be left behind.
        QVERIFY(!QFile::exists(paths.root + "Data/Access/BANK.db"));
    }

    // Same failure as the "odbc" case with the offer declined: the return value and the trace stay
    // the same, but no report is written and nothing is opened.
    void failedConnectionWithoutReport() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        writeText(paths.dbIni(), "[DataBase]\nProvider=ODBC\n");
        ScriptedDialogs dialogs;
        dialogs.confirmAnswers << false;
        QCOMPARE(runProgram(*qApp, paths, dialogs), 1);
        QCOMPARE(steps(paths.root), failedRun);
        QVERIFY(!QFile::exists(paths.errorHtml()));
        QVERIFY(dialogs.openedUrls.isEmpty());
    }

    void errorReportEscapes() {
        // Markup is put in both arguments, the message and the trace, since each ends up in the
        // page and has to be escaped there.
        const QString html = errorReportHtml(QStringLiteral("<script>alert('x')</script> & \"co\""),
                                             QStringLiteral("01/01/2024-10:00:00 : <b>9</b>\n"));
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        // Angle brackets, the ampersand and double quotes are replaced; single quotes stay as they
        // are.
        QVERIFY(
            html.contains(QStringLiteral("&lt;script&gt;alert('x')&lt;/script&gt; &amp; &quot;co&quot;")));
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;9&lt;/b&gt;")));
        QVERIFY(html.contains(
            QStringLiteral("Message d'erreur lors de l'exécution du logiciel Cartovanel1.59.001")));
        QVERIFY(html.contains(QStringLiteral("Décrivez votre configuration :\n\n\n\n") + QString(60, '-')));
    }

    // The page offers what the user can do: copy the report, save it as a file, find the start log;
    // an address to write to only when compte.ini sets one, and only a plain one.
    void errorReportOffers_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("link");
        QTest::newRow("no address set") << QString() << QString();
        QTest::newRow("address set") << "aide@exemple.fr"
                                     << "href=\"mailto:aide@exemple.fr?subject=Message%20d%27erreur";
        // A refused address is not trimmed to its valid beginning: the page then holds no mailto
        // link at all, as if none had been set.
        QTest::newRow("an address that would add recipients") << "aide@exemple.fr?bcc=autre@exemple.fr"
                                                               << QString();
        QTest::newRow("an address that would leave the link") << "a@b.fr\"><script>x</script>" << QString();
    }
    void errorReportOffers() {
        QFETCH(QString, address);
        QFETCH(QString, link);
        const QString html = errorReportHtml(QStringLiteral("La base est endommagée"),
                                             QStringLiteral("01/01/2024-10:00:00 : 95\n"),
                                             {QStringLiteral("/home/u/.local/share/Cartovanel/start.log"), address});
        QVERIFY(html.contains(QStringLiteral("<h2>Envoyer au support technique</h2>")));
        QVERIFY(html.contains(QStringLiteral(">Copier le rapport</button>")));
        QVERIFY(html.contains(QStringLiteral("download=\"rapport-erreur.txt\" href=\"data:text/plain;charset=utf-8,"
                                             "Message%20d%27erreur")));
        // The download link carries the report percent-encoded as UTF-8, so a space becomes %20
        // and "é" becomes %C3%A9.
        QVERIFY(html.contains(QStringLiteral("La%20base%20est%20endommag%C3%A9e")));
        QVERIFY(html.contains(QStringLiteral("/home/u/.local/share/Cartovanel/start.log")));
        QVERIFY(!html.contains(QStringLiteral("cartovanel.fr")));
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        if (link.isEmpty()) {
            QVERIFY(!html.contains(QStringLiteral("mailto:")));
        } else {
            QVERIFY2(html.contains(link), qPrintable(html));
            QCOMPARE(html.count(QStringLiteral("mailto:")), 1);
        }
    }

    // The address comes from compte.ini's [Support] Adresse.
    void errorReportTakesTheSupportAddressOfCompteIni() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        // An ODBC provider makes the connection fail, which is what leads to the report being
        // offered.
        writeText(paths.dbIni(), "[DataBase]\nProvider=ODBC\n");
        writeText(paths.compteIni(), "[Support]\nAdresse=aide@exemple.fr\n");
        ScriptedDialogs dialogs;
        dialogs.confirmAnswers << true;
        QCOMPARE(runProgram(*qApp, paths, dialogs), 1);
        const QString html = readText(paths.errorHtml());
        QVERIFY(html.contains(QStringLiteral("href=\"mailto:aide@exemple.fr?subject=")));
        QVERIFY(html.contains(QDir::toNativeSeparators(paths.traceFile())));
    }

    // A second start on the same data root says so and writes nothing.
    void secondInstanceRefused() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        writeText(paths.traceFile(), "first instance trace\n");
        // The lock is taken by this same process, which is enough: QLockFile relies on the lock
        // file's existence, so a second object on the same path is refused as well.
        QLockFile held(paths.lockFile());
        QVERIFY(held.tryLock(0));
        ScriptedDialogs dialogs;
        QCOMPARE(runProgram(*qApp, paths, dialogs, closeAtOnce()), 3);
        QVERIFY(dialogs.last("information").contains(QStringLiteral("déjà ouvert")));
        // normalRunTrace shows that a start replaces the old trace; finding it untouched here
        // proves that the lock is checked before the trace is begun.
        QCOMPARE(readText(paths.traceFile()), QStringLiteral("first instance trace\n"));
        QVERIFY(!QFile::exists(paths.compteIni()));
        QVERIFY(!QFile::exists(paths.dbIni()));
    }

    // The lock of an instance that was killed does not keep the program from starting.
    void staleLockIgnored() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        // The id must be read while QProcess still has it, because it is reset once the process
        // has finished. After that the number belongs to a process that is gone.
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        {
            // A real QLockFile writes the model, so the format and the host name are genuine; only
            // the first line, the process id, is replaced. The host name matters because QLockFile
            // judges an owner by its process id only on the same machine.
            QLockFile model(dir.filePath("model.lock"));
            QVERIFY(model.tryLock(0));
            QStringList lines = readText(dir.filePath("model.lock")).split('\n');
            lines[0] = QString::number(deadPid);
            // Unlocking deletes the model file, whose lines have already been read.
            model.unlock();
            writeText(paths.lockFile(), lines.join('\n').toUtf8());
        }
        ScriptedDialogs dialogs;
        QCOMPARE(runProgram(*qApp, paths, dialogs, closeAtOnce()), 0);
        QCOMPARE(steps(paths.root).last(), QStringLiteral("END"));
    }

    // SIGTERM closes the main window the normal way: settings saved, "15" and "END" traced.
    void terminationSignalClosesMainWindow_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void terminationSignalClosesMainWindow() {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        ScriptedDialogs dialogs;
        StartupOptions o;
        // The form is deliberately not closed here: only the handling of the signal can end the
        // run.
        o.onMainShown = [signal](TMainForm&) { ::kill(::getpid(), signal); };
        QCOMPARE(runProgram(*qApp, paths, dialogs, o), 0);
        // The full normal trace is expected, so a signal may not cut the closing steps short.
        QCOMPARE(steps(paths.root), normalRun);
        QVERIFY(CompteIni::load(paths.compteIni()).Width > 0);
    }

    // Arriving while a start-up box is open, the signal ends the program as if the box were answered No.
    void terminationWhileFailureBoxOpen() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        writeText(paths.dbIni(), "[DataBase]\nProvider=ODBC\n");
        ModalConfirmDialogs dialogs;
        // After the signal the failure path still runs to its end: return value 1, the whole trace
        // up to "END", and no report, because the closed box counts as a refusal.
        QCOMPARE(runProgram(*qApp, paths, dialogs), 1);
        QCOMPARE(steps(paths.root), failedRun);
        QVERIFY(!QFile::exists(paths.errorHtml()));
    }

    // The signal is sent from within the splash's Show event. The run must then stop early yet in
    // order: it returns 0 and traces "END", but never gets to "91" or the main window, and no
    // dialog appears. The splash shows because no compte.ini turns it off.
    void terminationWhileSplashShown() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        ScriptedDialogs dialogs;
        ShowSpy spy;
        spy.onShow = [](QWidget* w) {
            if (w->objectName() == QLatin1String("Splash")) {
                ::kill(::getpid(), SIGTERM);
            }
        };
        // closeAtOnce is a precaution: if the main window did open, the run would still end and
        // the checks below would fail instead of the test hanging.
        QCOMPARE(runProgram(*qApp, paths, dialogs, closeAtOnce()), 0);
        const QStringList s = steps(paths.root);
        QCOMPARE(s.last(), QStringLiteral("END"));
        QVERIFY(!s.contains("91") && !s.contains("13") && !s.contains("15"));
        QVERIFY(!spy.shown.contains("MainForm"));
        QVERIFY(dialogs.said.isEmpty());
    }

    void dataAccessCheck_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("ok");
        QTest::newRow("debian 12") << "3.40.1" << true;
        // The limit lies between this row and the next: 3.35.0 is accepted, 3.34.1 is not.
        QTest::newRow("lowest") << "3.35.0" << true;
        QTest::newRow("too old") << "3.34.1" << false;
        // The major number is compared first: 4.0.0 passes although its minor number 0 is below
        // 35.
        QTest::newRow("next major") << "4.0.0" << true;
        // Text that holds no version number is refused, not taken as new enough.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("garbage") << "abc" << false;
    }
    void dataAccessCheck() {
        QFETCH(QString, version);
        QFETCH(bool, ok);
        // The leading "::" is needed because this test method has the same name as the function
        // under test and would hide it.
        QCOMPARE(::dataAccessCheck(version), ok);
    }

    // A failure escaping an event handler is told in an error box and does not end the program.
    void escapedFailureIsShown_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("handled") << 0 << QString();
        QTest::newRow("database error") << 1 << QStringLiteral("disque plein");
        QTest::newRow("other exception") << 2 << QStringLiteral("mémoire");
    }
    void escapedFailureIsShown() {
        QFETCH(int, kind);
        QFETCH(QString, said);
        ScriptedDialogs dialogs;
        // The callable stands for an event handler: its own result is passed through when it
        // returns, and an exception turns into false plus an error box.
        const bool handled = deliverCatching(
            [kind] {
                if (kind == 1) {
                    throw DbError(QStringLiteral("disque plein"));
                }
                if (kind == 2) {
                    throw std::runtime_error("mémoire");
                }
                return true;
            },
            &dialogs);
        QCOMPARE(handled, kind == 0);
        // Comparing the whole list also checks the number of boxes: none when the handler
        // succeeds, exactly one with the exception's text otherwise.
        QCOMPARE(dialogs.texts("error"), said.isEmpty() ? QStringList() : QStringList{said});
    }

    void mdacWindow() {
        QTemporaryDir dir;
        writeText(dir.filePath("mdac.htm"), "<html><body><p>Composants manquants</p></body></html>");
        TMdacMsg msg(dir.filePath("mdac.htm"));
        QCOMPARE(msg.windowTitle(), QStringLiteral("Information"));
        // The button is looked up by its object name, so renaming it in the window breaks this
        // test.
        auto* close = msg.findChild<QPushButton*>("Btn_Close");
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral(" &Fermer"));
        // The click is queued before exec, because exec blocks; the timer fires once the dialog's
        // own loop is running.
        QTimer::singleShot(0, close, &QPushButton::click);
        QCOMPARE(msg.exec(), int(QDialog::Accepted));
    }
};

CARTOVANEL_TEST(StartupTest)
#include "StartupTest.moc"
