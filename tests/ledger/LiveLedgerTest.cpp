// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/ServerLink.h"
#include "support/ServerPeer.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

const AccountLine* lineOf(const Ledger& ledger, qint64 accountId) {
    const auto& list = ledger.accounts();
    const auto it = std::find_if(list.begin(), list.end(), [=](const AccountLine& l) { return l.Id == accountId; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

// Two programs on one server folder: what one writes, the other's ledger model follows by itself.
class LiveLedgerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The figures of the account shown and the account list follow another program's booking, edit
    // and deletion, read again from the server; an account added elsewhere joins the list.
    void balancesAndListFollow() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        ServerPeer writer(server.settings(), QStringLiteral("writer"));
        ServerPeer reader(server.settings(), QStringLiteral("reader"));
        reader.useFolder(writer.addFolder());
        const qint64 current = writer.account(QStringLiteral("Courant"), 100);
        const qint64 savings = writer.account(QStringLiteral("Livret"), 50);
        reader.session.setAccount(current);
        // Accounts made elsewhere join the list.
        QTRY_COMPARE_WITH_TIMEOUT(reader.ledger->accounts().size(), size_t(2), 1000);
        QSignalSpy moved(reader.ledger.get(), &Ledger::balancesChanged);

        // What the writer stored is what the reader shows.
        const auto stored = [&](qint64 id) { return *writer.bank->bankAccount(id); };
        const double real = stored(current).RealBalance;
        const qint64 rent = writer.book(current, QStringLiteral("Loyer"), -30.25);
        QTRY_COMPARE_WITH_TIMEOUT(reader.session.estimatedBalance(), 69.75, 1000);
        QCOMPARE(reader.session.realBalance(), real);
        QCOMPARE(lineOf(*reader.ledger, current)->EstimatedBalance, 69.75);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).value<QList<qint64>>(), QList<qint64>{current});

        // Checked elsewhere: the real balance moves too.
        writer.ledger->ToggleCheck(rent);
        QTRY_COMPARE_WITH_TIMEOUT(reader.session.realBalance(), real - 30.25, 1000);
        // Moved to the other account: both figures follow, the one shown and the list's line.
        BankOperationRow edited = *writer.bank->bankOperation(rent);
        edited.Id_Bank = savings;
        QVERIFY(writer.ledger->amendOperation(edited));
        QTRY_COMPARE_WITH_TIMEOUT(lineOf(*reader.ledger, savings)->EstimatedBalance, 19.75, 1000);
        QCOMPARE(lineOf(*reader.ledger, savings)->RealBalance, stored(savings).RealBalance);
        QCOMPARE(reader.session.realBalance(), real);
        QCOMPARE(reader.session.estimatedBalance(), 100.0);
        writer.ledger->DeleteOperation(rent);
        QTRY_COMPARE_WITH_TIMEOUT(lineOf(*reader.ledger, savings)->EstimatedBalance, 50.0, 1000);

        const qint64 third = writer.account(QStringLiteral("Carte"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(lineOf(*reader.ledger, third), 1000);
        QCOMPARE(reader.session.accountId(), current);
        QCOMPARE(reader.ledger->accounts()[static_cast<size_t>(reader.ledger->selectedAccountRow())].Id, current);
    }

    // Back from a lost connection, the figures changed meanwhile are read again.
    void figuresReadAgainAfterLoss() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        ServerPeer writer(server.settings(), QStringLiteral("writer"));
        ServerPeer reader(server.settings(), QStringLiteral("reader"));
        reader.useFolder(writer.addFolder());
        const qint64 current = writer.account(QStringLiteral("Courant"), 10);
        reader.session.setAccount(current);
        QTRY_COMPARE_WITH_TIMEOUT(reader.ledger->accounts().size(), size_t(1), 1000);
        reader.ledger->reloadStoredBalances();
        QCOMPARE(reader.session.estimatedBalance(), 10.0);
        reader.db.link().setRetryDelays(300, 300);
        QSignalSpy lost(&reader.db.link(), &ServerLink::connectionLost);
        QSignalSpy restored(&reader.db.link(), &ServerLink::connectionRestored);
        const qint64 pid = reader.db.scalar(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(writer.db.value(QStringLiteral("SELECT pg_terminate_backend(?, 5000)"), {pid}).toBool());
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 3000);
        // Booked while the reader hears nothing.
        writer.book(current, QStringLiteral("Pendant la coupure"), 5);
        QCOMPARE(reader.session.estimatedBalance(), 10.0);
        QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(reader.session.estimatedBalance(), 15.0, 1000);
        QCOMPARE(lineOf(*reader.ledger, current)->EstimatedBalance, 15.0);
    }
};

CARTOVANEL_TEST(LiveLedgerTest)
#include "LiveLedgerTest.moc"
