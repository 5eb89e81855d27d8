// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/Reports.h"
#include "reporting/ReportRenderer.h"
#include "reporting/windows/TViewBankStat.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include "ReportFixture.h"
#include "StatFolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

static void initReportResources() { Q_INIT_RESOURCE(resources); }

namespace {

struct CurrencyFixture : ReportFixture {
    CurrencyFixture() {
        initReportResources();
        // The second account is kept in pounds.
        db().execute(QStringLiteral("UPDATE BANKACCOUNT SET CurrencySymbol=? WHERE Id=?"), {QStringLiteral("£"), other});
    }
};

int columnOf(const ReportRenderer& r, const QString& format) {
    for (size_t c = 0; c < r.layout().columns.size(); ++c) {
        if (r.layout().columns[c].format.startsWith(format)) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

} // namespace

// A report's amounts are in the currency of the account they belong to.
class ReportCurrencyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The statement of an account kept in pounds shows pounds, also through a user's copy of the report
    // written before accounts had a currency of their own.
    void statementInTheAccountsCurrency_data() {
        QTest::addColumn<bool>("oldCopy");
        QTest::newRow("shipped report") << false;
        QTest::newRow("older copy of the user") << true;
    }
    void statementInTheAccountsCurrency() {
        QFETCH(bool, oldCopy);
        CurrencyFixture f;
        f.op(f.other, QDate(2025, 1, 10), QStringLiteral("Dépôt"), 200, {}, {}, true);
        f.op(f.other, QDate(2025, 2, 10), QStringLiteral("Retrait"), -50);
        Reports reports(*f.core->bank, f.core->paths);
        if (oldCopy) {
            QDir().mkpath(f.root() + QStringLiteral("Reports"));
            QFile rpt(f.root() + QStringLiteral("Reports/BankAcount.rpt"));
            QVERIFY(rpt.open(QIODevice::WriteOnly));
            rpt.write("Relevé\nSELECT BANKACCOUNT.Title AS AccountTitle, BANKOPERATION.OperationDate, "
                      "BANKOPERATION.Title, BANKOPERATION.Amount, 0 AS Opening\nFROM BANKOPERATION INNER JOIN "
                      "BANKACCOUNT ON BANKACCOUNT.Id=BANKOPERATION.Id_Bank\nWHERE BANKACCOUNT.Id=-1\nORDER BY "
                      "BANKOPERATION.OperationDate\n");
        }
        const ReportRequest r = Reports::statement(f.other, QDate(2025, 1, 1), QDate(2025, 12, 31));
        const ReportRenderer renderer = reports.render(r, reports.run(r));
        QCOMPARE(renderer.expand(QStringLiteral("${CURRENCYSYMBOL}"), 0, 0), QStringLiteral("£"));
        QCOMPARE(renderer.cellText(0, columnOf(renderer, QStringLiteral("credit"))), QStringLiteral("200,00 £"));
        QCOMPARE(renderer.cellText(1, columnOf(renderer, QStringLiteral("debit"))), QStringLiteral("50,00 £"));
        QCOMPARE(renderer.cellText(1, columnOf(renderer, QStringLiteral("running"))), QStringLiteral("150,00 £"));
        QCOMPARE(renderer.expand(QStringLiteral("${SUM:5}"), 1, 0), QStringLiteral("50,00 £"));

        // The account in euros of the same folder keeps the euro.
        f.op(f.account, QDate(2025, 1, 10), QStringLiteral("Salaire"), 1000);
        const ReportRequest e = Reports::statement(f.account, QDate(2025, 1, 1), QDate(2025, 12, 31));
        const ReportRenderer euros = reports.render(e, reports.run(e));
        QCOMPARE(euros.cellText(0, columnOf(euros, QStringLiteral("credit"))), QStringLiteral("1000,00 €"));
    }

    // The standing orders of a folder whose accounts are kept in two currencies: each order in its
    // account's currency, and the total one figure per currency rather than a sum of both.
    void standingOrdersOverTwoCurrencies() {
        CurrencyFixture f;
        f.automatic(AutomaticKind::Debit, QStringLiteral("Loyer"), 650, 5);
        f.automatic(AutomaticKind::Debit, QStringLiteral("Assurance"), 42.3, 10);
        BankAutomaticRow uk;
        uk.Id_File = f.folder;
        uk.OperationType = AutomaticKind::Debit;
        uk.Title = QStringLiteral("Abonnement");
        uk.Id_Bank = f.other;
        uk.Amount = 12.5;
        uk.Day = 1;
        f.bank().insertBankAutomatic(uk);
        Reports reports(*f.core->bank, f.core->paths);
        const ReportRequest r = Reports::automatic(f.folder, AutomaticKind::Debit);
        const ReportRenderer renderer = reports.render(r, reports.run(r));
        const int amount = columnOf(renderer, QStringLiteral("money"));
        QStringList cells;
        for (int row = 0; row < static_cast<int>(renderer.data().rows.size()); ++row) {
            cells << renderer.cellText(row, amount);
        }
        QCOMPARE(cells, (QStringList{"12,50 £", "42,30 €", "650,00 €"}));
        QCOMPARE(renderer.expand(QStringLiteral("${SUM:%1}").arg(amount + 1), 0, 0),
                 QStringLiteral("12,50 £ ; 692,30 €"));
        // Mixed rows: the variable stays the program's own.
        QCOMPARE(renderer.expand(QStringLiteral("${CURRENCYSYMBOL}"), 0, 0), f.session().currencySymbol);

        // With the folder in pounds alone, the total is one figure again.
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET CurrencySymbol='£'"));
        const ReportRenderer pounds = reports.render(r, reports.run(r));
        QCOMPARE(pounds.expand(QStringLiteral("${SUM:%1}").arg(amount + 1), 0, 0), QStringLiteral("704,80 £"));
        QCOMPARE(pounds.expand(QStringLiteral("${CURRENCYSYMBOL}"), 0, 0), QStringLiteral("£"));
    }

    // The statistics of an account are in its currency; over every account, in the one they share, and
    // without a symbol, saying why, when they have several.
    void statisticsInTheAccountsCurrency() {
        StatFolderT<WindowFixture> s;
        s.f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET CurrencySymbol='£'"));
        s.f.session().setAccount(s.current);
        s.f.clock->set(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        TViewBankStat w(*s.f.ctx, Stats::Chart::ExpenseCategories);
        auto* total = w.findChild<QLabel*>(QStringLiteral("Lab_Total"));
        QCOMPARE(total->text(), QStringLiteral("Total : 812,34 £"));
        auto* account = w.findChild<QComboBox*>(QStringLiteral("Cbx_Account"));
        account->setCurrentIndex(0); // "Tous les comptes", all in pounds
        QCOMPARE(total->text(), QStringLiteral("Total : 912,34 £"));

        s.f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET CurrencySymbol='₿' WHERE Id=?"), {s.savings});
        TViewBankStat mixed(*s.f.ctx, Stats::Chart::ExpenseCategories);
        auto* mixedAccount = mixed.findChild<QComboBox*>(QStringLiteral("Cbx_Account"));
        mixedAccount->setCurrentIndex(mixedAccount->findData(s.savings));
        QCOMPARE(mixed.findChild<QLabel*>(QStringLiteral("Lab_Total"))->text(), QStringLiteral("Total : 100,00 ₿"));
        mixedAccount->setCurrentIndex(0);
        QCOMPARE(mixed.findChild<QLabel*>(QStringLiteral("Lab_Total"))->text(),
                 QStringLiteral("Total : 912,34 (comptes en plusieurs devises, sans conversion)"));
    }
};

CARTOVANEL_TEST(ReportCurrencyTest)
#include "ReportCurrencyTest.moc"
