// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "automatic/Automatic.h"
#include "ledger/Ledger.h"
#include "support/Fixture.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A folder with one account on a fresh database of the test server.
struct ServerFolder {
    // The profile is inserted first because its id goes into the session, the account and the
    // opening operation; the ledger is then built on the core's bank and dm1 modules, which have
    // to exist by that point.
    explicit ServerFolder(const ServerSettings& s) : settings(s) {
        core = std::make_unique<Core>(AppPaths::at(dir.path()));
        core->createModule1();
        core->db.openServer(s);
        core->createModuleBank();
        core->createModuleObject();
        ProfileRow p;
        p.LoginName = QStringLiteral("Maison");
        folder = core->dm1->insertProfile(p);
        core->session.setFolder(folder, p.LoginName);
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
        BankAccountRow r = core->bank->newBankAccount();
        r.Id_File = folder;
        r.Title = QStringLiteral("Courant");
        BankOperationRow o = core->bank->newBankOperation();
        o.Id_File = folder;
        o.Title = QStringLiteral("Solde initial");
        o.Amount = 1000;
        o.OperationDate = QDate(2025, 12, 31);
        account = ledger->addBankAccount(r, o);
    }
    // The order is fixed: mode, host, port, database, user, folder. Each test appends what its
    // mode needs, so a booking gets the account, 1000 and a number after the folder, and a pass
    // gets a date.
    QStringList args(const QString& mode) const {
        return {mode, settings.host, QString::number(settings.port), settings.database, settings.user,
                QString::number(folder)};
    }

    // Members are destroyed in reverse order: the ledger goes before the core it was built on, and
    // the core before the temporary folder that holds its paths.
    ServerSettings settings;
    QTemporaryDir dir;
    std::unique_ptr<Core> core;
    std::unique_ptr<Ledger> ledger;
    qint64 folder = -1, account = -1;
};

// Returns without waiting, so two calls in a row leave both programs running side by side. The
// process has no parent: the caller owns it, and the tests put it in a unique_ptr. The channels
// stay separate because standard output is parsed while standard error serves as the failure
// message.
QProcess* startWriter(const QStringList& args) {
    auto* p = new QProcess;
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QStringLiteral(CONCURRENT_WRITER), args);
    return p;
}

} // namespace

// Several programs writing one database: no figure goes wrong, no write lands over another's.
class ConcurrentWritersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Another program (a second connection to the same file here) changed or deleted the operation
    // after this one read it: amending, ticking or deleting at the version read is refused with the
    // program's sentence, nothing is written and the balances stay the sums.
    void olderVersionRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("deletedElsewhere");
        for (const char* c : {"amend", "check", "delete"}) {
            QTest::newRow((QByteArray(c) + " after a change").constData()) << QString::fromLatin1(c) << false;
            QTest::newRow((QByteArray(c) + " after a deletion").constData()) << QString::fromLatin1(c) << true;
        }
    }
    void olderVersionRefused() {
        QFETCH(QString, command);
        QFETCH(bool, deletedElsewhere);
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Maison"));
        Ledger ledger(f.bank(), &f.dm1());
        BankAccountRow acc = f.bank().newBankAccount();
        acc.Title = QStringLiteral("Courant");
        const qint64 account = ledger.createBankAccount(acc, false);
        BankOperationRow o = f.bank().newBankOperation();
        o.Id_File = folder;
        o.Id_Bank = account;
        o.Title = QStringLiteral("Loyer");
        o.Amount = -500;
        o.OperationDate = QDate(2026, 3, 1);
        const qint64 id = ledger.InsertBankOperation(o);
        // Copied before the other program writes: its RowVersion is the older version that the
        // commands below hand in.
        const BankOperationRow shown = *f.bank().bankOperation(id);

        {
            // The second connection needs a name of its own, since Qt keeps connections by name.
            // Everything in this block is destroyed at its end, so the other program is gone when
            // the first one acts.
            Database other(QStringLiteral("other_program"));
            other.open(f.db().path());
            Session s;
            SystemClock clock;
            TDataModuleBank otherBank(other, s, clock);
            Ledger otherLedger(otherBank, nullptr);
            if (deletedElsewhere) {
                otherLedger.removeOperation(id);
            } else {
                BankOperationRow changed = *otherBank.bankOperation(id);
                changed.Amount = -650;
                QVERIFY(otherLedger.amendOperation(changed));
            }
        }
        const auto stored = [&] { return f.bank().bankOperation(id); };
        const std::optional<BankOperationRow> before = stored();
        // Amending a changed row, and ticking or deleting in both cases, must end in the catch
        // block. Only amending a deleted row comes back normally, which the QVERIFY after it
        // allows for that case alone.
        try {
            if (command == QLatin1String("amend")) {
                BankOperationRow mine = shown;
                mine.Amount = -520;
                ledger.amendOperation(mine);
                // A row deleted elsewhere is no row to amend: told as before, by false.
                QVERIFY(deletedElsewhere);
            } else if (command == QLatin1String("check")) {
                ledger.ToggleCheck(id, shown.RowVersion);
                QFAIL("ticked over another program's change");
            } else {
                ledger.DeleteOperation(id, shown.RowVersion);
                QFAIL("deleted over another program's change");
            }
        } catch (const ChangedElsewhere& e) {
            QCOMPARE(e.text(), QStringLiteral("Cette opération a été modifiée sur un autre poste"));
        }
        const std::optional<BankOperationRow> after = stored();
        QCOMPARE(after.has_value(), before.has_value());
        if (after) {
            // The amount is the other program's -650, not the -520 tried here, and a version
            // exactly one above the one shown means that a single write took place since.
            QCOMPARE(after->Amount, -650.0);
            QCOMPARE(after->Checked, false);
            QCOMPARE(after->RowVersion, shown.RowVersion + 1);
        }
        const BankAccountRow a = *f.bank().bankAccount(account);
        // This operation alone makes up the estimate: -650 if it is still there, 0 if it was
        // deleted. The real balance stays at 0 because the row is not ticked.
        QCOMPARE(a.EstimatedBalance, after ? -650.0 : 0.0);
        QCOMPARE(a.RealBalance, 0.0);
        // At the version now stored, the same command goes through.
        if (after && command == QLatin1String("check")) {
            ledger.ToggleCheck(id, after->RowVersion);
            QCOMPARE(f.bank().bankAccount(account)->RealBalance, -650.0);
        }
    }

    // "Calcul des soldes" shows the sums, then stores them when asked: an operation another program
    // booked in between is counted, not written over by the figures shown before it.
    void recomputedBalancesCountLaterBookings() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Maison"));
        Ledger ledger(f.bank(), &f.dm1());
        BankAccountRow acc = f.bank().newBankAccount();
        acc.Title = QStringLiteral("Courant");
        const qint64 account = ledger.createBankAccount(acc, false);
        // Stored figures gone wrong, as the command exists to mend.
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET RealBalance=12, EstimatedBalance=34 WHERE Id=?"), {account});
        const auto [real, estimated] = ledger.recomputeBalances(account);
        {
            Database other(QStringLiteral("other_program"));
            other.open(f.db().path());
            Session s;
            SystemClock clock;
            TDataModuleBank otherBank(other, s, clock);
            Ledger otherLedger(otherBank, nullptr);
            BankOperationRow o = otherBank.newBankOperation();
            o.Id_File = folder;
            o.Id_Bank = account;
            o.Title = QStringLiteral("Salaire");
            o.Amount = 1850;
            o.Checked = true;
            o.OperationDate = QDate(2026, 3, 1);
            otherLedger.InsertBankOperation(o);
        }
        // Both figures were computed before the other program booked. Storing them as they were
        // passed would lose the 1850; the checks below hold only if the stored balances include
        // it.
        ledger.assignBalances(account, real, estimated);
        const BankAccountRow a = *f.bank().bankAccount(account);
        const auto [sumReal, sumEstimated] = ledger.recomputeBalances(account);
        // Compared in whole cents, so that a rounding difference between two sums of doubles does
        // not fail the test.
        QCOMPARE(toCents(sumReal), toCents(real + 1850));
        QCOMPARE(toCents(a.RealBalance), toCents(sumReal));
        QCOMPARE(toCents(a.EstimatedBalance), toCents(sumEstimated));
    }

    // Two programs booking (and ticking and deleting some of their own) on one account at once: the
    // stored balances are the sums of the rows, and the rows are exactly those booked and not deleted.
    void twoWritersKeepBalances() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        ServerFolder f(server.settings());
        // Both writers start before either is waited for; waiting in between would make them run
        // one after the other and nothing would compete.
        std::unique_ptr<QProcess> p1(startWriter(f.args("book") << QString::number(f.account) << "1000" << "1"));
        std::unique_ptr<QProcess> p2(startWriter(f.args("book") << QString::number(f.account) << "1000" << "2"));
        QSet<qint64> expected;
        int booked = 0;
        for (QProcess* p : {p1.get(), p2.get()}) {
            QVERIFY(p->waitForFinished(600000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
            // Each booking comes out as a plus sign and the row's id, each deletion as a minus
            // sign and the id: "+57" inserts 57 and a later "-57" removes it. Other lines, such as
            // the empty one after the last line break, are passed over.
            for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
                if (line.startsWith('+')) {
                    QVERIFY2(!expected.contains(line.mid(1).toLongLong()), line.constData());
                    expected.insert(line.mid(1).toLongLong());
                    ++booked;
                } else if (line.startsWith('-')) {
                    // remove returns false for an id not in the set, so deleting a row that was
                    // not reported as booked fails here.
                    QVERIFY(expected.remove(line.mid(1).toLongLong()));
                }
            }
        }
        // Counted apart from the set, which shrinks with each deletion: two writers at 1000
        // bookings each.
        QCOMPARE(booked, 2000);
        QSet<qint64> stored;
        QSqlQuery q = f.core->db.exec(
            QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND Title LIKE ?"), {f.account, QStringLiteral("écrit %")});
        while (q.next()) {
            stored.insert(q.value(0).toLongLong());
        }
        QCOMPARE(stored.size(), expected.size());
        QCOMPARE(stored, expected);
        QSqlQuery sums = f.core->db.exec(
            QStringLiteral("SELECT a.RealBalance, a.EstimatedBalance, "
                           "(SELECT SUM(Amount) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id AND o.Checked), "
                           "(SELECT SUM(Amount) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id) "
                           "FROM BANKACCOUNT a WHERE a.Id=?"),
            {f.account});
        QVERIFY(sums.next());
        QCOMPARE(toCents(sums.value(0).toDouble()), toCents(sums.value(2).toDouble()));
        QCOMPARE(toCents(sums.value(1).toDouble()), toCents(sums.value(3).toDouble()));
    }

    // Two programs opening a folder with 50 standing orders due at the same moment: each occurrence is
    // booked once, whichever program booked it.
    void twoPassesBookOnce() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        ServerFolder f(server.settings());
        for (int i = 0; i < 50; ++i) {
            BankAutomaticRow a = f.core->bank->newBankAutomatic();
            a.Id_File = f.folder;
            a.Id_Bank = f.account;
            a.OperationType = AutomaticKind::Debit;
            a.Title = QStringLiteral("Prélèvement %1").arg(i);
            a.Amount = 10 + i;
            a.BeginDate = QDate(2026, 1, 1);
            a.EndDate = QDate(2026, 12, 31);
            // Days run from 1 to 28 and start again: i = 27 gives 28, i = 28 gives 1, i = 49 gives
            // 22. Each of them exists in every month, February included, and is reached by a pass
            // dated 28 March.
            a.Day = 1 + i % 28;
            a.Frequency = 1;
            f.core->bank->insertBankAutomatic(a);
        }
        // From January to March: three months of each order due.
        const QStringList args = f.args("pass") << QStringLiteral("2026-03-28");
        // Both programs get the same folder and date, so each finds the same occurrences to book
        // and they compete for them.
        std::unique_ptr<QProcess> p1(startWriter(args));
        std::unique_ptr<QProcess> p2(startWriter(args));
        int booked = 0;
        for (QProcess* p : {p1.get(), p2.get()}) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
            booked += p->readAllStandardOutput().trimmed().toInt();
        }
        // 50 orders times 3 months. The programs' own count and the rows in the table must both
        // come to 150.
        QCOMPARE(booked, 150);
        QCOMPARE(f.core->db.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Id_Automatic>0")), 150);
        // A right total could still hide one occurrence booked twice and another missed, so rows
        // sharing order and date are looked for as well. The derived table is named because some
        // database servers require it.
        QCOMPARE(f.core->db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM BANKOPERATION WHERE "
                                                  "Id_Automatic>0 GROUP BY Id_Automatic, OperationDate HAVING "
                                                  "count(*) > 1) AS twice")),
                 0);
        // The stored key refuses a second row for a booked occurrence whatever writes it.
        QSqlQuery q = f.core->db.exec(QStringLiteral("SELECT Id_Automatic, OperationDate FROM BANKOPERATION WHERE "
                                                     "Id_Automatic>0 LIMIT 1"));
        QVERIFY(q.next());
        BankOperationRow twice = f.core->bank->newBankOperation();
        twice.Id_File = f.folder;
        twice.Id_Bank = f.account;
        twice.Id_Automatic = q.value(0).toLongLong();
        twice.OperationDate = q.value(1).toDate();
        // Ends the open select before the insert goes out on the same connection.
        q.finish();
        QVERIFY_THROWS_EXCEPTION(DbError, f.ledger->InsertBankOperation(twice));
    }
};

CARTOVANEL_TEST(ConcurrentWritersTest)
#include "ConcurrentWritersTest.moc"
