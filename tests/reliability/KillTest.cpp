// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>
#include <csignal>

namespace {

constexpr int kPictures = 12;

// What the database and the pictures must hold, replayed from the child's log.
struct State {
    QSet<qint64> ops;
    int generation = -1;
};

struct Expectation {
    State current;
    QList<State> alternatives; // the other outcomes allowed by the step a kill cut short
    bool picturesMixed = false; // a rewrite of the pictures by the child itself was cut short
};

Expectation replay(const QString& logPath) {
    QFile f(logPath);
    f.open(QIODevice::ReadOnly);
    State cur;
    QHash<QString, State> snapshots;
    Expectation e;
    QString pending;
    QStringList pendingArgs;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const QStringList w = line.split(QLatin1Char(' '));
        const QString verb = w.front();
        if (verb.endsWith(QLatin1Char('?'))) {
            pending = verb;
            pendingArgs = w.mid(1);
            if (verb == QStringLiteral("p?")) {
                e.picturesMixed = true;
            } else if (verb == QStringLiteral("b?")) {
                snapshots[w.value(1)] = cur; // the archive holds this state once it exists
            }
            continue;
        }
        pending.clear();
        if (verb == QStringLiteral("i")) {
            cur.ops.insert(w.value(1).toLongLong());
        } else if (verb == QStringLiteral("d")) {
            cur.ops.remove(w.value(1).toLongLong());
        } else if (verb == QStringLiteral("t")) {
            cur.ops.insert(w.value(1).toLongLong());
            cur.ops.insert(w.value(2).toLongLong());
        } else if (verb == QStringLiteral("b")) {
            snapshots[w.value(1)] = cur;
        } else if (verb == QStringLiteral("r")) {
            cur = snapshots.value(w.value(1));
        } else if (verb == QStringLiteral("ready")) {
            cur.generation = w.value(1).toInt();
            e.picturesMixed = false;
        } else if (verb == QStringLiteral("=ops")) {
            cur.ops.clear();
            for (const QString& id : w.mid(1)) {
                cur.ops.insert(id.toLongLong());
            }
        } else if (verb == QStringLiteral("=gen")) {
            cur.generation = w.value(1).toInt();
        }
    }
    e.current = cur;
    if (pending == QStringLiteral("r?")) {
        e.alternatives << snapshots.value(pendingArgs.value(0));
    } else if (pending == QStringLiteral("d?")) {
        State s = cur;
        s.ops.remove(pendingArgs.value(0).toLongLong());
        e.alternatives << s;
    }
    // "i?" and "t?": one or two new ids may have been committed; checked by count below.
    if (pending == QStringLiteral("i?") || pending == QStringLiteral("t?")) {
        e.alternatives << State{{}, -2 - (pending == QStringLiteral("t?") ? 2 : 1)};
    }
    return e;
}

// The generation written in a picture, -1 when it is missing or unreadable.
int pictureGeneration(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray bytes = f.readAll();
    qsizetype i = bytes.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(bytes[i - 1]))) {
        --i;
    }
    return i < bytes.size() ? bytes.mid(i).toInt() : -1;
}

QString lastLines(const QString& logPath) {
    QFile f(logPath);
    f.open(QIODevice::ReadOnly);
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(QStringLiteral(" | "));
}

} // namespace

// A session that is killed at random moments (SIGKILL: no clean-up of any kind) while it books, checks,
// deletes, transfers, backs up, compacts and restores. After each kill the next start must find a sound
// database holding every operation the session reported committed (or, for the step the kill cut
// short, its outcome), balances equal to the sums, the pictures of one set whole, and no work files.
class KillTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedAtRandomKeepsEverything() {
        // CARTOVANEL_RELIABILITY=long: the long sweep.
        const bool longRun = qEnvironmentVariable("CARTOVANEL_RELIABILITY") == QLatin1String("long");
        const int kills = qEnvironmentVariableIntValue("CARTOVANEL_RELIABILITY_KILLS") > 0
                              ? qEnvironmentVariableIntValue("CARTOVANEL_RELIABILITY_KILLS")
                              : (longRun ? 2000 : 30);
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/data/");
        const QString logPath = dir.path() + QStringLiteral("/session.log");
        QRandomGenerator rng(quint32(QDateTime::currentMSecsSinceEpoch()));
        int restoresSeen = 0;
        for (int k = 0; k < kills; ++k) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QStringLiteral(RELIABILITY_CHILD),
                        {root, logPath, QString::number(rng.generate())});
            QVERIFY(child.waitForStarted());
            const int wait = 150 + int(rng.bounded(1500));
            QVERIFY2(!child.waitForFinished(wait), "the session ended by itself");
            ::kill(pid_t(child.processId()), SIGKILL);
            child.waitForFinished();

            const QString tail = lastLines(logPath);
            // The next start, as the program makes it.
            Core core(AppPaths::at(root));
            core.paths.createFolders();
            core.dbIni = DbIni::load(core.paths.dbIni());
            core.lockDatabase();
            core.recoverInterruptedWork();
            core.openAll();

            QCOMPARE(core.db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            QSet<qint64> stored;
            {
                QSqlQuery q = core.db.exec(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Automatic<>-99"));
                while (q.next()) {
                    stored.insert(q.value(0).toLongLong());
                }
            }
            const Expectation e = replay(logPath);
            int generation = -1;
            bool same = true;
            for (int i = 0; i < kPictures; ++i) {
                const int g = pictureGeneration(core.imagesFolder() + QStringLiteral("p%1.jpg").arg(i));
                if (i == 0) {
                    generation = g;
                } else if (g != generation) {
                    same = false;
                }
            }
            bool matched = false;
            const auto fits = [&](const State& s) {
                return stored == s.ops && (e.picturesMixed || s.generation < 0 || (same && generation == s.generation));
            };
            matched = fits(e.current);
            for (const State& alt : e.alternatives) {
                if (alt.generation <= -2) { // new ids committed by the cut step
                    const int extra = -2 - alt.generation;
                    matched = matched || (stored.contains(e.current.ops) &&
                                          stored.size() == e.current.ops.size() + extra &&
                                          (e.picturesMixed || (same && generation == e.current.generation)));
                } else if (fits(alt)) {
                    matched = true;
                    restoresSeen += alt.ops != e.current.ops ? 1 : 0;
                }
            }
            QVERIFY2(matched, qPrintable(QStringLiteral("kill %1: %2 operations stored, %3 expected, pictures %4%5")
                                             .arg(k)
                                             .arg(stored.size())
                                             .arg(e.current.ops.size())
                                             .arg(same ? QString::number(generation) : QStringLiteral("mixed"))
                                             .arg(e.picturesMixed ? QStringLiteral(" (being rewritten)") : QString())));

            // Stored balances equal the sums of every account.
            QSqlQuery q = core.db.exec(QStringLiteral(
                "SELECT a.RealBalance, a.EstimatedBalance, "
                "(SELECT COALESCE(SUM(CASE WHEN Checked THEN Amount ELSE 0 END), 0) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id), "
                "(SELECT COALESCE(SUM(Amount), 0) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id) FROM BANKACCOUNT a"));
            while (q.next()) {
                QVERIFY(std::abs(q.value(0).toDouble() - q.value(2).toDouble()) < 0.005);
                QVERIFY(std::abs(q.value(1).toDouble() - q.value(3).toDouble()) < 0.005);
            }
            q.finish();

            // Nothing of an interrupted run is left behind.
            const QString data = QFileInfo(core.databasePath()).absolutePath();
            const QStringList left = QDir(data).entryList(
                {QStringLiteral("*.restore-*"), QStringLiteral("*.swap*"), QStringLiteral("Images.*"),
                 QStringLiteral("*~*")},
                QDir::AllEntries | QDir::Hidden);
            QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' ')) + QStringLiteral(" after: ") + tail));
            QCOMPARE(QDir(core.paths.backup()).entryList({QStringLiteral(".work-*"), QStringLiteral("temp.cab")},
                                                          QDir::AllEntries | QDir::Hidden),
                     QStringList());

            // What was verified is the state the next run builds on.
            QFile log(logPath);
            QVERIFY(log.open(QIODevice::Append));
            QStringList ids;
            for (qint64 id : stored) {
                ids << QString::number(id);
            }
            log.write(("=ops " + ids.join(QLatin1Char(' ')) + "\n").toUtf8());
            if (same && generation >= 0) {
                log.write(QByteArray("=gen ") + QByteArray::number(generation) + "\n");
            }
        }
        qInfo("%d kills: %d held, 0 broken; %d of them inside a restore that took effect", kills, kills, restoresSeen);
    }
};

CARTOVANEL_TEST(KillTest)
#include "KillTest.moc"
