// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Config.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// What one run of the tool left behind. The status is its exit code, or -1 after a crash, which
// matches none of the codes expected here.
struct Ran {
    int status;
    QString out, err;
};

// A file that cannot be opened reads as an empty string, so a log that was not written counts as
// holding no secret.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// compte-cli on the shared database: the settings chosen with "database", every command then on the
// server, the server's password read from a file and found nowhere afterwards.
class CliServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Ends with a slash, so callers append relative names directly.
    QString root() const { return dir->path() + QLatin1Char('/'); }

    // Each call is a new process. Nothing is carried from one run to the next except what the tool
    // leaves under root() or on the server, which is how later commands show that the settings
    // were really stored.
    Ran run(const QStringList& args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CARTOVANEL_HOME"), root());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(COMPTE_CLI), args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row. Replacing the
    // pointer deletes the former directory, so no row sees the db.ini of another.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    // Without a server: the settings are written and shown, and bad ones refused before anything is
    // written.
    void settingsWrittenAndShown_data() {
        // Each row gives the arguments, the expected exit code and a piece of the message. Only
        // the first row is accepted; the others are wrong command lines and exit with 2, each
        // message naming the option or the values at issue.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("server") << QStringList{"database", "--provider", "postgresql", "--host", "nas.maison",
                                               "--database", "comptes", "--user", "marie", "--port", "5433"}
                                << 0 << QStringLiteral("Serveur : nas.maison");
        QTest::newRow("no database") << QStringList{"database", "--provider", "postgresql", "--host", "nas"} << 2
                                     << QStringLiteral("--database");
        QTest::newRow("bad ssl mode") << QStringList{"database", "--provider", "postgresql", "--host", "nas",
                                                     "--database", "c", "--sslmode", "paranoid"}
                                      << 2 << QStringLiteral("verify-full");
        // A port is a 16-bit number, so 70000 lies above the highest one, 65535.
        QTest::newRow("bad port") << QStringList{"database", "--port", "70000"} << 2 << QStringLiteral("Port");
        QTest::newRow("bad provider") << QStringList{"database", "--provider", "access"} << 2
                                      << QStringLiteral("sqlite ou postgresql");
        QTest::newRow("nothing asked") << QStringList{"database"} << 2 << QStringLiteral("--show");
    }
    void settingsWrittenAndShown() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, said);
        const Ran r = run(args);
        QCOMPARE(r.status, status);
        // Both streams are joined, so a row need not say on which of them its message appears.
        QVERIFY2((r.out + r.err).contains(said), qPrintable(r.out + r.err));
        // The file is read back with the program's own loader. After a refused command it must
        // still give the local database, whether or not a db.ini exists.
        const DbIni d = DbIni::load(root() + "db.ini");
        if (status == 0) {
            QVERIFY(d.isServer());
            QCOMPARE(d.Host, QStringLiteral("nas.maison"));
            QCOMPARE(d.Port, 5433);
            QCOMPARE(d.Database, QStringLiteral("comptes"));
            QCOMPARE(d.User, QStringLiteral("marie"));
            // No --sslmode was given in the accepted row, so this is the default.
            QCOMPARE(d.SslMode, QStringLiteral("prefer"));
            const Ran shown = run({"database", "--show"});
            QCOMPARE(shown.status, 0);
            QVERIFY2(shown.out.contains(QStringLiteral("Base de données : comptes")), qPrintable(shown.out));
            // Back to the file: the file's own settings are as they were.
            QCOMPARE(run({"database", "--provider", "sqlite"}).status, 0);
            // Loaded afresh, as d still holds the settings from before the switch.
            const DbIni back = DbIni::load(root() + "db.ini");
            QVERIFY(!back.isServer());
            // The command line says "sqlite", but the settings name the local file's provider
            // "OLEDB".
            QCOMPARE(back.DataBaseProvider, QStringLiteral("OLEDB"));
            QCOMPARE(back.databasePath(root()), root() + "Data/Access/BANK.db");
        } else {
            QVERIFY(!d.isServer());
        }
    }

    // Every command works on the server named; the password file's secret never reaches db.ini,
    // start.log, the output or the error of a failed connection, which names the host and the database.
    void commandsOnServer() {
        TestServer server;
        if (!server.available()) {
            // Without a PostgreSQL server at hand the test is reported as skipped, not failed.
            QSKIP(TestServer::skipReason);
        }
        const ServerSettings& s = server.settings();
        // The accented letter makes the searches below depend on the text being decoded as UTF-8,
        // as readAll and run both do.
        const QString secret = QStringLiteral("Sésame-ouvre-toi-42");
        const QString pwFile = root() + "pw.txt";
        {
            // The inner block closes the file, and so flushes it, before the tool is started to
            // read it.
            QFile f(pwFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write((secret + "\n").toUtf8());
        }
        // The connection is given once here. The commands that follow name no host or database and
        // must find them in db.ini.
        Ran r = run({"database", "--provider", "postgresql", "--host", s.host, "--port", QString::number(s.port),
                     "--database", s.database, "--user", s.user});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = run({"folder-create", "Maison", "--server-password-file", pwFile});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = run({"folders"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // The fields are the name, the number of accounts and whether the folder has a password,
        // parted by tabs.
        QCOMPARE(r.out, QStringLiteral("Maison\t0\tnon\n"));
        // No file was made: the folders are on the server.
        QVERIFY(!QFile::exists(root() + "Data/Access/BANK.db"));

        // Only the database name changes; host, port and user stay as stored. Choosing a database
        // the server lacks succeeds with 0, and the failure comes at the next command that needs
        // the connection, with status 1.
        QVERIFY(run({"database", "--database", "absente"}).status == 0);
        r = run({"folders", "--server-password-file", pwFile});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Impossible de joindre le serveur PostgreSQL « %1 » (base « absente »)")
                                    .arg(s.host)),
                 qPrintable(r.err));
        // By now r is the failed run, whose long error message is the likeliest place for
        // connection details to show. The two files hold what all the runs above left on disk.
        for (const QString& text : {r.out, r.err, readAll(root() + "db.ini"), readAll(root() + "start.log")}) {
            QVERIFY(!text.contains(secret));
            // The first word alone is searched too, which catches a secret that was cut short or
            // split.
            QVERIFY(!text.contains(QStringLiteral("Sésame")));
        }
    }
};

CARTOVANEL_TEST(CliServerTest)
#include "CliServerTest.moc"
