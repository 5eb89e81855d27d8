// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "automatic/Automatic.h"
#include "automatic/Schedule.h"
#include "data/Clock.h"
#include "data/Journal.h"
#include "exchange/Exchange.h"
#include "exchange/Fields.h"
#include "exchange/StatementFormats.h"
#include "exchange/StatementImport.h"
#include "ledger/Ledger.h"
#include "ledger/Reconciliation.h"
#include "ledger/Search.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The one clock of the whole test. The Core's FixedClock, the entry due today, the automatic tasks
// and the export criteria all take this moment, so the dates in the expected text do not depend on
// the day the test runs.
const QDateTime now(QDate(2026, 4, 2), QTime(10, 0));

// A QIF file whose texts hold what COPY's text form gives a meaning to (a tab, a backslash, "\N"),
// with categories and sub-categories that the import makes.
QByteArray qif() {
    // Amounts use a decimal comma, one of them with a space between the thousands (1 500,10), and
    // the dates put the day first: 02/03/2026 reads as 2 March only in DayMonth order. One record
    // has a category without a sub-category, the others name both.
    return QByteArrayLiteral("!Type:Bank\r\n"
                             "D01/03/2026\r\nT-12,50\r\nPCarrefour\r\nLCourses:Alimentation\r\n^\r\n"
                             "D02/03/2026\r\nT-30,00\r\nPTab\there \\N fin\r\nLCourses\r\n^\r\n"
                             "D02/03/2026\r\nT1 500,10\r\nPSalaire \\ mars\r\nCX\r\nLRevenus:Salaire\r\n^\r\n"
                             "D05/03/2026\r\nT-7,70\r\nPCinéma « Rex »\r\nN123\r\nLLoisirs:Cinéma\r\n^\r\n");
}

// A statement for the account life() creates: bank, branch and account numbers are the ones it
// sets on the row. The first transaction has the day and amount of the QIF's Carrefour record (1
// March, -12.50), while the other two match nothing booked before.
QByteArray ofx() {
    return QByteArrayLiteral(
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
        "<CURDEF>EUR<BANKACCTFROM><BANKID>30004<BRANCHID>00123<ACCTID>00012345678</BANKACCTFROM><BANKTRANLIST>\n"
        "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20260301<TRNAMT>-12.50<FITID>F1<NAME>CARREFOUR</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20260310<TRNAMT>-45.00<FITID>F2<NAME>EDF FACTURE</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20260311<TRNAMT>80.25<FITID>F3<NAME>REMBOURSEMENT SECU</STMTTRN>\n"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>1000.00<DTASOF>20260331</LEDGERBAL></STMTRS></STMTTRNRS>"
        "</BANKMSGSRSV1></OFX>\n");
}

// A file that cannot be opened gives empty bytes, which life() would then write as a single empty
// line.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One account's whole life on a folder of a SQLite file or of a server database, told as text: what
// each step said and what the folder holds at the end. Ids are left out: a server takes them from its
// sequence in blocks, so they need not follow each other as a file's do.
QStringList life(const ServerSettings* server) {
    QStringList out;
    QTemporaryDir dir;
    auto clock = std::make_unique<FixedClock>(now);
    auto core = std::make_unique<Core>(AppPaths::at(dir.path()), std::move(clock));
    core->createModule1();
    // A null server means a new SQLite file in the temporary directory. Everything after this
    // choice is the same code for both, so a difference in the text comes from the database behind
    // it.
    if (server) {
        core->db.openServer(*server);
    } else {
        core->db.open(dir.filePath(QStringLiteral("BANK.db")));
    }
    core->createModuleBank();
    core->createModuleObject();
    ProfileRow p;
    p.LoginName = QStringLiteral("Maison");
    const qint64 folder = core->dm1->insertProfile(p);
    core->session.setFolder(folder, p.LoginName);
    Ledger ledger(*core->bank, core->dm1.get());
    TDataModuleBank& bank = *core->bank;

    BankAccountRow r = bank.newBankAccount();
    r.Title = QStringLiteral("Courant");
    r.BankCode = QStringLiteral("30004");
    r.BankCounterNumber = QStringLiteral("00123");
    r.BankAccountNumber = QStringLiteral("00012345678");
    // 250 is the opening balance, which the first reconciliation proposal gives back further down
    // as "statement opens 250.00".
    const qint64 account = ledger.createBankAccount(r, false, 250);
    ledger.RefreshBankAccount(account);
    // Written as a comparison (1 or 0) and not as the id itself, since ids may differ between a
    // file and a server.
    out << QStringLiteral("current %1 lines %2").arg(ledger.linesAccount() == account).arg(ledger.lines().size());

    // Books through the ledger and hands back what the insertion returns, which the rent needs for
    // its ToggleCheck.
    const auto book = [&](const QString& title, double amount, const QDate& date) {
        BankOperationRow o = bank.newBankOperation();
        o.Id_File = folder;
        o.Id_Bank = account;
        o.Title = title;
        o.Amount = amount;
        o.OperationDate = date;
        return ledger.InsertBankOperation(o);
    };
    book(QStringLiteral("Boulangerie"), -4.35, QDate(2026, 3, 1));
    const qint64 rent = book(QStringLiteral("Loyer"), -700, QDate(2026, 3, 3));
    ledger.ToggleCheck(rent);

    const QString qifPath = dir.filePath(QStringLiteral("mars.qif"));
    {
        // The inner block destroys the QFile, and so flushes and closes it, before the import
        // opens the same path.
        QFile f(qifPath);
        f.open(QIODevice::WriteOnly);
        f.write(qif());
    }
    // The same file is read twice with Duplicates::Skip: the first pass gives 4 imported and 0
    // duplicates, the second 0 and 4.
    for (int pass = 0; pass < 2; ++pass) {
        // The second time every record is one the account holds.
        const Exchange::FileImport fi = Exchange::importQifFile(*core->dm1, bank, account, qifPath,
                                                                Values::DateOrder::DayMonth, Exchange::Duplicates::Skip);
        out << QStringLiteral("qif imported %1 duplicates %2 unreadable %3")
                   .arg(fi.result.imported)
                   .arg(fi.result.duplicates)
                   .arg(fi.result.unreadable);
    }
    for (int pass = 0; pass < 2; ++pass) {
        const QByteArray bytes = ofx();
        // The plan is made again in each pass, from the bank as it then stands, so the second one
        // is prepared against what the first has booked. Reusing the first plan would not test a
        // repeated import.
        const StatementImport::Plan plan =
            StatementImport::prepare(bank, Statement::read(bytes), QStringLiteral("releve.ofx"), bytes);
        const StatementImport::Result res = StatementImport::book(core->dm1.get(), bank, plan);
        out << QStringLiteral("ofx booked %1 pointed %2 skipped %3").arg(res.booked).arg(res.pointed).arg(res.skipped);
    }

    // A schedule entry due today books itself once; a standing order books its due months.
    BankScheduleRow entry = bank.newBankSchedule();
    entry.Id_File = folder;
    entry.Id_Bank = account;
    entry.Title = QStringLiteral("Impôts");
    entry.Amount = -300;
    entry.OperationDate = now.date();
    entry.Automatic = true;
    bank.insertBankSchedule(entry);
    BankAutomaticRow order = bank.newBankAutomatic();
    order.Id_File = folder;
    order.Id_Bank = account;
    order.Title = QStringLiteral("Assurance");
    order.Amount = 20;
    // From 1 February, on day 5 of each month, the dates reached by 2 April are 5 February and 5
    // March; 5 April is still to come. Hence the "automatic 2" expected of the first pass.
    order.BeginDate = QDate(2026, 2, 1);
    order.EndDate = QDate(2026, 12, 31);
    order.Day = 5;
    order.Frequency = 1;
    bank.insertBankAutomatic(order);
    // The alarm is asked after the tasks have run, so the entry due today is already booked and
    // both passes say 0. The second pass must book nothing more.
    for (int pass = 0; pass < 2; ++pass) {
        const AutomaticTasksResult done = BankAutomaticTasks(ledger, folder, now.date());
        out << QStringLiteral("automatic %1 schedule %2 alarm %3")
                   .arg(done.standingOrders)
                   .arg(done.scheduleEntries)
                   .arg(ScheduleAlarmDue(core->db, folder, now.date()));
    }
    // The first statement of the account opens on its opening balance.
    out << QStringLiteral("statement opens %1").arg(Reconciliation(ledger, account).proposal().OpeningBalance, 0, 'f', 2);
    // An attribute's class is one whatever the case it is named in; a flag is kept as a flag.
    out << QStringLiteral("class %1").arg(core->obj->classId(QStringLiteral("Couleurs")) ==
                                           core->obj->classId(QStringLiteral("COULEURS")));
    core->obj->setBoolean(folder, QStringLiteral("Affichage"), QStringLiteral("Grille"), true);
    // The two defaults are each the opposite of a lucky answer: "Grille" was stored true and is
    // read with a false default, so a 1 proves it was kept, while "Règle" was never stored and
    // must come back as its true default.
    out << QStringLiteral("flag %1 %2")
               .arg(core->obj->getBoolean(folder, QStringLiteral("Affichage"), QStringLiteral("Grille"), false))
               .arg(core->obj->getBoolean(folder, QStringLiteral("Affichage"), QStringLiteral("Règle"), true));
    // What "Annuler" and "Rétablir" would name is looked up (the steps a server keeps are not this
    // test's).
    Journal::nextUndo(core->db, folder);
    Journal::nextRedo(core->db, folder);

    // Both imports wrote through the bank module without going through this ledger object, so its
    // lines are loaded again before they are told.
    ledger.RefreshBankAccount(account);
    for (const LedgerLine& l : ledger.lines()) {
        out << QStringLiteral("line %1|%2|%3|%4|%5|%6|%7")
                   .arg(l.OperationDate.toString(Qt::ISODate), l.Title, l.Reference, l.Category)
                   .arg(l.Amount, 0, 'f', 2)
                   .arg(l.Checked)
                   .arg(l.CheckedDate.toString(Qt::ISODate));
    }
    out << QStringLiteral("balances %1 %2").arg(core->session.realBalance(), 0, 'f', 2).arg(core->session.estimatedBalance(), 0, 'f', 2);
    // The balances are told twice, as the session holds them and as recomputed, so a drift of
    // either on one database shows. Two fixed decimals keep tiny floating-point differences out of
    // the text.
    const auto [real, estimated] = ledger.recomputeBalances(account);
    out << QStringLiteral("sums %1 %2").arg(real, 0, 'f', 2).arg(estimated, 0, 'f', 2);

    const OperationCriteria all = OperationCriteria::cleared(now.date());
    const QString csv = dir.filePath(QStringLiteral("export.csv")), qifOut = dir.filePath(QStringLiteral("export.qif"));
    out << QStringLiteral("csv %1").arg(
               Exchange::ExportOperationsText(core->db, account, all, Exchange::fieldLabels(), QStringLiteral(";"), csv).count);
    // Latin-1 maps each byte to one character, so the comparison is of the exported bytes whatever
    // their encoding; an accent written in UTF-8 would show as two characters. Splitting by line
    // lets a failed comparison point at the line that differs.
    out << QString::fromLatin1(readFile(csv)).split(QStringLiteral("\r\n"));
    out << QStringLiteral("qif %1").arg(Exchange::ExportOperationsQif(core->db, account, all, qifOut).count);
    out << QString::fromLatin1(readFile(qifOut)).split(QStringLiteral("\r\n"));

    OperationCriteria c = all;
    // Matches an "e" anywhere in the title. "EDF FACTURE" has only a capital one, so the search
    // must treat case alike on both databases; SQLite's LIKE ignores ASCII case by default and
    // PostgreSQL's does not.
    c.title = QStringLiteral("%e%");
    for (const SearchLine& s : ledger.searchOperations(account, c)) {
        out << QStringLiteral("found %1|%2|%3|%4")
                   .arg(s.OperationTitle, s.OperationDate.toString(Qt::ISODate), s.OperationCategory)
                   .arg(s.OperationTotal, 0, 'f', 2);
    }
    // Id is not told but ends the sort, so categories sharing a type and position still come in a
    // fixed order.
    QSqlQuery q = core->db.exec(QStringLiteral("SELECT CategoryType, Title, Level, Pos FROM BANKCATEGORY WHERE Id_File=? "
                                               "ORDER BY CategoryType, Pos, Id"),
                                {folder});
    while (q.next()) {
        out << QStringLiteral("category %1|%2|%3|%4")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toString())
                   .arg(q.value(2).toInt())
                   .arg(q.value(3).toInt());
    }
    QSqlQuery b = core->db.exec(QStringLiteral("SELECT count(*), min(Year), max(Year) FROM BANKBUDGET WHERE Id_File=?"),
                                {folder});
    // An aggregate without GROUP BY gives exactly one row, even for a folder with no budget; the
    // null years then read as 0, giving "budget 0 0-0".
    b.next();
    out << QStringLiteral("budget %1 %2-%3").arg(b.value(0).toInt()).arg(b.value(1).toInt()).arg(b.value(2).toInt());
    return out;
}

} // namespace

// Runs life() once on a file and once on the server and compares the two texts line by line. The
// file's text is the reference: a few of its lines are checked against exact values first, and the
// final equality then carries those values over to the server.
class ServerLifeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An account's whole life on a server (made current, bookings, a QIF import and a bank statement's,
    // each twice, the exports, a search) says and keeps what it does on a file.
    void accountLivesAsOnAFile() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        // An AppError from either run is turned into a failure showing its text and detail,
        // instead of escaping the test slot.
        try {
            const QStringList onFile = life(nullptr);
            const QStringList onServer = life(&server.settings());
            QVERIFY(onFile.contains(QStringLiteral("qif imported 4 duplicates 0 unreadable 0")));
            QVERIFY(onFile.contains(QStringLiteral("qif imported 0 duplicates 4 unreadable 0")));
            QVERIFY(onFile.filter(QStringLiteral("Tab\there \\N fin")).size() >= 3); // ledger, csv, qif
            QVERIFY(onFile.contains(QStringLiteral("automatic 2 schedule 1 alarm 0")));
            QVERIFY(onFile.contains(QStringLiteral("automatic 0 schedule 0 alarm 0")));
            QVERIFY(onFile.contains(QStringLiteral("statement opens 250.00")));
            QVERIFY(onFile.contains(QStringLiteral("class 1")));
            QVERIFY(onFile.contains(QStringLiteral("flag 1 1")));
            QCOMPARE(onServer, onFile);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral(" — ") + e.detail()));
        }
    }
};

CARTOVANEL_TEST(ServerLifeTest)
#include "ServerLifeTest.moc"
