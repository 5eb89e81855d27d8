// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/ServerLink.h"
#include "support/ServerPeer.h"
#include "support/TestMain.h"
#include "support/TestServer.h"
#include "support/ToldChanges.h"

#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <QTest>
#include <QThread>

using testsupport::sorted;

namespace {

ChangeSet setOf(const QList<qint64>& added, const QList<qint64>& changed, const QList<qint64>& removed,
                const QList<qint64>& balances, const QList<qint64>& accounts, bool categories) {
    ChangeSet c;
    for (const qint64 id : added) {
        c.operationAdded(id);
    }
    for (const qint64 id : changed) {
        c.operationChanged(id);
    }
    for (const qint64 id : removed) {
        c.operationRemoved(id);
    }
    for (const qint64 id : balances) {
        c.balanceMoved(id, 1.5, -2.25);
    }
    for (const qint64 id : accounts) {
        c.accountWritten(id);
    }
    if (categories) {
        c.categoryWritten();
    }
    return c;
}

QList<qint64> ids(const QSet<qint64>& s) { return sorted(s); }

// Each change set a database tells, apart.
struct Heard {
    explicit Heard(Database& db) : db_(db) {
        db.addChangeListener(this, [this](const ChangeSet& c) { sets << c; });
    }
    ~Heard() { db_.removeChangeListener(this); }
    bool any(const std::function<bool(const ChangeSet&)>& f) const { return std::any_of(sets.begin(), sets.end(), f); }
    Database& db_;
    QList<ChangeSet> sets;
};

} // namespace

class ServerLinkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void payloadRoundTrip_data() {
        QTest::addColumn<QList<qint64>>("added");
        QTest::addColumn<QList<qint64>>("changed");
        QTest::addColumn<QList<qint64>>("removed");
        QTest::addColumn<QList<qint64>>("balances");
        QTest::addColumn<QList<qint64>>("accounts");
        QTest::addColumn<bool>("categories");
        using L = QList<qint64>;
        QTest::newRow("booking") << L{41} << L{} << L{} << L{2} << L{} << false;
        QTest::newRow("edit and deletion") << L{} << L{7, 36} << L{9} << L{2, 3} << L{} << false;
        QTest::newRow("account and categories") << L{} << L{} << L{} << L{} << L{4} << true;
        QTest::newRow("large ids") << L{1000000000000LL, 35, 0} << L{} << L{} << L{9223372036854775807LL} << L{} << false;
    }
    // What one program sends is what the other is told, marked as another's.
    void payloadRoundTrip() {
        QFETCH(QList<qint64>, added);
        QFETCH(QList<qint64>, changed);
        QFETCH(QList<qint64>, removed);
        QFETCH(QList<qint64>, balances);
        QFETCH(QList<qint64>, accounts);
        QFETCH(bool, categories);
        const ChangeSet sent = setOf(added, changed, removed, balances, accounts, categories);
        const QByteArray payload = ServerLink::encode(sent, "k3x9");
        QVERIFY(payload.size() <= ServerLink::payloadLimit);
        const std::optional<ServerLink::Received> r = ServerLink::decode(payload);
        QVERIFY(r);
        QCOMPARE(r->sender, QByteArray("k3x9"));
        QVERIFY(r->changes.remote());
        QVERIFY(!sent.remote());
        QCOMPARE(ids(r->changes.operationsAdded()), ids(sent.operationsAdded()));
        QCOMPARE(ids(r->changes.operationsChanged()), ids(sent.operationsChanged()));
        QCOMPARE(ids(r->changes.operationsRemoved()), ids(sent.operationsRemoved()));
        QCOMPARE(r->changes.balancesChanged(), sent.balancesChanged());
        QCOMPARE(ids(r->changes.accountsWritten()), ids(sent.accountsWritten()));
        QCOMPARE(r->changes.categoriesChanged(), categories);
        QVERIFY(r->changes.tablesToReload().isEmpty());
    }

    void oversizeNamesTables_data() {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("many ids") << qint64(1000000) << 3000;
        QTest::newRow("fewer, longer ids") << qint64(1000000000) << 1300;
    }
    // A set whose ids would not fit in one notification names the tables to read again instead.
    void oversizeNamesTables() {
        QFETCH(qint64, first);
        QFETCH(int, count);
        ChangeSet big;
        for (qint64 id = first; id < first + count; ++id) {
            big.operationAdded(id);
        }
        big.balanceMoved(5, 10, 10);
        const QByteArray payload = ServerLink::encode(big, "s1");
        QVERIFY(payload.size() <= ServerLink::payloadLimit);
        const std::optional<ServerLink::Received> r = ServerLink::decode(payload);
        QVERIFY(r);
        QCOMPARE(r->sender, QByteArray("s1"));
        QVERIFY(r->changes.operationsAdded().isEmpty());
        QCOMPARE(QSet<QString>(r->changes.tablesToReload()),
                 (QSet<QString>{QStringLiteral("BANKOPERATION"), QStringLiteral("BANKACCOUNT")}));
        QVERIFY(!r->changes.empty());
    }

    void decodeRefuses_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no sender") << QByteArray("1");
        QTest::newRow("other form") << QByteArray("2 s +1");
        QTest::newRow("not an id") << QByteArray("1 s +1,z!");
        QTest::newRow("negative id") << QByteArray("1 s -1,-5");
        QTest::newRow("unknown mark") << QByteArray("1 s #4");
        QTest::newRow("unknown table") << QByteArray("1 s !BANKOPERATION,PROFILES;DROP");
        QTest::newRow("double blank") << QByteArray("1 s  +1");
    }
    // A payload on the channel that is not one of ours is left aside, never half read.
    void decodeRefuses() {
        QFETCH(QByteArray, payload);
        QVERIFY(!ServerLink::decode(payload));
    }

    // A booking, an edit and a deletion by one program are told to the other within a second, by id;
    // a rolled-back command tells nobody, and a program is not told its own changes twice.
    void changesReachTheOtherProgram() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        ServerPeer writer(server.settings(), QStringLiteral("writer"));
        ServerPeer reader(server.settings(), QStringLiteral("reader"));
        const qint64 folder = writer.addFolder();
        reader.useFolder(folder);
        Heard heard(reader.db);
        const qint64 account = writer.account(QStringLiteral("Courant"), 100);
        QTRY_VERIFY_WITH_TIMEOUT(heard.any([&](const ChangeSet& c) { return c.accountsWritten().contains(account); }), 1000);
        heard.sets.clear();
        Heard own(writer.db);

        {
            Transaction tr(writer.db);
            writer.book(account, QStringLiteral("Annulée"), -5);
            // left without commit: rolled back
        }
        const qint64 rent = writer.book(account, QStringLiteral("Loyer"), -700);
        QTRY_COMPARE_WITH_TIMEOUT(heard.sets.size(), 1, 1000);
        QVERIFY(heard.sets[0].remote());
        QCOMPARE(ids(heard.sets[0].operationsAdded()), QList<qint64>{rent});
        QCOMPARE(heard.sets[0].balancesChanged(), QList<qint64>{account});

        BankOperationRow edited = *writer.bank->bankOperation(rent);
        edited.Amount = -720;
        QVERIFY(writer.ledger->amendOperation(edited));
        QTRY_COMPARE_WITH_TIMEOUT(heard.sets.size(), 2, 1000);
        QCOMPARE(ids(heard.sets[1].operationsChanged()), QList<qint64>{rent});
        writer.ledger->DeleteOperation(rent);
        QTRY_COMPARE_WITH_TIMEOUT(heard.sets.size(), 3, 1000);
        QCOMPARE(ids(heard.sets[2].operationsRemoved()), QList<qint64>{rent});
        QCOMPARE(heard.sets[2].balancesChanged(), QList<qint64>{account});
        // The writer heard only its own three commands, as its own.
        QCOMPARE(own.sets.size(), 3);
        QVERIFY(!own.any([](const ChangeSet& c) { return c.remote(); }));
    }

    // A notification that came in with the rows of a raw read reaches the listeners all the same.
    void heardThroughRawReads() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        ServerPeer writer(server.settings(), QStringLiteral("writer"));
        ServerPeer reader(server.settings(), QStringLiteral("reader"));
        reader.useFolder(writer.addFolder());
        const qint64 account = writer.account(QStringLiteral("Courant"), 0);
        reader.session.setAccount(account);
        QTRY_COMPARE_WITH_TIMEOUT(reader.ledger->accounts().size(), size_t(1), 1000);
        Heard heard(reader.db);
        const qint64 id = writer.book(account, QStringLiteral("Loyer"), -700);
        QThread::msleep(200); // the notification reaches the reader's socket, unread
        reader.ledger->RefreshOperationList(account, -1, true); // the raw read takes it in with its rows
        QTRY_VERIFY_WITH_TIMEOUT(heard.any([&](const ChangeSet& c) { return c.operationsAdded().contains(id); }), 1000);
    }

    // A command of a million lines elsewhere does not fit in a notification: the tables are named.
    void oversizeOnServer() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        ServerPeer writer(server.settings(), QStringLiteral("writer"));
        ServerPeer reader(server.settings(), QStringLiteral("reader"));
        const qint64 folder = writer.addFolder();
        reader.useFolder(folder);
        testsupport::Told heard(reader.db);
        const qint64 account = writer.account(QStringLiteral("Courant"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(heard.all.accountsWritten().contains(account), 1000);
        heard.all = ChangeSet();
        heard.times = 0;
        {
            Transaction tr(writer.db);
            for (int i = 0; i < 2500; ++i) {
                writer.book(account, QStringLiteral("Ligne %1").arg(i), 1);
            }
            tr.commit();
        }
        QTRY_VERIFY_WITH_TIMEOUT(heard.times > 0, 2000);
        QVERIFY(heard.all.tablesToReload().contains(QStringLiteral("BANKOPERATION")));
        QVERIFY(heard.all.tablesToReload().contains(QStringLiteral("BANKACCOUNT")));
        QVERIFY(heard.all.operationsAdded().isEmpty());
    }

    // A connection cut by the server is said, refuses commands without writing, comes back by itself,
    // tells everything to be read again and hears the others' changes again.
    void lostConnectionComesBack() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        ServerPeer writer(server.settings(), QStringLiteral("writer"));
        ServerPeer reader(server.settings(), QStringLiteral("reader"));
        const qint64 folder = writer.addFolder();
        reader.useFolder(folder);
        const qint64 account = writer.account(QStringLiteral("Courant"), 0);
        reader.db.link().setRetryDelays(200, 800);
        QSignalSpy lost(&reader.db.link(), &ServerLink::connectionLost);
        QSignalSpy restored(&reader.db.link(), &ServerLink::connectionRestored);
        const auto cut = [&] {
            const qint64 pid = reader.db.scalar(QStringLiteral("SELECT pg_backend_pid()"));
            QVERIFY(writer.db.value(QStringLiteral("SELECT pg_terminate_backend(?, 5000)"), {pid}).toBool());
        };
        const qint64 before = writer.db.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION"));

        // A command that meets the cut fails in French, and so does the next one while it lasts.
        cut();
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                reader.book(account, QStringLiteral("Perdue"), -1);
                QFAIL("a command went through a lost connection");
            } catch (const DbError& e) {
                QCOMPARE(e.text(), ServerLink::lostError().text());
            }
            QVERIFY(reader.db.link().lost());
        }
        QCOMPARE(lost.count(), 1);
        testsupport::Told heard(reader.db);
        QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 5000);
        QVERIFY(!reader.db.link().lost());
        const QStringList tables = ServerLink::changeTables();
        QCOMPARE(heard.all.tablesToReload(), QSet<QString>(tables.begin(), tables.end()));
        QCOMPARE(writer.db.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION")), before);

        // Back, it hears the others again and writes again.
        const qint64 id = writer.book(account, QStringLiteral("Après"), 3);
        QTRY_VERIFY_WITH_TIMEOUT(heard.all.operationsAdded().contains(id), 1000);
        QVERIFY(reader.book(account, QStringLiteral("Revenue"), 4) > 0);

        // A cut while nothing runs is seen without a command.
        cut();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 2, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 2, 5000);
    }
};

CARTOVANEL_TEST(ServerLinkTest)
#include "ServerLinkTest.moc"
