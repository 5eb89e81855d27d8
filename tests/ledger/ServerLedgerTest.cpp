// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "data/TextFold.h"
#include "ledger/AccountEvolution.h"
#include "ledger/Ledger.h"
#include "ledger/Search.h"
#include "ledger/Transfer.h"
#include "reporting/Statistics.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A core whose database is a fresh one on the test server, with a current folder and a ledger on it.
struct ServerCore {
    // The steps depend on each other: dm1 must exist to insert the profile, the profile's id
    // becomes the session's folder, and the ledger takes the bank module created once the server
    // database is open.
    explicit ServerCore(const ServerSettings& server) {
        core = std::make_unique<Core>(AppPaths::at(dir.path()));
        core->createModule1();
        core->db.openServer(server);
        core->createModuleBank();
        core->createModuleObject();
        ProfileRow p;
        p.LoginName = QStringLiteral("Maison");
        folder = core->dm1->insertProfile(p);
        core->session.setFolder(folder, p.LoginName);
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
    }
    Database& db() const { return core->db; }

    qint64 account(const QString& title, double opening) {
        BankAccountRow r = core->bank->newBankAccount();
        r.Id_File = folder;
        r.Title = title;
        r.CurrencySymbol = QStringLiteral("€");
        // The account has no id yet, hence -1; addBankAccount() takes the opening row along with
        // the account and returns the new id. The date is the last day of 2025, so the amount
        // comes before any operation of the 2026 chart.
        BankOperationRow o = operation(-1, QStringLiteral("Solde initial"), opening, QDate(2025, 12, 31));
        return ledger->addBankAccount(r, o);
    }
    // Only builds the row, from the defaults of newBankOperation(); nothing is stored until the
    // ledger books it.
    BankOperationRow operation(qint64 accountId, const QString& title, double amount, const QDate& date) const {
        BankOperationRow o = core->bank->newBankOperation();
        o.Id_File = folder;
        o.Id_Bank = accountId;
        o.Title = title;
        o.Amount = amount;
        o.OperationDate = date;
        return o;
    }
    // The account's stored balances against the sums of its rows, counted by the server.
    void compareWithSums(qint64 accountId) const {
        // Columns 0 and 1 are the stored real and estimated balances, 2 and 3 the sums they must
        // equal: checked rows for the first, every row for the second. COALESCE turns the null sum
        // of no rows into 0.
        QSqlQuery q = db().exec(QStringLiteral("SELECT a.RealBalance, a.EstimatedBalance, "
                                               "(SELECT COALESCE(SUM(Amount), 0) FROM BANKOPERATION o "
                                               "WHERE o.Id_Bank=a.Id AND o.Checked), "
                                               "(SELECT COALESCE(SUM(Amount), 0) FROM BANKOPERATION o "
                                               "WHERE o.Id_Bank=a.Id) FROM BANKACCOUNT a WHERE a.Id=?"),
                                {accountId});
        QVERIFY(q.next());
        // Sums of binary doubles can drift by a tiny fraction, so they are rounded to the cent
        // before the comparison.
        QCOMPARE(q.value(0).toDouble(), std::round(q.value(2).toDouble() * 100) / 100);
        QCOMPARE(q.value(1).toDouble(), std::round(q.value(3).toDouble() * 100) / 100);
        // The ledger's own recount must agree as well, which ties three figures together: stored,
        // summed by the server and recomputed.
        const auto [real, estimated] = ledger->recomputeBalances(accountId);
        QCOMPARE(real, q.value(0).toDouble());
        QCOMPARE(estimated, q.value(1).toDouble());
    }

    // Declared first so that it is destroyed last: the core lives on this path, and the ledger,
    // declared last, goes before the core.
    QTemporaryDir dir;
    std::unique_ptr<Core> core;
    qint64 folder = -1;
    std::unique_ptr<Ledger> ledger;
};

} // namespace

class ServerLedgerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The ledger's verbs on a shared folder keep each account's stored balances equal to the sums of
    // its operations, as on a file, and the raw readers (balances, chart, search, statistics) read the
    // server's rows.
    void verbsKeepBalancesOnServer() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        // A database error arrives as an exception; caught here, it fails the test with both its
        // message and the server's detail.
        try {
            runVerbs(server);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral(" — ") + e.detail()));
        }
    }

private:
    // Not a slot, so Qt Test does not run it by itself. The core is local to it and is destroyed
    // before the caller's server, even when an exception is thrown.
    void runVerbs(const TestServer& server) {
        ServerCore s(server.settings());
        const QDate day(2026, 3, 14);
        const qint64 current = s.account(QStringLiteral("Courant"), 250.10);
        const qint64 savings = s.account(QStringLiteral("Épargne"), 1000);
        // The opening balance is itself an operation, the account's only one so far.
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Id_Bank=?"), {current}), 1);

        const qint64 rent = s.ledger->InsertBankOperation(s.operation(current, QStringLiteral("Loyer"), -700.5, day));
        const qint64 school =
            s.ledger->InsertBankOperation(s.operation(current, QStringLiteral("École Élémentaire"), -35.2, day));
        s.ledger->InsertBankOperation(s.operation(current, QStringLiteral("Salaire"), 2100, day.addDays(1)));
        s.ledger->ToggleCheck(rent);
        BankOperationRow amended = *s.core->bank->bankOperation(school);
        amended.Amount = -42.3;
        QVERIFY(s.ledger->amendOperation(amended));
        // Booked and deleted at once: the balances compared below must have taken the -9.99 and
        // given it back.
        const qint64 gone = s.ledger->InsertBankOperation(s.operation(current, QStringLiteral("Erreur"), -9.99, day));
        s.ledger->DeleteOperation(gone);
        // Both sides carry the same positive 300; the place in the call decides, the first side
        // being debited and the second credited.
        TransferSide from{current, day, QStringLiteral("Virement"), {}, {}, 300, -1, -1};
        TransferSide to{savings, day, QStringLiteral("Virement"), {}, {}, 300, -1, -1};
        const TransferIds ids = TransferA2A(*s.ledger, from, to);
        QVERIFY(ids.debit > 0 && ids.credit > 0);
        // Both sides of a transfer are booked checked; the debit is unchecked again.
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Checked=TRUE AND Id IN (?, ?)"),
                               {ids.debit, ids.credit}),
                 2);
        s.ledger->ToggleCheck(ids.debit);

        // All rows of the current account add up to 250.10 - 700.5 - 42.3 + 2100 - 300 = 1307.30,
        // those of the savings to 1000 + 300.
        s.compareWithSums(current);
        s.compareWithSums(savings);
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Id=?"), {gone}), 0);

        // The year's chart sums by day what the server holds.
        const AccountEvolution ev = accountEvolution(s.db(), s.folder, current, 2026, QDate(2026, 12, 31));
        // The opening row is dated before 2026, so it counts as the balance the year starts from
        // and not as a day of the chart.
        QCOMPARE(ev.openingBalance, 250.10);
        // Days without operations have no entry: only 14 and 15 March are there.
        QCOMPARE(ev.days.size(), size_t(2));
        QCOMPARE(ev.days[0].date, day);
        QCOMPARE(ev.days[0].operations, 3); // rent, school, the transfer's debit
        QCOMPARE(ev.days[1].net, 2100.0);

        // The search folds case and accents on the server as in a file, and reads the flags.
        OperationCriteria c;
        // The pattern has neither the capital nor the accent of the stored title, and the row
        // found must show the amended amount, not the -35.2 first booked.
        c.title = QStringLiteral("%ecole%");
        const auto found = searchAccountOperations(s.db(), current, c);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].OperationTitle, QStringLiteral("École Élémentaire"));
        QCOMPARE(found[0].OperationDate, day);
        QCOMPARE(found[0].OperationAmount, -42.3);
        OperationCriteria checkedOnly;
        // Turning off the unchecked rows leaves the checked ones, so the transfer's debit,
        // unchecked above, must not come back.
        checkedOnly.uncheckedWanted = false;
        const auto checked = searchFolderOperations(s.db(), s.folder, checkedOnly);
        QCOMPARE(checked.size(), size_t(2)); // the rent and the transfer's credit
        QCOMPARE(checked[1].accountTitle, QStringLiteral("Épargne"));
        QVERIFY(checked[0].line.OperationChecked);

        // Month by month over the folder, the transfer between its two accounts is neither spent nor
        // earned.
        Stats::Criteria sc;
        sc.folder = s.folder;
        sc.from = QDate(2026, 1, 1);
        sc.to = QDate(2026, 12, 31);
        const Stats::Figures flows = Stats::figures(s.db(), Stats::Chart::MonthlyFlows, sc);
        QVERIFY(!flows.empty());
        double spent = 0;
        for (const Stats::Series& series : flows.series) {
            for (const double v : series.values) {
                spent += v;
            }
        }
        // The values of the series are added whatever their kind, so spent and earned amounts both
        // count as positive: 2842.8. The two sides of the transfer would add 300 each. The opening
        // balances are dated before the period.
        QCOMPARE(spent, 700.5 + 42.3 + 2100);
        // Every other chart's statement runs on the server too.
        for (int chart = 0; chart < Stats::chartCount; ++chart) {
            const Stats::Figures f = Stats::figures(s.db(), static_cast<Stats::Chart>(chart), sc);
            QCOMPARE(f.chart, static_cast<Stats::Chart>(chart));
        }
        const Stats::Figures balance = Stats::figures(s.db(), Stats::Chart::Balance, sc);
        QVERIFY(!balance.series.empty());
        // The period starts in January, so index 2 is March. Across both accounts the transfer's
        // -300 and +300 cancel out, leaving 2607.30.
        QCOMPARE(balance.series[0].values.at(2), 250.10 + 1000 - 700.5 - 42.3 + 2100); // end of March, the transfer aside
    }

private Q_SLOTS:
    // fold() and foldmatch() on the server give what they give in a file.
    void serverFoldsAsAFile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("ascii") << QStringLiteral("Loyer MARS") << QStringLiteral("%mars") << true;
        QTest::newRow("accents") << QStringLiteral("ÉCOLE Élève") << QStringLiteral("ecole%") << true;
        // The text holds each accent as a separate combining character, which must fold away just
        // as a precomposed letter does.
        QTest::newRow("decomposed") << QStringLiteral("Cafe\u0301 Noe\u0308l") << QStringLiteral("cafe noel") << true;
        QTest::newRow("ligature kept") << QStringLiteral("ŒUVRE") << QStringLiteral("œuvre") << true;
        QTest::newRow("greek") << QStringLiteral("ΆΘΗΝΑ") << QStringLiteral("αθηνα") << true;
        // In SQL LIKE an underscore stands for any one character and this would match; here it
        // stands for itself.
        QTest::newRow("underscore is a letter") << QStringLiteral("abc") << QStringLiteral("a_c") << false;
        // The backslash does not escape the percent sign as it would in LIKE: it matches the
        // backslash, and the percent stays a wildcard that takes the text's own percent sign.
        QTest::newRow("backslash is a letter") << QStringLiteral("a\\%b") << QStringLiteral("a\\%b") << true;
        // Without a percent sign the pattern must cover the whole text, not just its beginning.
        QTest::newRow("whole text") << QStringLiteral("Essence") << QStringLiteral("ess") << false;
    }
    void serverFoldsAsAFile() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        // A bare Database under its own connection name, without a core: openServer() alone must
        // make the two functions available.
        Database db(QStringLiteral("fold_server"));
        db.openServer(server.settings());
        QCOMPARE(db.value(QStringLiteral("SELECT fold(?)"), {text}).toString(), TextFold::fold(text));
        QCOMPARE(db.value(QStringLiteral("SELECT foldmatch(?, ?)"), {text, pattern}).toBool(), matches);
        // A null must stay null and not become an empty text.
        QVERIFY(db.value(QStringLiteral("SELECT fold(NULL)")).isNull());
        // A second program finds the functions there and leaves them.
        db.close();
        db.openServer(server.settings());
        QCOMPARE(db.value(QStringLiteral("SELECT fold(?)"), {text}).toString(), TextFold::fold(text));
    }

    // Lists sort in the same French order as in a file.
    void serverSortsInFrench() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        Database db(QStringLiteral("collation_server"));
        db.openServer(server.settings());
        // The titles mix capitals, accents and numbers of different lengths, the cases where a
        // plain comparison by character code departs from a French order.
        const QStringList titles = {QStringLiteral("Mutuelle"), QStringLiteral("Facture 10"), QStringLiteral("zoo"),
                                    QStringLiteral("Électricité"), QStringLiteral("Facture 2"), QStringLiteral("ecole")};
        QStringList expected = titles;
        // The expected order is computed with the program's own comparison, so the test asks for
        // agreement between the two and holds no order of its own.
        std::sort(expected.begin(), expected.end(),
                  [](const QString& a, const QString& b) { return TextFold::frenchCompare(a, b) < 0; });
        // The list travels as one bound PostgreSQL array literal, {"Mutuelle","Facture 10",...},
        // which unnest() turns back into rows. The titles are not escaped, so one added here must
        // hold no double quote or backslash.
        QSqlQuery q = db.exec(QStringLiteral("SELECT t FROM unnest(CAST(? AS text[])) AS t ORDER BY t COLLATE FRENCH"),
                              {QStringLiteral("{\"%1\"}").arg(titles.join(QStringLiteral("\",\"")))});
        QStringList sorted;
        while (q.next()) {
            sorted << q.value(0).toString();
        }
        QCOMPARE(sorted, expected);
    }
};

CARTOVANEL_TEST(ServerLedgerTest)
#include "ServerLedgerTest.moc"
