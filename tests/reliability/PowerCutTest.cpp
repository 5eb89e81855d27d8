// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CrashVfs.h"

#include "app/Core.h"
#include "automatic/Automatic.h"
#include "data/Backup.h"
#include "data/Cabinet.h"
#include "data/Journal.h"
#include "exchange/Exchange.h"
#include "ledger/AccountPicture.h"
#include "ledger/Ledger.h"
#include "ledger/Reconciliation.h"
#include "legacyimport/LegacyFile.h"
#include "legacyimport/LegacyImport.h"
#include "support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace {

const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));

bool longRun() {
    return qEnvironmentVariable("CARTOVANEL_RELIABILITY") == QLatin1String("long");
}

std::unique_ptr<Core> openCore(const QString& root) {
    auto core = std::make_unique<Core>(AppPaths::at(root), std::make_unique<FixedClock>(now));
    core->paths.createFolders();
    core->dbIni = DbIni::load(core->paths.dbIni());
    core->lockDatabase();
    core->recoverInterruptedWork();
    core->openAll();
    return core;
}

void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        it.next();
        const QString target = to + it.filePath().mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else {
            QFile::copy(it.filePath(), target);
        }
    }
}

// The titles of the account's operations (the opening one aside), sorted: what the database holds.
QStringList stored(Core& core) {
    QStringList out;
    QSqlQuery q = core.db.exec(QStringLiteral("SELECT Title FROM BANKOPERATION WHERE Id_Automatic<>-99"));
    while (q.next()) {
        out << q.value(0).toString();
    }
    out.sort();
    return out;
}

// Every account's stored balances are the sums of its operations; empty when they are.
QString balanceProblem(Core& core) {
    QSqlQuery q = core.db.exec(QStringLiteral(
        "SELECT a.Title, a.RealBalance, a.EstimatedBalance, "
        "(SELECT COALESCE(SUM(CASE WHEN Checked THEN Amount ELSE 0 END), 0) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id), "
        "(SELECT COALESCE(SUM(Amount), 0) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id) FROM BANKACCOUNT a"));
    while (q.next()) {
        if (std::abs(q.value(1).toDouble() - q.value(3).toDouble()) >= 0.005 ||
            std::abs(q.value(2).toDouble() - q.value(4).toDouble()) >= 0.005) {
            return QStringLiteral("balances of %1 differ from the sums").arg(q.value(0).toString());
        }
    }
    return {};
}

// A sentence of the program is French: none of the words SQLite, Qt or the system would put in it.
bool looksEnglish(const QString& text) {
    static const QRegularExpression english(
        QStringLiteral("\\b(disk|error|database|file|unable|failed|no such|full|write|read|input|output|locked|"
                       "busy|corrupt|malformed|column|constraint|permission|denied)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return english.match(text).hasMatch() || text.contains(QStringLiteral("Ã"));
}

// One command of the session: what it does, and what it makes of the operations' titles once done.
struct Step {
    QString name;
    std::function<void(Core&)> run;
    std::function<QStringList(const QStringList&)> effect;
};

QStringList plus(QStringList titles, const QStringList& more) {
    titles << more;
    titles.sort();
    return titles;
}

struct Workload {
    QString qif;            // the file imported
    QStringList imported;   // its titles
    int standingOrders = 0; // what the pass books
    QStringList atBackup;   // the titles the backup holds, set when it runs
    QString legacyFile;     // a HomeBank file for LegacyImport
    QStringList legacy;     // the titles it brings, learnt when it first runs whole
};

// The titles in `after` beyond those in `before`.
QStringList added(const QStringList& after, QStringList before) {
    QStringList out;
    for (const QString& t : after) {
        if (!before.removeOne(t)) {
            out << t;
        }
    }
    return out;
}

qint64 account(Core& core) {
    return core.db.scalar(QStringLiteral("SELECT Id FROM BANKACCOUNT WHERE Title='Courant'"));
}

void enterFolder(Core& core) {
    const qint64 folder = core.db.scalar(QStringLiteral("SELECT ID FROM PROFILES WHERE LoginName='Famille'"));
    core.session.setFolder(folder, QStringLiteral("Famille"));
}

void book(Core& core, const QString& title, double amount) {
    enterFolder(core);
    Ledger ledger(*core.bank, core.dm1.get());
    BankOperationRow o = core.bank->newBankOperation();
    o.Id_Bank = account(core);
    o.Title = title;
    o.OperationDate = now.date();
    o.Amount = amount;
    ledger.InsertBankOperation(o);
}

void setPicture(Core& core, Qt::GlobalColor colour) {
    enterFolder(core);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    AccountPicture::apply(*core.bank, account(core), {AccountPicture::Change::Set, image}, 90);
}

// The account's picture is whole: blue as the session found it or red as its picture step made it.
QString pictureProblem(Core& core) {
    const QString path = core.bank->accountPicturePath(account(core));
    const QImage image(path);
    if (image.isNull()) {
        return QStringLiteral("the account's picture %1 does not load").arg(path);
    }
    const auto colour = [&image](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 200 && c.blue() < 60 ? 'r' : c.blue() > 200 && c.red() < 60 ? 'b' : '?';
    };
    const char first = colour(0, 0);
    if (first == '?' || colour(image.width() / 2, image.height() / 2) != first ||
        colour(image.width() - 1, image.height() - 1) != first) {
        return QStringLiteral("the account's picture %1 is neither the old one nor the new one").arg(path);
    }
    return {};
}

// The session every cut point runs: bookings, a new picture of the account, an import, the standing
// orders' pass, an undo, a reconciliation, a compaction, a backup and a restore of it, each a command that either is done whole or
// leaves nothing.
std::vector<Step> steps(Workload& s) {
    std::vector<Step> out;
    const auto booking = [&out](const QString& title, double amount) {
        out.push_back({QStringLiteral("booking ") + title, [title, amount](Core& c) { book(c, title, amount); },
                       [title](const QStringList& t) { return plus(t, {title}); }});
    };
    booking(QStringLiteral("b1"), -12.5);
    out.push_back({QStringLiteral("picture"), [](Core& c) { setPicture(c, Qt::red); },
                   [](const QStringList& t) { return t; }});
    booking(QStringLiteral("b2"), 1500);
    out.push_back({QStringLiteral("import"),
                   [&s](Core& c) {
                       enterFolder(c);
                       QFile f(s.qif);
                       f.open(QIODevice::ReadOnly);
                       const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
                       Exchange::applyImport(*c.dm1, *c.bank, account(c),
                                             Exchange::planQif(lines, Values::DateOrder::Auto),
                                             Exchange::Duplicates::Keep);
                   },
                   [&s](const QStringList& t) { return plus(t, s.imported); }});
    out.push_back({QStringLiteral("LegacyImport"),
                   [&s](Core& c) {
                       const QStringList before = stored(c);
                       legacy::importFile(*c.dm1, *c.bank, legacy::readLegacyFile(s.legacyFile), {});
                       if (s.legacy.isEmpty()) {
                           s.legacy = added(stored(c), before);
                       }
                   },
                   [&s](const QStringList& t) { return plus(t, s.legacy); }});
    out.push_back({QStringLiteral("standing orders"),
                   [](Core& c) {
                       enterFolder(c);
                       Ledger ledger(*c.bank, c.dm1.get());
                       BankAutomaticTasks(ledger, c.session.folderId(), now.date());
                   },
                   [&s](const QStringList& t) { return plus(t, QStringList(s.standingOrders, QStringLiteral("Loyer"))); }});
    booking(QStringLiteral("b3"), -40);
    // Ctrl+Z of a booking: the journal takes it back in one transaction of its own. Only that booking
    // is undone (when it failed there is no step of it to take back).
    booking(QStringLiteral("u1"), -99);
    out.push_back({QStringLiteral("undo"),
                   [](Core& c) {
                       enterFolder(c);
                       if (stored(c).contains(QStringLiteral("u1"))) {
                           Journal::undo(c.db, c.session.folderId());
                       }
                   },
                   [](QStringList t) {
                       t.removeOne(QStringLiteral("u1"));
                       return t;
                   }});
    // A statement reconciled with a difference left, ended by its adjustment: the statement, the
    // adjustment and its pointing go together or not at all.
    out.push_back({QStringLiteral("reconciliation"),
                   [](Core& c) {
                       enterFolder(c);
                       Ledger ledger(*c.bank, c.dm1.get());
                       Reconciliation r(ledger, account(c));
                       if (!r.current()) {
                           BankStatement st = r.proposal();
                           st.ClosingBalance = st.OpeningBalance + 100;
                           r.start(st);
                       }
                       r.finish(true);
                   },
                   [](const QStringList& t) { return plus(t, {QStringLiteral("Ajustement de rapprochement")}); }});
    out.push_back({QStringLiteral("compaction"), [](Core& c) { DatabaseBackup::compact(c.backupContext()); },
                   [](const QStringList& t) { return t; }});
    out.push_back({QStringLiteral("backup"),
                   [&s](Core& c) {
                       s.atBackup = stored(c);
                       DatabaseBackup::backup(c.backupContext(), c.paths.backup() + QStringLiteral("coupure.bkp"),
                                              QStringLiteral("Coupure"));
                   },
                   [](const QStringList& t) { return t; }});
    booking(QStringLiteral("b4"), -7.25);
    out.push_back({QStringLiteral("restore"),
                   [](Core& c) {
                       DatabaseBackup::restore(c.backupContext(), c.paths.backup() + QStringLiteral("coupure.bkp"));
                   },
                   [&s](const QStringList&) { return s.atBackup; }});
    booking(QStringLiteral("b5"), 3);
    return out;
}

// A data root with a folder, its account, a few operations, a standing order three months late and a
// file to import.
void prepare(const QString& root, Workload& s) {
    crashvfs::reset();
    auto core = openCore(root);
    ProfileRow p;
    p.LoginName = QStringLiteral("Famille");
    const qint64 folder = core->dm1->insertProfile(p);
    core->session.setFolder(folder, p.LoginName);
    Ledger ledger(*core->bank, core->dm1.get());
    BankAccountRow a = core->bank->newBankAccount();
    a.Title = QStringLiteral("Courant");
    ledger.createBankAccount(a, false);
    for (int i = 0; i < 5; ++i) {
        book(*core, QStringLiteral("avant %1").arg(i), -10.0 * (i + 1));
    }
    setPicture(*core, Qt::blue);
    BankAutomaticRow order = core->bank->newBankAutomatic();
    order.Id_File = folder;
    order.Id_Bank = account(*core);
    order.Title = QStringLiteral("Loyer");
    order.Amount = -650;
    order.BeginDate = now.date().addMonths(-3);
    order.EndDate = now.date().addYears(1);
    order.Frequency = 1;
    order.Day = 5;
    core->bank->insertBankAutomatic(order);

    s.legacyFile = QFINDTESTDATA("legacyimport/fixtures/famille.xhb");
    QVERIFY2(!s.legacyFile.isEmpty(), "famille.xhb");
    s.qif = root + QStringLiteral("releve.qif");
    QByteArray qif = "!Type:Bank\r\n";
    s.imported.clear();
    for (int i = 0; i < 30; ++i) {
        const QString title = QStringLiteral("import %1").arg(i, 2, 10, QLatin1Char('0'));
        s.imported << title;
        qif += QStringLiteral("D%1/05/2026\r\nP%2\r\nT-%3,50\r\nLCatégorie %4\r\n^\r\n")
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(title)
                   .arg(i + 1)
                   .arg(i % 4)
                   .toUtf8();
    }
    QFile f(s.qif);
    f.open(QIODevice::WriteOnly);
    f.write(qif);
}

struct Outcome {
    QStringList acknowledged; // the titles once every command that returned is applied
    bool archived = false;    // the session's backup returned
    QStringList ifInFlight;   // the same with the command that did not return applied too
    QStringList messages;     // the texts of the failures
    int done = 0;
};

// Runs the session until a command fails; with keepGoing, on through the failures.
Outcome runSession(Core& core, Workload& s, bool keepGoing) {
    Outcome o;
    o.acknowledged = stored(core);
    o.ifInFlight = o.acknowledged;
    for (const Step& step : steps(s)) {
        try {
            step.run(core);
            o.archived = o.archived || step.name == QLatin1String("backup");
            o.acknowledged = step.effect(o.acknowledged);
            o.ifInFlight = o.acknowledged;
            ++o.done;
        } catch (const AppError& e) {
            o.messages << step.name + QStringLiteral(": ") + e.text();
            o.ifInFlight = step.effect(o.acknowledged);
            if (!keepGoing) {
                break;
            }
        }
    }
    return o;
}

// Empty when the archive is whole: its directory reads and every entry extracts at its stored size.
QString archiveProblem(const QString& path) {
    std::vector<Cabinet::Stored> entries;
    Cabinet::Error error;
    if (!Cabinet::list(QFile::encodeName(path).toStdString(), &entries, &error) || entries.empty()) {
        return QStringLiteral("archive %1 unreadable: %2").arg(path, QString::fromStdString(error.text));
    }
    QTemporaryDir out;
    std::set<std::string> all;
    for (const Cabinet::Stored& e : entries) {
        all.insert(e.name);
    }
    if (!Cabinet::extract(QFile::encodeName(path).toStdString(), QFile::encodeName(out.path()).toStdString(), all,
                          &error)) {
        return QStringLiteral("archive %1 does not extract: %2").arg(path, QString::fromStdString(error.text));
    }
    for (const Cabinet::Stored& e : entries) {
        if (QFileInfo(out.filePath(QString::fromStdString(Cabinet::bareName(e.name)))).size() != qint64(e.size)) {
            return QStringLiteral("archive %1: entry %2 cut short").arg(path, QString::fromStdString(e.name));
        }
    }
    return {};
}

// What the next start finds: a sound database holding what the session was told, and nothing half done.
QString verify(const QString& root, const Outcome& o) {
    auto core = openCore(root);
    const QString integrity = core->db.value(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QLatin1String("ok")) {
        return QStringLiteral("integrity_check: ") + integrity;
    }
    const QStringList titles = stored(*core);
    if (titles != o.acknowledged && titles != o.ifInFlight) {
        QStringList missing, extra;
        for (const QString& t : o.ifInFlight) {
            missing << (titles.count(t) < o.ifInFlight.count(t) && !missing.contains(t) ? t : QString());
        }
        for (const QString& t : titles) {
            extra << (titles.count(t) > o.ifInFlight.count(t) && !extra.contains(t) ? t : QString());
        }
        missing.removeAll(QString());
        extra.removeAll(QString());
        return QStringLiteral("%1 operations stored, %2 acknowledged (%3 if the last command went through); "
                              "missing %4, not expected %5")
            .arg(titles.size())
            .arg(o.acknowledged.size())
            .arg(o.ifInFlight.size())
            .arg(missing.join(QLatin1Char(',')), extra.join(QLatin1Char(',')));
    }
    // Every archive the history names, and the session's own once its backup returned, is there whole.
    QStringList archives;
    QSqlQuery q = core->db.exec(QStringLiteral("SELECT Path FROM BACKUP"));
    while (q.next()) {
        if (q.value(0).toString().startsWith(core->paths.backup())) { // a compaction's row names the base
            archives << q.value(0).toString();
        }
    }
    if (o.archived) {
        archives << core->paths.backup() + QStringLiteral("coupure.bkp");
    }
    for (const QString& a : archives) {
        if (const QString problem = archiveProblem(a); !problem.isEmpty()) {
            return problem;
        }
    }
    if (const QString problem = pictureProblem(*core); !problem.isEmpty()) {
        return problem;
    }
    return balanceProblem(*core);
}

// Points spread over the whole run, at most `budget` of them.
QList<long long> points(long long total, int budget) {
    QList<long long> out;
    const long long n = std::min<long long>(total, budget);
    for (long long i = 0; i < n; ++i) {
        out << 1 + i * total / n;
    }
    return out;
}

} // namespace

// The power cut, the way SQLite tests itself: a VFS records what was written and synced (and a watcher
// the program's own syncs, renames and removals), and at a chosen write, sync, truncation or file step
// the power goes; the files are then what a disk would hold (every unsynced
// write lost, or the unsynced writes there with the last one torn) and the next start must find every
// command that had returned, nothing half done, a sound database and balances equal to the sums. The same
// session then meets I/O errors and a full disk at the nth operation, once or from then on: every
// failure says its cause in French and leaves nothing half done. CARTOVANEL_RELIABILITY=long runs more
// points.
class PowerCutTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString template_;
    Workload session_;
    long long total_ = 0;
    long long fileSteps_ = 0; // the program's own file steps among them

private Q_SLOTS:
    void initTestCase() {
        crashvfs::install();
        template_ = dir_.path() + QStringLiteral("/template/");
        prepare(template_, session_);
        // The standing orders' pass and the whole session once, to count what they write.
        const QString root = dir_.path() + QStringLiteral("/count/");
        copyTree(template_, root);
        {
            auto core = openCore(root);
            const int before = int(stored(*core).count(QStringLiteral("Loyer")));
            crashvfs::reset();
            const Outcome o = runSession(*core, session_, false);
            QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages.join(QLatin1Char('\n'))));
            total_ = crashvfs::operations();
            fileSteps_ = crashvfs::operations(crashvfs::Kind::File);
            session_.standingOrders = int(session_.atBackup.count(QStringLiteral("Loyer"))) - before;
        }
        QVERIFY(session_.standingOrders >= 3);
        QVERIFY(session_.legacy.size() >= 5);
        QVERIFY(total_ > 50);
        QVERIFY(fileSteps_ > 10);
        QCOMPARE(verify(root, runSessionExpectation()), QString());
    }

    // Cut points over every operation of the session, and over the program's own file steps alone
    // (the backup's archive, the restore's safety copy and swap, the compaction's): those are few
    // beside SQLite's writes, so each of them is a cut point of its own.
    void powerCut_data() {
        QTest::addColumn<int>("image");
        QTest::addColumn<bool>("fileSteps");
        QTest::newRow("unsynced writes lost") << int(crashvfs::Image::Dropped) << false;
        QTest::newRow("last sector torn") << int(crashvfs::Image::Torn) << false;
        QTest::newRow("file steps, unsynced writes lost") << int(crashvfs::Image::Dropped) << true;
        QTest::newRow("file steps, last sector torn") << int(crashvfs::Image::Torn) << true;
    }
    void powerCut() {
        QFETCH(int, image);
        QFETCH(bool, fileSteps);
        const unsigned kinds = fileSteps ? crashvfs::kindBit(crashvfs::Kind::File) : 0;
        const QList<long long> cuts =
            fileSteps ? points(fileSteps_, int(fileSteps_)) : points(total_, longRun() ? 400 : 40);
        int held = 0;
        QStringList broken;
        for (const long long at : cuts) {
            const QString root = dir_.path() + QStringLiteral("/cut-%1-%2-%3/").arg(image).arg(fileSteps).arg(at);
            copyTree(template_, root);
            Outcome o;
            {
                auto core = openCore(root);
                crashvfs::watch(root);
                crashvfs::reset();
                crashvfs::arm(crashvfs::Mode::PowerCut, at, SQLITE_IOERR, kinds);
                o = runSession(*core, session_, false);
            }
            crashvfs::writeImages(static_cast<crashvfs::Image>(image));
            const QString problem = verify(root, o);
            if (problem.isEmpty()) {
                ++held;
            } else {
                broken << QStringLiteral("cut at %1 of %2 (%3 commands done): %4").arg(at).arg(total_).arg(o.done).arg(problem);
            }
            QDir(root).removeRecursively();
        }
        qInfo("%d power cuts: %d held, %lld broken", int(cuts.size()), held, static_cast<long long>(broken.size()));
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    }

    void ioErrors_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("cause");
        const auto once = int(crashvfs::Mode::FailOnce), from = int(crashvfs::Mode::FailFrom);
        QTest::newRow("I/O error once") << once << SQLITE_IOERR_WRITE << DbError::causeText(DbError::Cause::Io);
        QTest::newRow("I/O error from then on") << from << SQLITE_IOERR_FSYNC << DbError::causeText(DbError::Cause::Io);
        QTest::newRow("disk full from then on") << from << SQLITE_FULL << DbError::causeText(DbError::Cause::DiskFull);
        QTest::newRow("read-only from then on") << from << SQLITE_READONLY << DbError::causeText(DbError::Cause::ReadOnly);
        QTest::newRow("truncation refused once") << once << SQLITE_IOERR_TRUNCATE << DbError::causeText(DbError::Cause::Io);
    }
    void ioErrors() {
        QFETCH(int, mode);
        QFETCH(int, code);
        QFETCH(QString, cause);
        const QList<long long> at = points(total_, longRun() ? 250 : 25);
        int held = 0, told = 0;
        QStringList broken;
        for (const long long n : at) {
            const QString root = dir_.path() + QStringLiteral("/err-%1-%2-%3/").arg(mode).arg(code).arg(n);
            copyTree(template_, root);
            Outcome o;
            {
                auto core = openCore(root);
                crashvfs::reset();
                crashvfs::arm(static_cast<crashvfs::Mode>(mode), n, code);
                o = runSession(*core, session_, true);
                crashvfs::reset();
            }
            QString problem;
            for (const QString& m : o.messages) {
                const QString text = m.section(QStringLiteral(": "), 1);
                if (looksEnglish(text)) {
                    problem = QStringLiteral("not French: ") + m;
                    break;
                }
                told += text.contains(cause) ? 1 : 0;
            }
            if (problem.isEmpty()) {
                problem = verify(root, o);
            }
            if (problem.isEmpty()) {
                ++held;
            } else {
                broken << QStringLiteral("error at %1: %2 [%3]").arg(n).arg(problem, o.messages.join(QStringLiteral(" / ")));
            }
            QDir(root).removeRecursively();
        }
        qInfo("%d injected errors: %d held, %lld broken, %d failures told their cause", int(at.size()), held,
              static_cast<long long>(broken.size()), told);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
        QVERIFY(told > 0);
    }

    // Another program holds the database's write lock past the wait: every command that must write says
    // in French that the base is busy, writes nothing, and the commands that only read still work.
    void busyDatabase() {
        const QString root = dir_.path() + QStringLiteral("/occupee/");
        copyTree(template_, root);
        Outcome o;
        QString path;
        {
            auto core = openCore(root);
            path = core->databasePath();
            core->db.exec(QStringLiteral("PRAGMA busy_timeout=20")); // the wait is not what is tested
            // An archive to restore: the session's own backup cannot record itself while the base is held,
            // and the archive it would have replaced stays whole.
            DatabaseBackup::backup(core->backupContext(), core->paths.backup() + QStringLiteral("coupure.bkp"),
                                   QStringLiteral("Avant"));
            const QByteArray archive = [&] {
                QFile a(core->paths.backup() + QStringLiteral("coupure.bkp"));
                a.open(QIODevice::ReadOnly);
                return a.readAll();
            }();
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE BANKACCOUNT SET Title=Title", nullptr, nullptr,
                                  nullptr),
                     SQLITE_OK);
            o = runSession(*core, session_, true);
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            QFile a(core->paths.backup() + QStringLiteral("coupure.bkp"));
            QVERIFY(a.open(QIODevice::ReadOnly));
            QVERIFY(a.readAll() == archive);
        }
        QStringList failed;
        for (const QString& m : o.messages) {
            const QString step = m.section(QStringLiteral(": "), 0, 0), text = m.section(QStringLiteral(": "), 1);
            QVERIFY2(!looksEnglish(text), qPrintable(m));
            QVERIFY2(text.contains(QStringLiteral("occupée")), qPrintable(m));
            failed << step;
        }
        for (const char* writer : {"booking b1", "import", "LegacyImport", "standing orders", "restore"}) {
            QVERIFY2(failed.contains(QLatin1String(writer)), writer);
        }
        QCOMPARE(verify(root, o), QString());
        QDir(root).removeRecursively();
    }

    // A damaged file: pages of the operations' table overwritten, or the header itself. The commands
    // that meet the damage say in French that the base is damaged, with SQLite's words in the details
    // only; restoring a backup made before the damage gives back a sound base.
    void damagedDatabase_data() {
        QTest::addColumn<bool>("header");
        QTest::newRow("damaged pages") << false;
        QTest::newRow("not a database any more") << true;
    }
    void damagedDatabase() {
        QFETCH(bool, header);
        const QString root = dir_.path() + QStringLiteral("/damaged-%1/").arg(header);
        copyTree(template_, root);
        QString path;
        QStringList before;
        qint64 page = 0, pageSize = 0;
        {
            auto core = openCore(root);
            path = core->databasePath();
            before = stored(*core);
            DatabaseBackup::backup(core->backupContext(), core->paths.backup() + QStringLiteral("sain.bkp"),
                                   QStringLiteral("Avant le dommage"));
            core->db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            page = core->db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='BANKOPERATION'"));
            pageSize = core->db.scalar(QStringLiteral("PRAGMA page_size"));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(header ? 0 : (page - 1) * pageSize));
            f.write(QByteArray(int(header ? 100 : pageSize), '\xA5'));
        }
        const auto told = [](const AppError& e) {
            return !looksEnglish(e.text()) && e.text().contains(QStringLiteral("endommagée")) && !e.detail().isEmpty();
        };
        if (header) {
            try {
                openCore(root);
                QFAIL("a file that is no database opened");
            } catch (const AppError& e) {
                QVERIFY2(told(e), qPrintable(e.text() + QStringLiteral(" | ") + e.detail()));
            }
            return;
        }
        int damaged = 0;
        {
            auto core = openCore(root);
            for (const Step& step : steps(session_)) {
                if (step.name == QLatin1String("restore")) {
                    continue;
                }
                try {
                    step.run(*core);
                } catch (const AppError& e) {
                    QVERIFY2(told(e), qPrintable(step.name + QStringLiteral(": ") + e.text() + QStringLiteral(" | ") +
                                                 e.detail()));
                    ++damaged;
                }
            }
            QVERIFY(damaged >= 4); // the bookings, the import and the pass read the operations
            // The archive made before the damage is still whole, and restoring it is the way out.
            DatabaseBackup::restore(core->backupContext(), core->paths.backup() + QStringLiteral("sain.bkp"));
        }
        Outcome o;
        o.acknowledged = o.ifInFlight = before;
        QCOMPARE(verify(root, o), QString());
        QDir(root).removeRecursively();
    }

private:
    // The full session's outcome: everything acknowledged.
    Outcome runSessionExpectation() {
        Outcome o;
        auto core = openCore(template_);
        QStringList t = stored(*core);
        for (const Step& step : steps(session_)) {
            t = step.effect(t);
        }
        o.acknowledged = o.ifInFlight = t;
        return o;
    }
};

CARTOVANEL_TEST(PowerCutTest)
#include "PowerCutTest.moc"
