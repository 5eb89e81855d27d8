// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/AccountListView.h"
#include "app/windows/BalancePanel.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/MiniChart.h"
#include "app/windows/TMainForm.h"
#include "data/Format.h"
#include "data/ServerLink.h"
#include "ledger/AccountEvolution.h"
#include "ledger/Ledger.h"
#include "support/ServerPeer.h"
#include "support/TestMain.h"
#include "support/TestServer.h"
#include "support/windows/WindowFixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace {

// One program's window parts over a server folder (the grid's model, the balances, the account list,
// the mini chart, as the main window composes them), and another program writing to the same folder.
struct TwoPrograms {
    explicit TwoPrograms(const TestServer& server) : writer(server.settings(), QStringLiteral("writer")) {
        f.core->db.openServer(server.settings());
        folder = writer.addFolder();
        account = writer.account(QStringLiteral("Compte courant"), 500);
        other = writer.account(QStringLiteral("Livret"), 20);
        today = f.clock->today();
        first = writer.book(account, QStringLiteral("Boulangerie"), -4.5, today);
        f.core->session.setFolder(folder, QStringLiteral("Maison"));
        ledger = std::make_unique<Ledger>(*f.core->bank, f.core->dm1.get());
        model = std::make_unique<LedgerGridModel>(*ledger);
        QFont bold;
        bold.setBold(true);
        balances = std::make_unique<BalancePanel>(*ledger, bold);
        list = std::make_unique<AccountListView>(*f.ctx, *ledger);
        chart = std::make_unique<MiniChart>(*f.ctx, *ledger);
        ledger->RefreshBankAccountList(account);
        ledger->RefreshBankAccount(account);
    }
    QString label(const char* name) const { return balances->findChild<QLabel*>(QLatin1String(name))->text(); }
    // The chart's balance at the end of today, as drawn and as a fresh read of the server gives it.
    static double todayOf(const AccountEvolution& ev, const QDate& today) {
        for (const auto& p : ev.dailyBalance) {
            if (p.date == today) {
                return p.value;
            }
        }
        return -1e9;
    }
    double chartToday() const { return todayOf(chart->evolution(), today); }
    double serverToday() const {
        return todayOf(accountEvolution(f.core->db, folder, account, today.year(), today), today);
    }
    // The server ends this program's connection, as an administrator or a restart would.
    void cut() const {
        const qint64 pid = f.core->db.scalar(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(writer.db.value(QStringLiteral("SELECT pg_terminate_backend(?, 5000)"), {pid}).toBool());
    }
    static QString money(double v) { return Format::money(v, QStringLiteral("€")); }

    WindowFixture f;
    ServerPeer writer;
    qint64 folder = -1, account = -1, other = -1, first = -1;
    QDate today;
    std::unique_ptr<Ledger> ledger;
    std::unique_ptr<LedgerGridModel> model;
    std::unique_ptr<BalancePanel> balances;
    std::unique_ptr<AccountListView> list;
    std::unique_ptr<MiniChart> chart;
};

} // namespace

class LiveWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Another program's booking, edit and deletion reach this window's grid, balances, account list and
    // chart within a second, by the line, while the user's selection stays where it was.
    void windowFollowsAnotherProgram() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        TwoPrograms p(server);
        LedgerGridModel& m = *p.model;
        QVERIFY(m.rowOfOperation(p.first) >= 0);
        QVERIFY(m.selectOperation(p.first));
        QCOMPARE(p.label("Lab_EstimatedBalance"), TwoPrograms::money(495.5));
        const double chartBefore = p.chartToday();
        // The grid is not moved to the selection by what happens elsewhere.
        QSignalSpy selectionTold(&m, &LedgerGridModel::selectionChanged);

        const qint64 rent = p.writer.book(p.account, QStringLiteral("Loyer"), -300, p.today);
        QTRY_VERIFY_WITH_TIMEOUT(m.rowOfOperation(rent) >= 0, 1000);
        QCOMPARE(m.selectedOperationId(), p.first);
        QCOMPARE(m.line(m.rowOfOperation(rent))->Amount, -300.0);
        QTRY_COMPARE_WITH_TIMEOUT(p.label("Lab_EstimatedBalance"), TwoPrograms::money(195.5), 1000);
        QCOMPARE(p.ledger->accounts()[0].EstimatedBalance, 195.5);
        QCOMPARE(p.chartToday(), chartBefore - 300);
        QCOMPARE(p.chartToday(), p.serverToday());

        BankOperationRow edited = *p.writer.bank->bankOperation(rent);
        edited.Amount = -310;
        edited.Title = QStringLiteral("Loyer janvier");
        QVERIFY(p.writer.ledger->amendOperation(edited));
        QTRY_COMPARE_WITH_TIMEOUT(m.line(m.rowOfOperation(rent))->Title, QStringLiteral("Loyer janvier"), 1000);
        QCOMPARE(m.line(m.rowOfOperation(rent))->Amount, -310.0);
        QTRY_COMPARE_WITH_TIMEOUT(p.label("Lab_EstimatedBalance"), TwoPrograms::money(185.5), 1000);
        QCOMPARE(p.chartToday(), chartBefore - 310);
        QCOMPARE(p.chartToday(), p.serverToday());
        QCOMPARE(m.selectedOperationId(), p.first);

        p.writer.ledger->DeleteOperation(rent);
        QTRY_COMPARE_WITH_TIMEOUT(m.rowOfOperation(rent), -1, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(p.label("Lab_EstimatedBalance"), TwoPrograms::money(495.5), 1000);
        QCOMPARE(p.chartToday(), chartBefore);
        QCOMPARE(m.selectedOperationId(), p.first);
        QCOMPARE(selectionTold.count(), 0);

        // Another account's booking moves only its line of the list.
        p.writer.book(p.other, QStringLiteral("Intérêts"), 1.25, p.today);
        QTRY_COMPARE_WITH_TIMEOUT(p.ledger->accounts()[1].EstimatedBalance, 21.25, 1000);
        QCOMPARE(p.label("Lab_EstimatedBalance"), TwoPrograms::money(495.5));

        // A change too large to be named line by line reloads the ledger, the selection kept.
        {
            Transaction tr(p.writer.db);
            for (int i = 0; i < 2500; ++i) {
                p.writer.book(p.account, QStringLiteral("Import %1").arg(i), 1, p.today.addDays(-1));
            }
            tr.commit();
        }
        QTRY_COMPARE_WITH_TIMEOUT(p.ledger->lines().size(), size_t(2502), 3000);
        QCOMPARE(m.selectedOperationId(), p.first);
        QTRY_COMPARE_WITH_TIMEOUT(p.label("Lab_EstimatedBalance"), TwoPrograms::money(2995.5), 1000);

        // The selected line deleted elsewhere: the selection stays on its place, and is told.
        const int place = m.selectedRow();
        selectionTold.clear();
        p.writer.ledger->DeleteOperation(p.first);
        QTRY_COMPARE_WITH_TIMEOUT(selectionTold.count(), 1, 1000);
        QCOMPARE(m.rowOfOperation(p.first), -1);
        QCOMPARE(m.selectedRow(), std::min(place, static_cast<int>(p.ledger->lines().size()) - 1));
        QVERIFY(m.selectedOperationId() >= 0);
    }

    // The account shown, deleted elsewhere, gives its place to the first of the list.
    void shownAccountDeletedElsewhere() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        TwoPrograms p(server);
        const qint64 interest = p.writer.book(p.other, QStringLiteral("Intérêts"), 1.25, p.today);
        p.writer.ledger->DeleteBankAccount(p.account);
        QTRY_COMPARE_WITH_TIMEOUT(p.f.core->session.accountId(), p.other, 1000);
        QCOMPARE(p.ledger->accounts().size(), size_t(1));
        QCOMPARE(p.ledger->linesAccount(), p.other);
        QVERIFY(p.model->rowOfOperation(interest) >= 0);
        QCOMPARE(p.model->rowOfOperation(p.first), -1);
        QCOMPARE(p.label("Lab_EstimatedBalance"), TwoPrograms::money(21.25));
    }

    // A lost connection is said in the main window's status bar, and its return too.
    void statusBarTellsTheConnection() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        TwoPrograms p(server);
        p.f.core->db.link().setRetryDelays(300, 1000);
        TMainForm form(*p.f.ctx);
        QStatusBar* bar = form.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
        QVERIFY(bar);
        QVERIFY(bar->currentMessage().isEmpty());
        p.cut();
        QTRY_COMPARE_WITH_TIMEOUT(bar->currentMessage(), QStringLiteral("Connexion au serveur perdue, nouvelle tentative…"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(bar->currentMessage(), QStringLiteral("Connexion au serveur rétablie"), 5000);
    }

    // Back from a lost connection, the grid, the figures and the chart show what was written meanwhile.
    void partsReadAgainAfterLoss() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        TwoPrograms p(server);
        p.f.core->db.link().setRetryDelays(300, 1000);
        QSignalSpy restored(&p.f.core->db.link(), &ServerLink::connectionRestored);
        QVERIFY(p.model->selectOperation(p.first));
        p.cut();
        QTRY_VERIFY_WITH_TIMEOUT(p.f.core->db.link().lost(), 3000);
        const qint64 missed = p.writer.book(p.account, QStringLiteral("Pendant la coupure"), -50, p.today);
        QCOMPARE(p.model->rowOfOperation(missed), -1);
        QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 5000);
        QVERIFY(p.model->rowOfOperation(missed) >= 0);
        QCOMPARE(p.model->selectedOperationId(), p.first);
        QCOMPARE(p.label("Lab_EstimatedBalance"), TwoPrograms::money(445.5));
        QCOMPARE(p.chartToday(), p.serverToday());
    }
};

CARTOVANEL_TEST(LiveWindowTest)
#include "LiveWindowTest.moc"
