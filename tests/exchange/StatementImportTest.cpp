// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExchangeFixture.h"

#include "categories/AssignmentRules.h"
#include "categories/Categories.h"
#include "data/Money.h"
#include "exchange/StatementFormats.h"
#include "data/Journal.h"
#include "exchange/StatementImport.h"
#include "support/TestMain.h"

#include <QSqlQuery>
#include <QTest>

using StatementImport::State;

namespace {

// An OFX 1.x statement of the account 30004 00123 00012345678 with the lines given, each
// "yyyyMMdd|amount|name|fitid".
QByteArray ofx(const QStringList& lines, const QString& account = QStringLiteral("00012345678")) {
    QString s = QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
                               "<STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>30004<BRANCHID>00123<ACCTID>%1"
                               "</BANKACCTFROM><BANKTRANLIST>\n")
                    .arg(account);
    for (const QString& l : lines) {
        const QStringList f = l.split('|');
        s += QStringLiteral("<STMTTRN><TRNTYPE>OTHER<DTPOSTED>%1<TRNAMT>%2<FITID>%3<NAME>%4</STMTTRN>\n")
                 .arg(f[0], f[1], f[3], f[2]);
    }
    s += QStringLiteral("</BANKTRANLIST><LEDGERBAL><BALAMT>1000.00<DTASOF>20261231</LEDGERBAL></STMTRS></STMTTRNRS>"
                        "</BANKMSGSRSV1></OFX>\n");
    return s.toLatin1();
}

} // namespace

// The pipeline after the reader: target accounts, duplicates, booking under an import record.
class StatementImportTest : public QObject {
    Q_OBJECT

    struct Folder : ExchangeFixture {
        Folder() {
            BankAccountRow row = *bank().bankAccount(account);
            row.BankCode = QStringLiteral("30004");
            row.BankCounterNumber = QStringLiteral("00123");
            row.BankAccountNumber = QStringLiteral("00012345678");
            ledger->saveBankAccount(row, false);
        }
        StatementImport::Plan plan(const QByteArray& bytes, const QString& name = QStringLiteral("releve.ofx")) {
            return StatementImport::prepare(bank(), Statement::read(bytes), name, bytes);
        }
    };

private Q_SLOTS:
    // The file's account goes to the folder's account whose RIB or IBAN it names (a French IBAN holds
    // the RIB); an account the folder does not know has no target, and booking it is refused.
    void targetAccounts_data() {
        QTest::addColumn<QString>("bankCode");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("found");
        QTest::newRow("RIB") << "30004" << "00012345678" << "" << true;
        QTest::newRow("RIB with blanks") << "30004" << "000 1234 5678" << "" << true;
        QTest::newRow("IBAN alone") << "" << "" << "FR76 3000 4001 2300 0123 4567 890" << true;
        QTest::newRow("other bank") << "10278" << "00012345678" << "" << false;
        QTest::newRow("other number") << "30004" << "00099999999" << "" << false;
    }
    void targetAccounts() {
        QFETCH(QString, bankCode);
        QFETCH(QString, number);
        QFETCH(QString, iban);
        QFETCH(bool, found);
        ExchangeFixture f;
        BankAccountRow row = *f.bank().bankAccount(f.account);
        row.BankCode = bankCode;
        row.BankCounterNumber = QStringLiteral("00123");
        row.BankAccountNumber = number;
        row.IBAN = iban;
        f.ledger->saveBankAccount(row, false);
        const QByteArray bytes = ofx({"20261210|-10.00|Boulangerie|F1"});
        StatementImport::Plan plan = StatementImport::prepare(f.bank(), Statement::read(bytes), "r.ofx", bytes);
        QCOMPARE(plan.targets.size(), size_t(1));
        QCOMPARE(plan.targets[0].accountId, found ? f.account : qint64(-1));
        if (!found) {
            bool refused = false;
            try {
                StatementImport::book(f.core->dm1.get(), f.bank(), plan);
            } catch (const Statement::StatementError& e) {
                refused = e.text().contains(QStringLiteral("30004 00123"));
            }
            QVERIFY(refused);
            QCOMPARE(f.count("BANKIMPORT"), qint64(0));
        }
    }

    // Each line's state: the bank reference first, then amount, date within three days and a similar
    // label among the operations not matched yet; an unpointed typed operation is offered for pointing,
    // a pointed one or an imported one is a probable duplicate; identical lines of one file stay new.
    void states() {
        Folder f;
        const QByteArray first = ofx({"20261201|-30.00|PRLV FREE MOBILE|REF-1"});
        StatementImport::book(f.core->dm1.get(), f.bank(), f.plan(first, "novembre.ofx"));
        f.book(QStringLiteral("Carrefour"), QDate(2026, 12, 8), -54.20);              // typed, unpointed
        f.book(QStringLiteral("Loyer"), QDate(2026, 12, 5), -700, /*checked*/ true);   // typed, pointed
        f.book(QStringLiteral("Pharmacie"), QDate(2026, 12, 1), -9.90);                // 10 days away
        const QByteArray bytes = ofx({
            "20261203|-30.00|PRLV FREE MOBILE 12/2026|REF-1", // same reference, other date and label
            "20261210|-54.20|CB CARREFOUR 4521 09/12|REF-2",  // the typed one, two days later
            "20261205|-700.00|VIR LOYER DECEMBRE|REF-3",      // the pointed one
            "20261211|-9.90|PHARMACIE|REF-4",                 // too far from its look-alike
            "20261212|-4.10|BOULANGERIE|REF-5",
            "20261212|-4.10|BOULANGERIE|REF-5",               // the same purchase twice in one day
        });
        const StatementImport::Plan plan = f.plan(bytes);
        const auto& lines = plan.targets.at(0).lines;
        QCOMPARE(lines.size(), size_t(6));
        const std::vector<State> expected = {State::Duplicate, State::Typed, State::Duplicate,
                                             State::New,       State::New,   State::New};
        for (size_t i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].state == expected[i], qPrintable(QStringLiteral("ligne %1 : %2").arg(i).arg(
                                                         StatementImport::stateText(lines[i].state))));
            QCOMPARE(lines[i].ticked, expected[i] != State::Duplicate);
        }
        QVERIFY(!plan.earlier);
    }

    // Booking: the new lines with their bank reference and import, the typed operation pointed, the
    // duplicates left out, balances on the cent, an import record with its counts; the same file again
    // says when it came first and finds every line by its reference.
    void booking() {
        Folder f;
        f.clock->set(QDateTime(QDate(2027, 1, 3), QTime(9, 15)));
        const qint64 typed = f.book(QStringLiteral("Carrefour"), QDate(2026, 12, 8), -54.20);
        const QByteArray bytes = ofx({"20261210|-54.20|CB CARREFOUR|REF-2", "20261212|-4.10|BOULANGERIE|REF-5",
                                      "20261228|2500.00|SALAIRE|REF-6"});
        StatementImport::Plan plan = f.plan(bytes);
        plan.targets[0].lines[1].ticked = false; // the user leaves one out
        const StatementImport::Result r = StatementImport::book(f.core->dm1.get(), f.bank(), plan);
        QCOMPARE(r.booked, qint64(1));
        QCOMPARE(r.pointed, qint64(1));
        QCOMPARE(r.skipped, qint64(1));
        QCOMPARE(r.accounts.size(), size_t(1));
        QVERIFY(r.accounts[0].closing.known);
        QVERIFY(sameMoney(r.accounts[0].closing.amount, 1000));
        QVERIFY(sameMoney(r.accounts[0].balanceAfter, 2500 - 54.20));
        f.verifyBalances();
        const std::vector<BankOperationRow> ops = f.operations();
        QCOMPARE(ops.size(), size_t(2));
        QCOMPARE(ops[0].Id, typed);
        QVERIFY(ops[0].Checked);
        QCOMPARE(ops[0].BankReference, QStringLiteral("REF-2"));
        QCOMPARE(ops[1].Title, QStringLiteral("SALAIRE"));
        QCOMPARE(ops[1].BankReference, QStringLiteral("REF-6"));
        QCOMPARE(ops[1].Id_Import, r.importId);
        QCOMPARE(StatementImport::operationsOf(f.db(), r.importId), std::vector<qint64>{ops[1].Id});
        const auto records = StatementImport::imports(f.db(), f.folder);
        QCOMPARE(records.size(), size_t(1));
        QCOMPARE(records[0].fileName, QStringLiteral("releve.ofx"));
        QCOMPARE(records[0].format, QStringLiteral("OFX"));
        QCOMPARE(records[0].lines, qint64(3));
        QCOMPARE(records[0].booked, qint64(1));
        QCOMPARE(records[0].pointed, qint64(1));
        QCOMPARE(records[0].duplicates, qint64(1));

        const StatementImport::Plan again = f.plan(bytes, QStringLiteral("copie.ofx"));
        QCOMPARE(StatementImport::earlierText(again),
                 QString::fromUtf8("Ce fichier a déjà été importé le 03/01/2027 à 09:15 (releve.ofx)."));
        const auto& lines = again.targets.at(0).lines;
        QCOMPARE(lines[0].state, State::Duplicate);
        QCOMPARE(lines[1].state, State::New); // left out the first time
        QCOMPARE(lines[2].state, State::Duplicate);
    }

    // An account the folder lacks is created at booking with the file's numbers, and a failure
    // inside the booking leaves nothing: no account, no record, no operation.
    void createdAccount() {
        ExchangeFixture f;
        QFile camt(QFINDTESTDATA("exchange/fixtures/statements/camt053_v02.xml"));
        QVERIFY(camt.open(QIODevice::ReadOnly));
        const QByteArray data = camt.readAll();
        StatementImport::Plan plan = StatementImport::prepare(f.bank(), Statement::read(data), "camt.xml", data);
        QCOMPARE(plan.targets.at(0).accountId, qint64(-1));
        StatementImport::retarget(f.bank(), plan, 0, -1, true);
        const qint64 accounts = f.count("BANKACCOUNT");
        const StatementImport::Result r = StatementImport::book(f.core->dm1.get(), f.bank(), plan);
        QCOMPARE(f.count("BANKACCOUNT"), accounts + 1);
        const BankAccountRow made = *f.bank().bankAccount(r.accounts.at(0).accountId);
        QCOMPARE(made.IBAN, QStringLiteral("FR7630004001230001234567890"));
        // The opening balance the file states, then its lines: the file's closing balance.
        QVERIFY(sameMoney(made.EstimatedBalance, 2500));
        QVERIFY(sameMoney(r.accounts[0].balanceAfter, r.accounts[0].closing.amount));
        f.verifyBalances(made.Id);

        // A cancel at the end: nothing of a second import stays.
        StatementImport::Plan second = StatementImport::prepare(f.bank(), Statement::read(data), "camt.xml", data);
        for (auto& d : second.targets[0].lines) {
            d.ticked = true;
        }
        const qint64 operations = f.count("BANKOPERATION"), records = f.count("BANKIMPORT");
        QVERIFY_THROWS_EXCEPTION(Exchange::Cancelled,
                                 StatementImport::book(f.core->dm1.get(), f.bank(), second,
                                                       [](qint64 done, qint64 total) { return done < total; }));
        QCOMPARE(f.count("BANKOPERATION"), operations);
        QCOMPARE(f.count("BANKIMPORT"), records);
        f.verifyBalances(made.Id);
    }

    // Taking an import back after the user changed one of its operations: that one is listed with what
    // changed, and goes with the import or stays (untied from it) as chosen; the others go, the typed
    // operation the import pointed is unpointed with its bank reference gone, and balances stay the sums.
    void undoImportWithEdits_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("changed"); // what the list says, empty: not listed
        QTest::addColumn<bool>("keep");
        QTest::newRow("untouched") << "" << "" << false;
        QTest::newRow("title, removed") << "title" << "titre" << false;
        QTest::newRow("title, kept") << "title" << "titre" << true;
        QTest::newRow("amount, kept") << "amount" << "montant" << true;
        QTest::newRow("date, removed") << "date" << "date" << false;
        QTest::newRow("category, kept") << "category" << "catégorie" << true;
        QTest::newRow("pointed, removed") << "check" << "pointage" << false;
        QTest::newRow("reconciled, removed") << "reconciled" << "rapprochement" << false;
        QTest::newRow("reconciled, kept") << "reconciled" << "rapprochement" << true;
        QTest::newRow("other account, kept") << "account" << "compte" << true;
        QTest::newRow("tag only: not listed") << "tag" << "" << false;
    }
    void undoImportWithEdits() {
        QFETCH(QString, edit);
        QFETCH(QString, changed);
        QFETCH(bool, keep);
        Folder f;
        const qint64 typed = f.book(QStringLiteral("Carrefour"), QDate(2026, 12, 8), -54.20);
        const QByteArray bytes = ofx({"20261210|-54.20|CB CARREFOUR|REF-2", "20261212|-4.10|BOULANGERIE|REF-5",
                                      "20261228|2500.00|SALAIRE|REF-6"});
        const StatementImport::Result r = StatementImport::book(f.core->dm1.get(), f.bank(), f.plan(bytes));
        QCOMPARE(r.booked, qint64(2));
        QCOMPARE(r.pointed, qint64(1));
        const qint64 edited = StatementImport::operationsOf(f.db(), r.importId).front();
        BankOperationRow row = *f.bank().bankOperation(edited);
        qint64 statement = -1;
        if (edit == QLatin1String("title")) {
            row.Title = QStringLiteral("Pain");
        } else if (edit == QLatin1String("amount")) {
            row.Amount = -4.20;
        } else if (edit == QLatin1String("date")) {
            row.OperationDate = row.OperationDate.addDays(1);
        } else if (edit == QLatin1String("category")) {
            row.Id_Category = 4242;
        } else if (edit == QLatin1String("check")) {
            row.Checked = !row.Checked;
            row.CheckedDate = row.Checked ? row.OperationDate : QDate();
        } else if (edit == QLatin1String("reconciled")) {
            statement = f.db().insert(QStringLiteral("INSERT INTO BANKSTATEMENT (Id_File, Id_Bank, Number, StatementDate, "
                                                     "OpeningBalance, ClosingBalance, State) VALUES (?, ?, 1, ?, 0, 0, 1)"),
                                      {f.folder, f.account, QStringLiteral("2026-12-31")});
            row.Checked = true;
            row.CheckedDate = row.OperationDate;
            row.Id_Statement = statement;
        } else if (edit == QLatin1String("account")) {
            row.Id_Bank = f.other;
        } else if (edit == QLatin1String("tag")) {
            row.Tag = QStringLiteral("courses");
        }
        if (!edit.isEmpty()) {
            QVERIFY(f.ledger->amendOperation(row));
        }

        const std::vector<StatementImport::EditedOperation> list = StatementImport::editedSince(f.bank(), f.folder, r.importId);
        QCOMPARE(list.size(), size_t(changed.isEmpty() ? 0 : 1));
        QSet<qint64> kept;
        if (!changed.isEmpty()) {
            QCOMPARE(list[0].id, edited);
            QVERIFY(!list[0].pointed);
            QVERIFY2(list[0].changes.contains(changed), qPrintable(list[0].changes.join(QLatin1Char(','))));
            QVERIFY2(StatementImport::describe(f.bank(), list[0]).contains(changed), qPrintable(StatementImport::describe(f.bank(), list[0])));
            if (keep) {
                kept.insert(edited);
            }
        }
        const StatementImport::UndoneImport done = StatementImport::undoImport(f.bank(), f.folder, r.importId, kept);
        QCOMPARE(done.removed, qint64(keep ? 1 : 2));
        QCOMPARE(done.kept, qint64(keep ? 1 : 0));
        QCOMPARE(done.unpointed, qint64(1));
        const std::optional<BankOperationRow> after = f.bank().bankOperation(edited);
        QCOMPARE(after.has_value(), keep);
        if (keep) {
            QCOMPARE(after->Title, row.Title);
            QVERIFY(sameMoney(after->Amount, row.Amount));
            QCOMPARE(after->Id_Import, qint64(-1));
        }
        if (statement >= 0) {
            // Its statement lost (or kept) a line it counted: it is to be checked again only when it lost it.
            QCOMPARE(f.db().scalar(QStringLiteral("SELECT State FROM BANKSTATEMENT WHERE Id=?"), {statement}),
                     qint64(keep ? 1 : 2));
        }
        const BankOperationRow back = *f.bank().bankOperation(typed);
        QVERIFY(!back.Checked);
        QVERIFY(!back.CheckedDate.isValid());
        QCOMPARE(back.BankReference, QString());
        QCOMPARE(back.Id_Import, qint64(-1));
        QCOMPARE(f.count("BANKIMPORT"), qint64(0));
        QCOMPARE(f.count("BANKOPERATION", "Id_Import<>-1"), qint64(0));
        f.verifyBalances();
        f.verifyBalances(f.other);
        // The same file again: the typed operation is offered for pointing again, the rest is new.
        const StatementImport::Plan again = f.plan(bytes);
        QVERIFY(!again.earlier);
        QCOMPARE(again.targets[0].lines[0].state, State::Typed);
        QCOMPARE(again.targets[0].lines[0].operationId, typed);
    }

    // A typed operation the import pointed, changed since: listed as such; taken back with the import it
    // is unpointed and keeps the user's change, kept it stays pointed.
    void undoImportPointedEdited() {
        for (const bool keep : {false, true}) {
            Folder f;
            const qint64 typed = f.book(QStringLiteral("Carrefour"), QDate(2026, 12, 8), -54.20);
            const StatementImport::Result r =
                StatementImport::book(f.core->dm1.get(), f.bank(), f.plan(ofx({"20261210|-54.20|CB CARREFOUR|REF-2"})));
            QCOMPARE(r.pointed, qint64(1));
            BankOperationRow row = *f.bank().bankOperation(typed);
            row.Title = QStringLiteral("Carrefour Market");
            QVERIFY(f.ledger->amendOperation(row));
            const auto list = StatementImport::editedSince(f.bank(), f.folder, r.importId);
            QCOMPARE(list.size(), size_t(1));
            QVERIFY(list[0].pointed);
            QCOMPARE(list[0].changes.join(","), QStringLiteral("titre"));
            const auto done = StatementImport::undoImport(f.bank(), f.folder, r.importId,
                                                          keep ? QSet<qint64>{typed} : QSet<qint64>{});
            QCOMPARE(done.unpointed, qint64(keep ? 0 : 1));
            const BankOperationRow back = *f.bank().bankOperation(typed);
            QCOMPARE(back.Title, QStringLiteral("Carrefour Market"));
            QCOMPARE(back.Checked, keep);
            QCOMPARE(back.BankReference, keep ? QStringLiteral("REF-2") : QString());
            f.verifyBalances();
        }
    }

    // The import record follows its step of the journal: Ctrl+Z of an import lets the same file come
    // again as new, and Ctrl+Z of its taking back brings the operations and the record back.
    void importRecordFollowsTheJournal() {
        Folder f;
        const QByteArray bytes = ofx({"20261212|-4.10|BOULANGERIE|REF-5", "20261228|2500.00|SALAIRE|REF-6"});
        const StatementImport::Result r = StatementImport::book(f.core->dm1.get(), f.bank(), f.plan(bytes));
        Journal::undo(f.db(), f.folder);
        QCOMPARE(f.count("BANKIMPORT"), qint64(0));
        QVERIFY(!f.plan(bytes).earlier);
        Journal::redo(f.db(), f.folder);
        QCOMPARE(f.count("BANKIMPORT"), qint64(1));
        QCOMPARE(StatementImport::undoImport(f.bank(), f.folder, r.importId).removed, qint64(2));
        Journal::undo(f.db(), f.folder);
        QCOMPARE(StatementImport::operationsOf(f.db(), r.importId).size(), size_t(2));
        QVERIFY(f.plan(bytes).earlier);
        f.verifyBalances();
    }

    // The folder's rules file the lines the file leaves without a category: the preview's state names
    // the rule, the booking writes its category, title and type; a line of another account, or one
    // already filed, keeps what it has. Another target account decides the rules again.
    void assignmentRules() {
        Folder f;
        Categories cats(f.bank());
        const auto energy = cats.FindOrCreateCategory(QStringLiteral("Maison/Energie"), CategoryType::Expense);
        const auto food = cats.FindOrCreateCategory(QStringLiteral("Alimentation"), CategoryType::Expense);
        AssignmentRules::Rule edf;
        edf.Pattern = QStringLiteral("EDF");
        edf.Id_Category = energy.first;
        edf.Id_SubCategory = energy.second;
        edf.NewTitle = QStringLiteral("Électricité");
        edf.NewType = QStringLiteral("Prélèvement");
        AssignmentRules::addRule(f.db(), f.folder, edf);
        AssignmentRules::Rule shop;
        shop.Pattern = QStringLiteral("carrefour");
        shop.Match = AssignmentRules::RuleMatch::StartsWith;
        shop.Id_Category = food.first;
        shop.Id_Bank = f.account;
        AssignmentRules::addRule(f.db(), f.folder, shop);

        const QByteArray bytes = ofx({"20261210|-61.20|PRLV SEPA edf 0042|R1", "20261211|-35.10|CARREFOUR MARKET|R2",
                                      "20261212|-3.00|Boulangerie|R3"});
        StatementImport::Plan plan = f.plan(bytes);
        QCOMPARE(plan.targets.size(), size_t(1));
        const auto& lines = plan.targets[0].lines;
        QCOMPARE(StatementImport::stateText(lines[0]), QStringLiteral("nouvelle, règle 1 (le libellé contient « EDF »)"));
        QCOMPARE(StatementImport::bookedTitle(lines[0]), QStringLiteral("Électricité"));
        QCOMPARE(StatementImport::bookedCategory(lines[0]), QStringLiteral("Maison/Energie"));
        QCOMPARE(StatementImport::bookedCategory(lines[1]), QStringLiteral("Alimentation"));
        QCOMPARE(StatementImport::stateText(lines[2]), QStringLiteral("nouvelle"));

        // To the other account the shop's rule does not apply.
        StatementImport::retarget(f.bank(), plan, 0, f.other);
        QCOMPARE(StatementImport::bookedCategory(plan.targets[0].lines[1]), QString());
        QCOMPARE(StatementImport::bookedCategory(plan.targets[0].lines[0]), QStringLiteral("Maison/Energie"));
        StatementImport::retarget(f.bank(), plan, 0, f.account);

        const StatementImport::Result booked = StatementImport::book(&f.dm1(), f.bank(), plan);
        QCOMPARE(booked.unfiled, QStringList{QStringLiteral("Boulangerie")});
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT Title, OperationType, Id_Category, Id_SubCategory, Category "
                                                 "FROM BANKOPERATION WHERE Id_Import>=0 ORDER BY OperationDate"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Électricité"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Prélèvement"));
        QCOMPARE(q.value(2).toLongLong(), energy.first);
        QCOMPARE(q.value(3).toLongLong(), energy.second);
        QCOMPARE(q.value(4).toString(), QStringLiteral("Maison/Energie"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("CARREFOUR MARKET"));
        QCOMPARE(q.value(2).toLongLong(), food.first);
        QCOMPARE(q.value(4).toString(), QStringLiteral("Alimentation"));
        QVERIFY(q.next());
        QCOMPARE(q.value(2).toLongLong(), qint64(-1));
        QCOMPARE(q.value(4).toString(), QString());
    }
};

CARTOVANEL_TEST(StatementImportTest)
#include "StatementImportTest.moc"
