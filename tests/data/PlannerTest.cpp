// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/Dashboard.h"
#include "exchange/Exchange.h"
#include "ledger/AccountEvolution.h"
#include "ledger/Ledger.h"
#include "reporting/Statistics.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <cstring>
#include <functional>

// What the query planner has to go by on a user's file: the folder and date index for a folder's
// period, and statistics refreshed by the program itself after an import and at close.
class PlannerTest : public QObject {
    Q_OBJECT

    // The plan of every statement on BANKOPERATION that run() makes the connection prepare, read with
    // EXPLAIN QUERY PLAN on the statement's own text.
    static QStringList plansOf(Database& db, const std::function<void()>& run) {
        QStringList sqls;
        sqlite3_trace_v2(
            db.raw(), SQLITE_TRACE_STMT,
            [](unsigned, void* out, void* stmt, void*) {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
                if (sql && std::strstr(sql, "BANKOPERATION") && !std::strstr(sql, "EXPLAIN")) {
                    static_cast<QStringList*>(out)->append(QString::fromUtf8(sql));
                }
                return 0;
            },
            &sqls);
        run();
        sqlite3_trace_v2(db.raw(), 0, nullptr, nullptr);
        QStringList plans;
        for (const QString& sql : sqls) {
            const QByteArray text = "EXPLAIN QUERY PLAN " + sql.toUtf8();
            sqlite3_stmt* st = nullptr;
            QString plan;
            if (sqlite3_prepare_v2(db.raw(), text.constData(), -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + ' ';
                }
            }
            sqlite3_finalize(st);
            plans << plan;
        }
        return plans;
    }

    static qint64 statisticsRows(Database& db) {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='sqlite_stat1'")) == 0) {
            return 0;
        }
        return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl='BANKOPERATION'"));
    }

    // An account of a few hundred operations over two years, booked as an import books them.
    static qint64 importInto(Fixture& f, int rows) {
        f.addFolder(QStringLiteral("Dossier"));
        Ledger ledger(f.bank(), f.core->dm1.get());
        BankAccountRow a = f.bank().newBankAccount();
        a.Title = QStringLiteral("Courant");
        const qint64 account = ledger.createBankAccount(a, false);
        Exchange::ImportPlan plan;
        for (int i = 0; i < rows; ++i) {
            Exchange::ImportRow r;
            r.line = i + 1;
            r.date = QDate(2025, 1, 1).addDays(i % 700);
            r.title = QStringLiteral("Opération %1").arg(i % 37);
            r.type = i % 2 ? QStringLiteral("CB") : QStringLiteral("Virement");
            r.amount = -(i % 90) - 1.25;
            plan.rows.push_back(r);
        }
        Exchange::applyImport(f.dm1(), f.bank(), account, plan, Exchange::Duplicates::Keep);
        return account;
    }

private Q_SLOTS:
    // On a file without any statistics, a folder's period is read through the folder and date index
    // and one account's through the account and date index, never by walking the folder.
    void periodsUseTheirIndex_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("oneAccount");
        QTest::newRow("dashboard, folder") << "dashboard" << false;
        QTest::newRow("dashboard, account") << "dashboard" << true;
        QTest::newRow("chart, folder") << "chart" << false;
        QTest::newRow("chart, account") << "chart" << true;
        QTest::newRow("mini chart") << "mini chart" << true;
    }
    void periodsUseTheirIndex() {
        QFETCH(QString, what);
        QFETCH(bool, oneAccount);
        Fixture f;
        const qint64 account = importInto(f, 50);
        f.db().execute(QStringLiteral("DROP TABLE IF EXISTS sqlite_stat1"));
        const qint64 folder = f.session().folderId();
        const QStringList plans = plansOf(f.db(), [&] {
            if (what == QLatin1String("dashboard")) {
                Dashboard(f.bank(), f.core->paths).query({CategoryType::Expense, 1, 2025, 0, oneAccount ? account : -1});
            } else if (what == QLatin1String("chart")) {
                Stats::figures(f.db(), Stats::Chart::MonthlyFlows,
                               {folder, QDate(2025, 1, 1), QDate(2025, 12, 31), oneAccount ? account : -1, {}, -1});
            } else {
                accountEvolution(f.db(), folder, account, 2025, QDate(2025, 6, 1), 100.0);
            }
        });
        QVERIFY(!plans.isEmpty());
        const QString wanted = oneAccount ? QStringLiteral("IX_BANKOPERATION_BANK_DATE")
                                          : QStringLiteral("IX_BANKOPERATION_FILE_DATE");
        for (const QString& plan : plans) {
            // Over every account a chart looks for transfers through the credits' and debits' day
            // indexes, never through the period's rows.
            const bool transfers = plan.contains(QStringLiteral("IX_BANKOPERATION_CREDIT_DAY")) ||
                                   plan.contains(QStringLiteral("IX_BANKOPERATION_DEBIT_DAY"));
            QVERIFY2(plan.contains(wanted) || (what == QLatin1String("chart") && !oneAccount && transfers),
                     qPrintable(plan));
            QVERIFY2(!plan.contains(QStringLiteral("SCAN BANKOPERATION")), qPrintable(plan));
        }
    }

    // An import leaves the statistics of the rows it booked, and so does the close of a file that
    // had none; the figures read afterwards are the same.
    void statisticsAfterImportAndAtClose() {
        Fixture f;
        const qint64 account = importInto(f, 600);
        QVERIFY(statisticsRows(f.db()) > 0);
        const QString count = QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Id_Bank=?");
        const qint64 rows = f.db().scalar(count, {account});
        QCOMPARE(rows, qint64(601)); // the opening operation and the 600 imported

        f.db().execute(QStringLiteral("DROP TABLE sqlite_stat1"));
        QCOMPARE(statisticsRows(f.db()), 0);
        const QString path = f.db().path();
        f.core.reset();
        Database again(QStringLiteral("planner-reopened"));
        again.open(path);
        QVERIFY(statisticsRows(again) > 0);
        QCOMPARE(again.scalar(count, {account}), rows);
    }

    // Inside a transaction nothing is analysed: the statistics never join a command's changes.
    void noStatisticsInsideATransaction() {
        Fixture f;
        importInto(f, 20);
        f.db().execute(QStringLiteral("DROP TABLE sqlite_stat1"));
        {
            Transaction tr(f.db());
            f.db().optimize();
            QCOMPARE(statisticsRows(f.db()), 0);
        }
        f.db().optimize();
        QVERIFY(statisticsRows(f.db()) > 0);
    }
};

CARTOVANEL_TEST(PlannerTest)
#include "PlannerTest.moc"
