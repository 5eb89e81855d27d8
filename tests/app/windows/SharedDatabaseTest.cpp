// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Config.h"
#include "app/windows/Startup.h"
#include "app/windows/TMainForm.h"
#include "data/windows/TSharedDatabase.h"
#include "support/TestMain.h"
#include "support/TestServer.h"
#include "support/windows/ScriptedDialogs.h"
#include "support/windows/WindowFixture.h"
#include "ui/windows/CommandIds.h"
#include "TextFiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <sys/stat.h>

using testsupport::named;

namespace {

void fill(TSharedDatabase& w, const ServerSettings& s, const QString& password) {
    named<QComboBox>(w, "Cb_Provider")->setCurrentIndex(1);
    named<QLineEdit>(w, "Ed_Host")->setText(s.host);
    named<QSpinBox>(w, "Ed_Port")->setValue(s.port);
    named<QLineEdit>(w, "Ed_Database")->setText(s.database);
    named<QLineEdit>(w, "Ed_User")->setText(s.user);
    named<QLineEdit>(w, "Ed_Password")->setText(password);
}

// The number of Cartovanel's folders on the server's database (-1 when it has no tables).
int serverFolders(const ServerSettings& s) {
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("shared_check"));
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setDatabaseName(s.database);
        db.setUserName(s.user);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM PROFILES")) && q.next()) {
                n = q.value(0).toInt();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shared_check"));
    return n;
}

const QString secret = QStringLiteral("Sésame-ouvre-toi-42");

} // namespace

// The shared database: "Base de données partagée..." writes db.ini (never a password), and the program
// starts on the server it names, offering to change the settings when it cannot reach it.
class SharedDatabaseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ::umask(077); }

    // Saved: the server's settings in db.ini, the password nowhere; a server without a host or a
    // database is refused with the file as it was; back to SQLite, the file's settings are kept.
    void windowSavesSettings() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("db.ini");
        ScriptedDialogs dialogs;
        ServerSettings s;
        s.host = QStringLiteral("nas.maison");
        s.port = 5433;
        s.database = QStringLiteral("comptes");
        s.user = QStringLiteral("marie");
        {
            TSharedDatabase w(DbIni(), ini, dialogs);
            fill(w, s, secret);
            named<QLineEdit>(w, "Ed_Database")->clear();
            QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
            QCOMPARE(dialogs.last("error"), QStringLiteral("Indiquez le serveur et la base de données."));
            QVERIFY(!QFile::exists(ini));
            QCOMPARE(w.result(), int(QDialog::Rejected));
            named<QLineEdit>(w, "Ed_Database")->setText(s.database);
            named<QComboBox>(w, "Cb_SslMode")->setCurrentText(QStringLiteral("verify-full"));
            QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(w.password(), secret);
        }
        const DbIni d = DbIni::load(ini);
        QVERIFY(d.isServer());
        QCOMPARE(d.Host, s.host);
        QCOMPARE(d.Port, 5433);
        QCOMPARE(d.Database, s.database);
        QCOMPARE(d.User, s.user);
        QCOMPARE(d.SslMode, QStringLiteral("verify-full"));
        QVERIFY(!readText(ini).contains(QStringLiteral("Sésame")));
        {
            TSharedDatabase w(d, ini, dialogs);
            QVERIFY(named<QLineEdit>(w, "Ed_Password")->text().isEmpty());
            named<QComboBox>(w, "Cb_Provider")->setCurrentIndex(0);
            QVERIFY(!named<QLineEdit>(w, "Ed_Host")->isEnabled());
            QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
        }
        const DbIni back = DbIni::load(ini);
        QCOMPARE(back.DataBaseProvider, QStringLiteral("OLEDB"));
        QCOMPARE(back.databaseFileName(), QStringLiteral("Access/BANK.db"));
    }

    // "Tester la connexion" on the test cluster, then on a database that is not there: the failure
    // names the host and the database, and says nothing of the password.
    void testConnection() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        TSharedDatabase w(DbIni(), dir.filePath("db.ini"), dialogs);
        fill(w, server.settings(), secret);
        QTest::mouseClick(named<QPushButton>(w, "Btn_Test"), Qt::LeftButton);
        QVERIFY2(dialogs.last("information").startsWith(QStringLiteral("Connexion réussie au serveur PostgreSQL")),
                 qPrintable(dialogs.last("information")));
        QVERIFY(dialogs.last("information").contains(QStringLiteral("est vide")));
        // Trying touched nothing there.
        QCOMPARE(serverFolders(server.settings()), -1);
        named<QLineEdit>(w, "Ed_Database")->setText(QStringLiteral("absente"));
        QTest::mouseClick(named<QPushButton>(w, "Btn_Test"), Qt::LeftButton);
        const ScriptedDialogs::Said& said = dialogs.said.last();
        QCOMPARE(said.kind, QStringLiteral("error"));
        QVERIFY2(said.text.contains(QStringLiteral("« %1 » (base « absente »)").arg(server.settings().host)),
                 qPrintable(said.text));
        QVERIFY(!said.text.contains(QStringLiteral("Sésame")) && !said.details.contains(QStringLiteral("Sésame")));
        QVERIFY(!QFile::exists(dir.filePath("db.ini")));
    }

    // A start on a server that cannot be reached: the question names host and database; the settings
    // changed there open the program on the server, with no database file made and nothing locked
    // beside one. Quitting instead ends the start without the error report.
    void startOnServer_data() {
        QTest::addColumn<bool>("mend");
        QTest::newRow("settings mended") << true;
        QTest::newRow("quit") << false;
    }
    void startOnServer() {
        QFETCH(bool, mend);
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        writeText(paths.compteIni(), "[Properties]\nSplash=0\n");
        DbIni d;
        d.DataBaseProvider = QStringLiteral("PostgreSQL");
        const ServerSettings& s = server.settings();
        d.Host = s.host;
        d.Port = s.port;
        d.User = s.user;
        d.Database = QStringLiteral("absente");
        QVERIFY(d.save(paths.dbIni()));
        ScriptedDialogs dialogs;
        dialogs.askAnswers << (mend ? 0 : 2);
        bool mended = false;
        QTimer poll;
        if (mend) {
            // The settings window is modal: it is filled in from the event loop it runs.
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
                auto* w = qobject_cast<TSharedDatabase*>(QApplication::activeModalWidget());
                if (!w || mended) {
                    return;
                }
                mended = true;
                named<QLineEdit>(w, "Ed_Database")->setText(s.database);
                QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
            });
            poll.start();
        }
        bool shown = false;
        StartupOptions o;
        o.onMainShown = [&shown](TMainForm& form) {
            shown = true;
            form.close();
        };
        int rc = -1;
        try {
            rc = runProgram(*qApp, paths, dialogs, o);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.text() + " / " + e.detail()));
        }
        QVERIFY2(dialogs.last("ask").contains(QStringLiteral("« %1 » (base « absente »)").arg(s.host)),
                 qPrintable(dialogs.last("ask")));
        QVERIFY(dialogs.last("ask").contains(QStringLiteral("modifier les réglages")));
        QVERIFY(!QFile::exists(paths.root + "Data/Access/BANK.db"));
        QVERIFY(!QFile::exists(paths.root + "Data/Access/BANK.db.lock"));
        if (mend) {
            QVERIFY(mended);
            QCOMPARE(rc, 0);
            QVERIFY(shown);
            QCOMPARE(DbIni::load(paths.dbIni()).Database, s.database);
            QCOMPARE(serverFolders(s), 0);
            QVERIFY(readText(paths.traceFile()).contains(QStringLiteral(" : 15\n")));
        } else {
            QCOMPARE(rc, 1);
            QVERIFY(!shown);
            QVERIFY(dialogs.texts("confirm").isEmpty());
        }
    }

    // Saved from the running program and opened at once: the folder is closed, the folders are the
    // server's; back to the file the same way, the file's folders return. A server that cannot be
    // reached leaves the file open.
    void reopenNow() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        WindowFixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Famille"), false);
        TMainForm form(*f.ctx);
        form.OpenFolder(folder, QStringLiteral("Famille"));
        QVERIFY(f.session().hasFolder());
        const auto choose = [&](const ServerSettings* s, int answer) {
            f.dialogs.askAnswers.enqueue(answer);
            whenModal([s](QWidget* w) {
                if (s) {
                    fill(*qobject_cast<TSharedDatabase*>(w), *s, QString());
                } else {
                    named<QComboBox>(w, "Cb_Provider")->setCurrentIndex(0);
                }
                QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
            });
            form.action(cmd::ToolsSharedDatabase)->trigger();
        };
        ServerSettings absent = server.settings();
        absent.database = QStringLiteral("absente");
        choose(&absent, 1);
        QVERIFY2(f.dialogs.last("error").contains(QStringLiteral("base « absente »")), qPrintable(f.dialogs.last("error")));
        QCOMPARE(f.db().dialect(), SqlDialect::SQLite);
        QCOMPARE(f.dm1().profiles().size(), size_t(1));

        choose(&server.settings(), 1);
        QCOMPARE(f.db().dialect(), SqlDialect::PostgreSQL);
        QVERIFY(!f.session().hasFolder());
        QVERIFY(f.dm1().profiles().empty());
        QVERIFY(DbIni::load(f.core->paths.dbIni()).isServer());

        choose(nullptr, 1);
        QCOMPARE(f.db().dialect(), SqlDialect::SQLite);
        QCOMPARE(f.dm1().profiles().size(), size_t(1));
        QVERIFY(!DbIni::load(f.core->paths.dbIni()).isServer());
    }

    // A server that wants a password libpq's file does not hold: the program asks for it (again after
    // a wrong one, naming user, server and database), opens with it, and the password is found neither
    // in db.ini nor in start.log nor in anything said.
    void passwordAskedAtStart() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        // The test cluster trusts its socket; one role of its own is made to give a password.
        const QString hba = qEnvironmentVariable("PGHOST") + QStringLiteral("/data/pg_hba.conf");
        QFile hbaFile(hba);
        if (!hbaFile.open(QIODevice::ReadWrite)) {
            QSKIP("le fichier pg_hba.conf du serveur de test ne peut être modifié");
        }
        const QString role = QStringLiteral("cv_pw_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        const QByteArray rules = hbaFile.readAll();
        hbaFile.seek(0);
        hbaFile.write("local all " + role.toUtf8() + " scram-sha-256\n" + rules);
        hbaFile.close();
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pw_admin"));
            admin.setHostName(server.settings().host);
            admin.setPort(server.settings().port);
            admin.setDatabaseName(server.settings().database);
            admin.setUserName(server.settings().user);
            QVERIFY(admin.open());
            QSqlQuery q(admin);
            QVERIFY(q.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, secret)));
            QVERIFY(q.exec(QStringLiteral("GRANT ALL ON SCHEMA public TO %1").arg(role)));
            QVERIFY(q.exec(QStringLiteral("SELECT pg_reload_conf()")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pw_admin"));
        QTest::qWait(300); // the server reads its rules again

        QTemporaryDir dir;
        const AppPaths paths = AppPaths::at(dir.path());
        writeText(paths.compteIni(), "[Properties]\nSplash=0\n");
        DbIni d;
        d.DataBaseProvider = QStringLiteral("PostgreSQL");
        d.Host = server.settings().host;
        d.Port = server.settings().port;
        d.User = role;
        d.Database = server.settings().database;
        QVERIFY(d.save(paths.dbIni()));
        // No password file to find it in.
        qputenv("PGPASSFILE", QFile::encodeName(dir.filePath("aucun")));
        ScriptedDialogs dialogs;
        dialogs.secretAnswers << QStringLiteral("faux-mot-de-passe") << secret;
        bool shown = false;
        StartupOptions o;
        o.onMainShown = [&shown](TMainForm& form) {
            shown = true;
            form.close();
        };
        const int rc = runProgram(*qApp, paths, dialogs, o);
        qunsetenv("PGPASSFILE");
        QCOMPARE(rc, 0);
        QVERIFY(shown);
        const QStringList asked = dialogs.texts("askSecret");
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked[0].contains(QStringLiteral("%1 sur le serveur %2 (base %3)").arg(role, d.Host, d.Database)),
                 qPrintable(asked[0]));
        QVERIFY(asked[1].startsWith(QStringLiteral("Le mot de passe n'a pas été accepté.")));
        QCOMPARE(serverFolders(server.settings()), 0);
        QString said;
        for (const ScriptedDialogs::Said& s : dialogs.said) {
            said += s.text + s.details;
        }
        for (const QString& text : {readText(paths.dbIni()), readText(paths.traceFile()), said}) {
            QVERIFY(!text.contains(QStringLiteral("Sésame")));
            QVERIFY(!text.contains(QStringLiteral("faux-mot-de-passe")));
        }
    }
};

CARTOVANEL_TEST(SharedDatabaseTest)
#include "SharedDatabaseTest.moc"
