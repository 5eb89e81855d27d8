// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "data/RawRows.h"
#include "ledger/Ledger.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A core with one folder on a SQLite file or on a fresh server database, and a ledger over it.
struct Backend {
    explicit Backend(const ServerSettings* server) {
        core = std::make_unique<Core>(AppPaths::at(dir.path()));
        core->createModule1();
        if (server) {
            core->db.openServer(*server);
        } else {
            core->db.open(dir.filePath(QStringLiteral("BANK.db")));
        }
        core->createModuleBank();
        core->createModuleObject();
        ProfileRow p;
        p.LoginName = QStringLiteral("Maison");
        folder = core->dm1->insertProfile(p);
        core->session.setFolder(folder, p.LoginName);
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
    }

    BankOperationRow operation(const QString& title, double amount, const QDate& date) const {
        BankOperationRow o = core->bank->newBankOperation();
        o.Id_File = folder;
        o.Id_Bank = account;
        o.Title = title;
        o.Amount = amount;
        o.OperationDate = date;
        return o;
    }

    // The same account on either backend: texts that fold alike or not, missing and empty references,
    // checked and unchecked lines, amounts that no binary number holds exactly, equal dates.
    void fill() {
        BankAccountRow r = core->bank->newBankAccount();
        r.Id_File = folder;
        r.Title = QStringLiteral("Courant");
        r.CurrencySymbol = QStringLiteral("€");
        account = -1;
        BankOperationRow opening = operation(QStringLiteral("Solde initial"), 100.1, QDate(2025, 12, 31));
        account = ledger->addBankAccount(r, opening);
        struct Spec {
            const char* title;
            const char* reference;
            const char* category;
            double amount;
            int day;
            bool checked;
        };
        const Spec specs[] = {
            {"École", "12", "Enfants", -35.2, 3, true},       {"ecole", nullptr, "Enfants", -0.3, 3, false},
            {"Zoé", "", "Loisirs", -12.01, 1, false},         {"alice", "A-1", "", 1234.56, 2, true},
            {"Alice", "a-1", "Loisirs:Cinéma", -7.7, 2, false}, {"Œuvre", "9", "Dons", -50, 5, false},
            {"Salaire", "VIR", "Revenus", 2100.99, 4, true},   {"b", "10", "Loisirs", 0.1, 4, false},
        };
        for (const Spec& s : specs) {
            BankOperationRow o = operation(QString::fromUtf8(s.title), s.amount, QDate(2026, 3, s.day));
            o.Reference = s.reference ? QString::fromUtf8(s.reference) : QString();
            o.Category = QString::fromUtf8(s.category);
            o.OperationType = QStringLiteral("CB");
            const qint64 id = ledger->InsertBankOperation(o);
            if (s.checked) {
                ledger->ToggleCheck(id);
            }
        }
    }

    // What the ledger holds, line by line in its order.
    QStringList shown() const {
        QStringList out;
        for (const LedgerLine& l : ledger->lines()) {
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                       .arg(l.Id)
                       .arg(l.OperationDate.toString(Qt::ISODate), l.Title, l.Reference, l.Category, l.OperationType)
                       .arg(l.Amount, 0, 'g', 17)
                       .arg(l.Checked ? (l.CheckedDate.isValid() ? QStringLiteral("checked") : QStringLiteral("nodate"))
                                      : (l.CheckedDate.isValid() ? QStringLiteral("date") : QStringLiteral("-")))
                       .arg(l.InitialBalance);
        }
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<Core> core;
    qint64 folder = -1, account = -1;
    std::unique_ptr<Ledger> ledger;
};

} // namespace

class ServerLedgerLoadTest : public QObject {
    Q_OBJECT

private:
    struct Views {
        QStringList loaded, moved, reloaded;
    };
    // The account's lines as loaded under the sort and filter; then after a booking, a change, a check
    // with its line read again, and a deletion, each moving the lines in memory; then as loaded again.
    static Views views(const ServerSettings* server, int column, bool descending, bool filtered) {
        Backend b(server);
        b.fill();
        Session& s = b.core->session;
        s.sortColumn = static_cast<SortColumn>(column);
        s.sortDirection = descending ? SortDirection::Descending : SortDirection::Ascending;
        s.ledgerFilter = OperationCriteria::cleared(QDate(2026, 3, 10));
        if (filtered) {
            s.ledgerFilter.title = QStringLiteral("%e%");
            s.ledgerFilter.debitOn = true;
            s.ledgerFilter.debitFrom = 0.3;
            s.ledgerFilter.debitTo = 40;
        }
        Views v;
        b.ledger->RefreshOperationList(b.account, -1, true);
        v.loaded = b.shown();
        // As the entry line does: the verb, then the line put in or moved to its place.
        const qint64 booked =
            b.ledger->InsertBankOperation(b.operation(QStringLiteral("Boulangerie"), -4.35, QDate(2026, 3, 2)));
        b.ledger->placeOperation(booked, true, nullptr);
        const BankOperationRow before = *b.core->bank->bankOperation(booked - 3);
        BankOperationRow changed = before;
        changed.Title = QStringLiteral("écolier");
        changed.Amount = -3.5;
        if (!b.ledger->amendOperation(changed)) {
            throw DbError(QStringLiteral("modification refusée"));
        }
        b.ledger->placeOperation(changed.Id, false, &before);
        b.ledger->ToggleCheck(booked - 5);
        b.ledger->RefreshOperationList(b.account, booked - 5, false);
        b.ledger->DeleteOperation(booked - 1);
        v.moved = b.shown();
        b.ledger->RefreshOperationList(b.account, -1, true);
        v.reloaded = b.shown();
        return v;
    }


private Q_SLOTS:
    // The ledger of an account on a server holds the same lines in the same order as on a file, for
    // every sort and under a filter, and a booking, a change and a deletion move its lines as they do
    // there.
    void ledgerReadsAsAFile_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("filtered");
        const std::pair<const char*, SortColumn> columns[] = {
            {"date", SortColumn::OperationDate}, {"title", SortColumn::Title},
            {"reference", SortColumn::Reference}, {"category", SortColumn::Category},
            {"amount", SortColumn::Amount},       {"checked date", SortColumn::CheckedDate},
        };
        for (const auto& [name, column] : columns) {
            for (const bool desc : {false, true}) {
                QTest::addRow("%s %s", name, desc ? "desc" : "asc") << int(column) << desc << false;
            }
        }
        QTest::newRow("title, filtered") << int(SortColumn::Title) << false << true;
        QTest::newRow("date desc, filtered") << int(SortColumn::OperationDate) << true << true;
    }
    void ledgerReadsAsAFile() {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(bool, filtered);
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        try {
            // One core at a time: the program's connection has one name.
            const Views onFile = views(nullptr, column, descending, filtered);
            const Views onServer = views(&server.settings(), column, descending, filtered);
            QCOMPARE(onServer.loaded.size(), qsizetype(filtered ? 4 : 9));
            QCOMPARE(onServer.loaded, onFile.loaded);
            QCOMPARE(onServer.moved, onFile.moved);
            QCOMPARE(onServer.reloaded, onServer.moved);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral(" — ") + e.detail()));
        }
    }

    // The rows of an import reach the server as they were given, whatever their texts hold: what
    // would end a field or a row of the COPY, or stand for a missing value, stays a character.
    void bulkRowsKeepTheirTexts_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tag");
        QTest::newRow("tab and line breaks") << QStringLiteral("a\tb\nc\r\nd") << QStringLiteral("x");
        QTest::newRow("backslashes") << QStringLiteral("\\N \\ \\t") << QStringLiteral("\\");
        QTest::newRow("end of data") << QStringLiteral("\\.") << QStringLiteral("\\.\n");
        QTest::newRow("no tag") << QStringLiteral("Élève « ß »") << QString();
        QTest::newRow("empty tag") << QString() << QStringLiteral("");
    }
    void bulkRowsKeepTheirTexts() {
        QFETCH(QString, title);
        QFETCH(QString, tag);
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        try {
            Backend b(&server.settings());
            b.fill();
            std::vector<qint64> ids;
            {
                Transaction tr(b.core->db);
                OperationBatch batch(*b.ledger);
                for (int i = 0; i < 3; ++i) {
                    BankOperationRow o = b.operation(title, -1.25 * (i + 1), QDate(2026, 4, 1 + i));
                    o.Tag = tag;
                    o.Checked = i == 1;
                    ids.push_back(batch.book(o));
                }
                batch.finish();
                tr.commit();
            }
            for (size_t i = 0; i < ids.size(); ++i) {
                const std::optional<BankOperationRow> r = b.core->bank->bankOperation(ids[i]);
                QVERIFY(r);
                QCOMPARE(r->Title, title);
                QCOMPARE(r->Tag.isNull(), tag.isNull());
                QCOMPARE(r->Tag, tag);
                QCOMPARE(r->Amount, -1.25 * double(i + 1));
                QCOMPARE(r->Checked, i == 1);
            }
            // The balances moved by the rows the server holds.
            const auto [real, estimated] = b.ledger->recomputeBalances(b.account);
            QCOMPARE(b.core->db.value(QStringLiteral("SELECT EstimatedBalance FROM BANKACCOUNT WHERE Id=?"), {b.account})
                         .toDouble(),
                     estimated);
            QCOMPARE(b.core->db.value(QStringLiteral("SELECT RealBalance FROM BANKACCOUNT WHERE Id=?"), {b.account})
                         .toDouble(),
                     real);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral(" — ") + e.detail()));
        }
    }

    // A long read goes by batches: between two of them the program's other statements run on the same
    // connection (what a progress callback does), and every row comes once.
    void longReadLetsOtherStatementsRun() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        try {
            Backend b(&server.settings());
            b.fill();
            {
                Transaction tr(b.core->db);
                OperationBatch batch(*b.ledger);
                for (int i = 0; i < 10000; ++i) {
                    batch.book(b.operation(QStringLiteral("Ligne %1").arg(i), -1, QDate(2026, 5, 1)));
                }
                batch.finish();
                tr.commit();
            }
            qint64 rows = 0, previous = -1, asked = 0;
            bool ordered = true;
            forEachRow(b.core->db, "SELECT Id FROM BANKOPERATION ORDER BY Id", {}, [&](const auto& row) {
                ordered = ordered && row.intAt(0) > previous;
                previous = row.intAt(0);
                if (++rows % 3000 == 0) {
                    asked += b.core->db.scalar(QStringLiteral("SELECT count(*) FROM BANKACCOUNT"));
                }
            });
            QCOMPARE(rows, qint64(10009));
            QVERIFY(ordered);
            QCOMPARE(asked, qint64(3));
            QCOMPARE(b.core->db.transactionDepth(), 0);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral(" — ") + e.detail()));
        }
    }

    // A statement of the program left half read (a forward-only query whose rows still come) does not
    // stand in the way of making an account current, and a statement the server refuses says so in French and
    // leaves the connection usable.
    void loadBesideOtherStatements() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        try {
            Backend shared(&server.settings());
            shared.fill();
            QSqlQuery open = shared.core->db.exec(QStringLiteral("SELECT Id FROM BANKOPERATION ORDER BY Id"));
            QVERIFY(open.next());
            shared.ledger->RefreshBankAccount(shared.account);
            QCOMPARE(shared.ledger->linesAccount(), shared.account);
            QCOMPARE(shared.ledger->lines().size(), size_t(9));

            shared.core->session.ledgerFilter.title = QStringLiteral("%");
            shared.core->session.sortColumn = SortColumn::Title;
            shared.core->db.exec(QStringLiteral("DROP FUNCTION foldmatch(text, text)"));
            bool refused = false;
            try {
                shared.ledger->RefreshOperationList(shared.account, -1, true);
            } catch (const DbError& e) {
                refused = true;
                QCOMPARE(e.text(), QStringLiteral("L'opération sur la base de données a échoué."));
                QVERIFY2(e.detail().contains(QStringLiteral("foldmatch")), qPrintable(e.detail()));
            }
            QVERIFY(refused);
            QCOMPARE(shared.core->db.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION")), 9);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral(" — ") + e.detail()));
        }
    }
};

CARTOVANEL_TEST(ServerLedgerLoadTest)
#include "ServerLedgerLoadTest.moc"
