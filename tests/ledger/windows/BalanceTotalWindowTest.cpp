// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BalanceFixture.h"
#include "app/windows/BalancePanel.h"
#include "ledger/windows/TBankSearchResult.h"
#include "ledger/windows/TViewBankBalanceTotal.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// Checks how account balances and amounts reach the screen: in the panel that follows the ledger,
// in the totals window and in the search result grid. Each test builds its own windowed fixture,
// so no state passes from one to the next. Figures start as stored account balances, booked
// operations or plain arguments, go through the ledger's sums where there are any, and are
// compared as the text the widgets display. The amount still to check is the estimated balance
// minus the real one. The recompute test also follows control back, from the assign button through
// a confirmation to the stored balances.
class BalanceTotalWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives both balances and the text of estimated minus real: 87.5 - 100 reads "-12,50
    // €".
    void notCheckedText_data() {
        QTest::addColumn<double>("real");
        QTest::addColumn<double>("estimated");
        QTest::addColumn<QString>("text");
        QTest::newRow("equal") << 100.0 << 100.0 << "0,00 €";
        // In binary doubles 0.1 + 0.2 is slightly more than 0.3, so the difference is a tiny
        // negative number; plain rounding to two decimals would keep its minus sign.
        QTest::newRow("float noise below zero") << (0.1 + 0.2) << 0.3 << "0,00 €";
        QTest::newRow("float noise above zero") << 0.3 << (0.1 + 0.2) << "0,00 €";
        QTest::newRow("negative") << 100.0 << 87.5 << "-12,50 €";
        QTest::newRow("large") << 0.0 << 1234567.891 << "1234567,89 €";
    }

    // The panel draws the current account's figures as soon as the ledger shows them, blank before an
    // account was read and again once the folder's data is forgotten.
    void panelFollowsTheLedger() {
        WithWindows<BalanceFixture> f;
        const qint64 id = f.account(QStringLiteral("Courant"), 100, 250);
        BalancePanel panel(*f.ledger, QFont());
        // The labels are read again at every call, so one lambda serves before and after each
        // change of the ledger.
        const auto texts = [&panel] {
            QStringList t;
            for (const char* name : {"Lab_RealBalance", "Lab_EstimatedBalance", "Lab_NotChecked"}) {
                t << panel.findChild<QLabel*>(QLatin1String(name))->text();
            }
            return t;
        };
        // The account exists in the database by now, but none has been made current, so the panel
        // has nothing to show.
        QCOMPARE(texts(), (QStringList{QString(), QString(), QString()}));
        f.makeCurrent(id);
        QCOMPARE(texts(), (QStringList{"100,00 €", "250,00 €", "150,00 €"}));
        // With true the amount goes to both balances: 100 - 20.5 = 79.5 and 250 - 20.5 = 229.5.
        // Their difference therefore stays at 150.
        f.ledger->CalculBankBalance(id, true, -20.5);
        QCOMPARE(texts(), (QStringList{"79,50 €", "229,50 €", "150,00 €"}));
        f.ledger->clear();
        QCOMPARE(texts(), (QStringList{QString(), QString(), QString()}));
    }

    // The amount still to check never shows "-0,00".
    void notCheckedText() {
        QFETCH(double, real);
        QFETCH(double, estimated);
        QFETCH(QString, text);
        WithWindows<BalanceFixture> f;
        f.session().setBalances(real, estimated);
        // The formatting function and the window get the same pair, so the two cannot drift apart
        // in how they write it.
        QCOMPARE(balanceTexts(real, estimated, QStringLiteral("€")).notChecked, text);
        TViewBankBalanceTotal view(*f.ctx, {{QStringLiteral("€"), real, estimated}});
        QCOMPARE(view.findChild<QLabel*>("Lab_NotChecked")->text(), text);
    }

    // The totals sum the stored balances of the folder's accounts only, in a window without assignment.
    void folderTotals() {
        WithWindows<BalanceFixture> f;
        // A folder without accounts still gives one euro entry at zero, not an empty list.
        QCOMPARE(f.ledger->folderTotals(), (std::vector<CurrencyTotals>{{QStringLiteral("€"), 0.0, 0.0}}));
        const qint64 other = f.addFolder(QStringLiteral("Autre"), false);
        f.account(QStringLiteral("A"), 10, 15);
        f.account(QStringLiteral("B"), -30, -40);
        // This account belongs to the other folder; if the folder filter failed, a £ entry of 1000
        // would appear in the totals.
        f.account(QStringLiteral("X"), 1000, 1000, other, QStringLiteral("£"));
        const std::vector<CurrencyTotals> totals = f.ledger->folderTotals();
        // 10 - 30 = -20 real and 15 - 40 = -25 estimated, which leaves -25 - (-20) = -5 to check.
        QCOMPARE(totals, (std::vector<CurrencyTotals>{{QStringLiteral("€"), -20.0, -25.0}}));
        TViewBankBalanceTotal view(*f.ctx, totals);
        // Children of a hidden window report isVisible() as false, so the window has to be shown
        // before the checks on hidden widgets mean anything.
        view.show();
        QVERIFY(!view.findChild<QLabel*>("Lab_Currencies")->isVisible());
        QCOMPARE(view.windowTitle(), QStringLiteral("Totaux des soldes des comptes banques"));
        QCOMPARE(view.findChild<QLabel*>("Lab_RealBalance")->text(), QStringLiteral("-20,00 €"));
        QCOMPARE(view.findChild<QLabel*>("Lab_EstimatedBalance")->text(), QStringLiteral("-25,00 €"));
        QCOMPARE(view.findChild<QLabel*>("Lab_NotChecked")->text(), QStringLiteral("-5,00 €"));
        // No account id was passed to the window, so there is nothing to assign to and the button
        // stays hidden.
        QVERIFY(!view.findChild<QPushButton*>("Btn_Assign")->isVisible());
        QTest::mouseClick(view.findChild<QPushButton*>("Btn_Close"), Qt::LeftButton);
        QVERIFY(!view.isVisible());
    }

    // Accounts kept in other currencies are summed apart, one figure per currency in the order of the
    // list, and the window says why there is more than one.
    void folderTotalsByCurrency() {
        WithWindows<BalanceFixture> f;
        f.account(QStringLiteral("Courant"), 100, 150);
        f.account(QStringLiteral("Compte UK"), 40, 40, -1, QStringLiteral("£"));
        // The second euro account comes after the pound one, yet joins the first entry: 100 + 20 =
        // 120 and 150 + 20 = 170.
        f.account(QStringLiteral("Livret"), 20, 20);
        f.account(QStringLiteral("Portefeuille"), 0.5, 0.75, -1, QStringLiteral("₿"));
        const std::vector<CurrencyTotals> totals = f.ledger->folderTotals();
        QCOMPARE(totals, (std::vector<CurrencyTotals>{{QStringLiteral("€"), 120, 170},
                                                      {QStringLiteral("£"), 40, 40},
                                                      {QStringLiteral("₿"), 0.5, 0.75}}));
        TViewBankBalanceTotal view(*f.ctx, totals);
        view.show();
        QCOMPARE(view.findChild<QLabel*>("Lab_RealBalance")->text(),
                 QStringLiteral("120,00 €\n40,00 £\n0,50 ₿"));
        QCOMPARE(view.findChild<QLabel*>("Lab_EstimatedBalance")->text(),
                 QStringLiteral("170,00 €\n40,00 £\n0,75 ₿"));
        // Each line is its own currency's difference: 170 - 120, 40 - 40 and 0.75 - 0.5. A zero
        // keeps its line, so the three labels stay aligned.
        QCOMPARE(view.findChild<QLabel*>("Lab_NotChecked")->text(), QStringLiteral("50,00 €\n0,00 £\n0,25 ₿"));
        QVERIFY(view.findChild<QLabel*>("Lab_Currencies")->isVisible());
    }

    // A search over every account shows each line's amount in its own account's currency; a search of
    // the current account, in that account's.
    void searchResultInEachAccountsCurrency() {
        WithWindows<BalanceFixture> f;
        const qint64 euros = f.account(QStringLiteral("Courant"));
        const qint64 pounds = f.account(QStringLiteral("Compte UK"), 0, 0, -1, QStringLiteral("£"));
        SearchLine a, b;
        a.IdOperation = 1;
        a.OperationAmount = -12.5;
        b.IdOperation = 2;
        b.OperationAmount = 40;
        TBankSearchResult all(*f.ctx, std::vector<FolderSearchLine>{{a, euros, QStringLiteral("Courant")},
                                                                     {b, pounds, QStringLiteral("Compte UK")}});
        const QAbstractItemModel* m = all.Grid_SearchResult->model();
        QCOMPARE(m->index(0, 4).data().toString(), QStringLiteral("-12,50 €"));
        QCOMPARE(m->index(1, 4).data().toString(), QStringLiteral("40,00 £"));
        // A plain SearchLine is passed without an account, so the pound account must be current
        // before the window is built.
        f.session().setAccount(pounds);
        TBankSearchResult one(*f.ctx, std::vector<SearchLine>{b});
        QCOMPARE(one.Grid_SearchResult->model()->index(0, 4).data().toString(), QStringLiteral("40,00 £"));
    }

    // Recomputation sums the account's own operations; the window stores them only once confirmed.
    void recomputeAndAssign() {
        WithWindows<BalanceFixture> f;
        const qint64 other = f.addFolder(QStringLiteral("Autre"), false);
        const qint64 id = f.account(QStringLiteral("Courant"), 1, 2);
        const qint64 second = f.account(QStringLiteral("Livret"));
        // Only checked operations count as real: 100 - 30.25 = 69.75. The estimate adds the
        // unchecked ones: 69.75 - 50 + 12.5 = 32.25. The 999 and 777 bookings must stay out.
        f.operation(id, 100, true);
        f.operation(id, -30.25, true);
        f.operation(id, -50, false);
        f.operation(id, 12.5, false);
        f.operation(second, 999, true);
        f.operation(id, 777, true, other); // booked under another folder
        f.makeCurrent(id);
        const auto [real, estimated] = f.ledger->recomputeBalances(id);
        QCOMPARE(real, 69.75);
        QCOMPARE(estimated, 32.25);
        // An id that belongs to no account gives two zeros rather than an error.
        QCOMPARE(f.ledger->recomputeBalances(id + 100), std::make_pair(0.0, 0.0));

        // Passing the account id is what makes the assign button appear. The leading spaces of the
        // title are trimmed by the window.
        TViewBankBalanceTotal view(*f.ctx, {{QStringLiteral("€"), real, estimated}}, id,
                                   QStringLiteral("  Calcul des soldes du compte banque"));
        // The window writes through this handler. It captures the fixture by reference, which
        // holds because the view is declared later and so destroyed first.
        view.setAssignHandler([&f](qint64 a, double r, double e) { f.ledger->assignBalances(a, r, e); });
        view.show();
        QCOMPARE(view.windowTitle(), QStringLiteral("Calcul des soldes du compte banque"));
        QPushButton* assign = view.findChild<QPushButton*>("Btn_Assign");
        QVERIFY(assign->isVisible());

        // The answer is queued before the click, since the confirmation is asked while the click
        // is being handled.
        f.dialogs.confirmAnswers.enqueue(false);
        QTest::mouseClick(assign, Qt::LeftButton);
        QCOMPARE(f.dialogs.last("confirm"),
                 QStringLiteral("Confirmez-vous l'affectation des soldes recalculés au compte banque ?"));
        // After a refusal the account keeps the balances 1 and 2 it was created with, in the
        // database and in the session.
        QCOMPARE(f.stored(id), std::make_pair(1.0, 2.0));
        QCOMPARE(f.session().realBalance(), 1.0);

        f.dialogs.confirmAnswers.enqueue(true);
        QTest::mouseClick(assign, Qt::LeftButton);
        QCOMPARE(f.stored(id), std::make_pair(69.75, 32.25));
        QCOMPARE(f.session().realBalance(), 69.75);
        QCOMPARE(f.session().estimatedBalance(), 32.25);
        QVERIFY(view.assigned());
    }
};

// The moc include has to follow, because a Q_OBJECT class declared in a .cpp file needs its
// generated code there.
CARTOVANEL_TEST(BalanceTotalWindowTest)
#include "BalanceTotalWindowTest.moc"
