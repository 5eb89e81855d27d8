// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/ServerPeer.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>

namespace {

constexpr int kRecords = 40000;

// A QIF statement of that many records, each of a cent or a few euros.
void writeQif(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray out = "!Type:Bank\n";
    for (int i = 0; i < kRecords; ++i) {
        const QDate d = QDate(2025, 1, 1).addDays(i % 700);
        out += "D" + d.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + "\n";
        out += "T" + QByteArray::number(i % 2 ? -(i % 500) / 100.0 - 1 : (i % 97) + 0.01, 'f', 2) + "\n";
        out += "PLigne " + QByteArray::number(i) + "\n^\n";
    }
    f.write(out);
}

// The account's operations counted and summed by the server, and its stored balances.
struct Figures {
    qint64 count = 0;
    double sum = 0, checkedSum = 0, estimated = 0, real = 0;
};
Figures figuresOf(const Database& db, qint64 account) {
    Figures f;
    QSqlQuery q = db.exec(QStringLiteral("SELECT (SELECT count(*) FROM BANKOPERATION WHERE Id_Bank=a.Id), "
                                         "(SELECT COALESCE(SUM(Amount), 0) FROM BANKOPERATION WHERE Id_Bank=a.Id), "
                                         "(SELECT COALESCE(SUM(Amount), 0) FROM BANKOPERATION WHERE Id_Bank=a.Id "
                                         "AND Checked), a.EstimatedBalance, a.RealBalance FROM BANKACCOUNT a "
                                         "WHERE a.Id=?"),
                          {account});
    if (q.next()) {
        f = {q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
             q.value(4).toDouble()};
    }
    return f;
}
double cents(double v) { return std::round(v * 100) / 100; }

} // namespace

class ServerImportKillTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A program killed while it imports leaves the server as it was, balances equal to the sums; the
    // same import run to its end stores every record once, balances equal to the sums.
    void killedImportKeepsAllOrNothing() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        QTemporaryDir dir;
        const QString qif = dir.filePath(QStringLiteral("releve.qif"));
        writeQif(qif);
        ServerPeer watcher(server.settings(), QStringLiteral("watcher"));
        const qint64 folder = watcher.addFolder();
        const qint64 account = watcher.account(QStringLiteral("Courant"), 100);
        watcher.book(account, QStringLiteral("Avant"), -20);
        const Figures before = figuresOf(watcher.db, account);
        // What the other programs' commits tell this one.
        QList<ChangeSet> heard;
        watcher.db.addChangeListener(&heard, [&heard](const ChangeSet& c) {
            if (c.remote()) {
                heard << c;
            }
        });
        const QStringList args{server.settings().database, QString::number(folder), QString::number(account), qif};

        QProcess child;
        child.start(QStringLiteral(SERVER_IMPORT_CHILD), args);
        QVERIFY(child.waitForStarted());
        // Killed once its transaction has written on the server.
        const QString writing = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname=current_database() "
                                               "AND pid<>pg_backend_pid() AND backend_xid IS NOT NULL");
        QElapsedTimer t;
        t.start();
        while (watcher.db.scalar(writing) == 0 && child.state() == QProcess::Running && t.elapsed() < 60000) {
            QTest::qWait(5);
        }
        QVERIFY2(child.state() == QProcess::Running, child.readAllStandardError().constData());
        QTest::qWait(50); // well into its rows
        QVERIFY(watcher.db.scalar(writing) > 0);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // The server ends the dead program's session and its transaction with it.
        QTRY_COMPARE_WITH_TIMEOUT(watcher.db.scalar(writing), 0, 10000);
        const Figures killed = figuresOf(watcher.db, account);
        QCOMPARE(killed.count, before.count);
        QCOMPARE(killed.estimated, before.estimated);
        QCOMPARE(killed.real, before.real);

        QProcess again;
        again.start(QStringLiteral(SERVER_IMPORT_CHILD), args);
        QVERIFY(again.waitForFinished(300000));
        QVERIFY2(again.exitCode() == 0, again.readAllStandardError().constData());
        QCOMPARE(again.readAllStandardOutput().trimmed().toLongLong(), qint64(kRecords));
        const Figures done = figuresOf(watcher.db, account);
        QCOMPARE(done.count, before.count + kRecords);
        QCOMPARE(done.estimated, cents(done.sum));
        QCOMPARE(done.real, cents(done.checkedSum));
        // The finished import is told once (too large to name its lines); the killed one told nothing.
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 2000);
        QVERIFY(heard[0].tablesToReload().contains(QStringLiteral("BANKOPERATION")));
        QVERIFY(heard[0].tablesToReload().contains(QStringLiteral("BANKACCOUNT")));
        watcher.db.removeChangeListener(&heard);
    }
};

CARTOVANEL_TEST(ServerImportKillTest)
#include "ServerImportKillTest.moc"
