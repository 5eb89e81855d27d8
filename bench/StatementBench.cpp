// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "BenchWindows.h"
#include "Synthetic.h"

#include "app/windows/TMainForm.h"
#include "categories/AssignmentRules.h"
#include "exchange/StatementFormats.h"
#include "exchange/StatementImport.h"
#include "exchange/windows/TImportStatement.h"
#include "ledger/Ledger.h"
#include "ui/windows/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QSqlQuery>
#include <QTimer>

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The file dialog answers the statement; the preview is answered " &Ok" by drivePreview.
class StatementDialogs : public Dialogs {
public:
    void information(QWidget*, const QString& text) override { informations << text; }
    void error(QWidget*, const QString& text) override { errors << text; }
    // Accepting every confirmation is what lets the undo go through without a user; an answer of
    // false would stop it at the question.
    bool confirm(QWidget*, const QString&) override { return true; }
    // The path has to be set before the import action is triggered, because the action asks for it
    // while it runs.
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    bool openUrl(const QUrl&) override { return false; }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }

    QString file;
    QStringList informations, errors;
};

// One transaction of the statement as the floor holds it.
struct Row {
    // The texts are kept as UTF-8 std::string, the form SQLite binds directly, so the floor spends
    // no timed work on converting them.
    std::string date, title, reference;
    double amount;
};

// A bank's OFX 1.x export: n transactions from 2031 on (the month after the account's twenty years),
// a few per day, with their FITID and the RIB of the account.
QByteArray makeOfx(int n, std::vector<Row>& rows) {
    // The order matters to the rules bench: names 0 to 3 are the ones its four filing rules match,
    // and 4 to 7 must stay unfiled.
    static const char* const names[] = {"CB CARREFOUR MARKET", "PRLV SEPA EDF", "VIR SALAIRE", "CB SNCF INTERNET",
                                        "RETRAIT DAB", "CHEQUE", "CB BOULANGERIE", "PRLV FREE MOBILE"};
    // The bank, branch and account numbers here must equal the ones the benches save in the
    // account row before importing.
    QByteArray out = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
                     "<STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>30004<BRANCHID>00123<ACCTID>00012345678"
                     "</BANKACCTFROM><BANKTRANLIST>\r\n";
    // About 120 bytes per transaction, a little more than one takes, so the buffer does not have
    // to grow again and again.
    out.reserve(static_cast<qsizetype>(n) * 120);
    rows.clear();
    rows.reserve(static_cast<size_t>(n));
    const QDate first(2031, 1, 1);
    for (int i = 0; i < n; ++i) {
        // Forty transactions share a day: 20000 of them cover 500 days.
        const QDate d = first.addDays(i / 40);
        // Every seventh amount is a credit, the others are debits, and one cent is taken off each.
        // Transaction 1 gives -37 / 100 - 0.01 = -0.38, transaction 7 gives 259 / 100 - 0.01 =
        // 2.58. The product i * 37 stays within an int for the million transactions of the full
        // run.
        const double amount = (i % 7 == 0 ? 1 : -1) * ((i * 37) % 100000) / 100.0 - 0.01;
        const QByteArray date = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        // Titles repeat after 8 * 997 = 7976 transactions, so many lines share a text, as in a
        // real account. The FITID, built from i alone, is what stays unique.
        const QByteArray text = QByteArray(names[i % 8]) + ' ' + QByteArray::number(i % 997);
        const QByteArray fitid = "F" + QByteArray::number(i);
        out += "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>" + date + "<TRNAMT>" + QByteArray::number(amount, 'f', 2) +
               "<FITID>" + fitid + "<NAME>" + text + "</STMTTRN>\r\n";
        // The row keeps the same values as the text just written, with the date in ISO form as the
        // database stores it. Its amount is the double before rounding to two decimals, one reason
        // why the balance checks allow half a cent.
        rows.push_back({d.toString(Qt::ISODate).toStdString(), text.toStdString(), fitid.toStdString(), amount});
    }
    out += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    return out;
}

// The floor: the same rows, already in memory, bulk-inserted in one transaction with their bank
// reference, and the balance moved once.
void rawInsert(sqlite3* db, qint64 folder, qint64 account, const std::vector<Row>& rows) {
    // A single transaction around all the inserts saves a commit per row, which would otherwise
    // dominate the time and make the floor meaningless.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title, OperationDate, OperationType, Reference, "
                       "Amount, Checked, Id_Category, Id_SubCategory, Category, Id_Automatic, BankReference, Id_Import) "
                       "VALUES (?, ?, ?, ?, '', '', ?, 0, -1, -1, '', -1, ?, 1)",
                       -1, &st, nullptr);
    double sum = 0;
    for (const Row& r : rows) {
        sqlite3_bind_int64(st, 1, folder);
        sqlite3_bind_int64(st, 2, account);
        // SQLITE_STATIC makes SQLite read the strings in place. This holds because rows is not
        // modified and outlives the steps that use them.
        sqlite3_bind_text(st, 3, r.title.data(), static_cast<int>(r.title.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 4, r.date.data(), static_cast<int>(r.date.size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 5, r.amount);
        sqlite3_bind_text(st, 6, r.reference.data(), static_cast<int>(r.reference.size()), SQLITE_STATIC);
        sqlite3_step(st);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(st);
        sum += r.amount;
    }
    sqlite3_finalize(st);
    // Only the estimated balance moves: the rows are inserted with Checked at 0, and the real
    // balance counts checked operations only, as the sums in undoImport show.
    sqlite3_prepare_v2(db, "UPDATE BANKACCOUNT SET EstimatedBalance=EstimatedBalance+? WHERE Id=?", -1, &st, nullptr);
    sqlite3_bind_double(st, 1, sum);
    sqlite3_bind_int64(st, 2, account);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Presses " &Ok" in the preview once it is up; *shown tells how many lines it showed.
void drivePreview(qint64* shown) {
    *shown = -1;
    // This has to be armed before the import is triggered, since the trigger does not return while
    // the modal preview is open. If no preview comes up, *shown stays at -1 and the caller's
    // comparison with n fails. The pointed variable must still exist when the callback runs.
    bench::whenModal<TImportStatement>([shown](TImportStatement* w) {
        *shown = static_cast<qint64>(w->plan().targets.at(0).lines.size());
        // The lines are counted before the click, while the preview and its plan are still there.
        w->Btn_Ok->click();
    });
}

// The condition is pasted into the SQL as it is, so it must be a literal written in this code;
// only the account is bound as a value.
qint64 rowsOf(Core& core, qint64 account, const char* where) {
    return core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE Id_Bank=? AND %1").arg(QLatin1String(where)),
                          {account});
}

QString ms(double seconds) { return QString::number(seconds * 1000, 'f', 0); }

// ---- import_ofx: "Importer un relevé bancaire..." with a generated statement of n transactions into
// the account that holds n operations already: reading, matching against the account, the preview,
// the booking and the ledger's reload; the floor bulk-inserts the same rows into an empty account.
void statement(const bench::Options& o) {
    const int n = o.quick ? 20000 : 1000000;
    SyntheticShape shape;
    // The first account holds as many operations as the statement brings, which gives the matching
    // something to search. The second is empty and receives the floor's rows.
    shape.operationsPerAccount = {n, 0};
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    const qint64 account = f->accounts[0], floorAccount = f->accounts[1];

    StatementDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    const auto window = bench::openMainForm(core, ctx, f->folder);
    TMainForm& form = *window;
    Ledger& ledger = form.ledger();
    // The account takes the bank, branch and account numbers that makeOfx writes, so that the
    // statement and the account name the same RIB.
    BankAccountRow row = *core.bank->bankAccount(account);
    row.BankCode = QStringLiteral("30004");
    row.BankCounterNumber = QStringLiteral("00123");
    row.BankAccountNumber = QStringLiteral("00012345678");
    ledger.saveBankAccount(row, false);
    core.session.setAccount(account);
    ledger.RefreshBankAccount(account);

    std::vector<Row> rows;
    const QByteArray bytes = makeOfx(n, rows);
    dialogs.file = f->dir->filePath(QStringLiteral("releve.ofx"));
    {
        // The inner scope destroys the QFile, which flushes and closes it before the import opens
        // the same path.
        QFile out(dialogs.file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            bench::report(QStringLiteral("import_ofx"), 0, QStringLiteral("FAIL the statement cannot be written"));
            return;
        }
    }
    // Rows with Id_Automatic at -99 are left out here and again in the final check, so the
    // difference between the two counts is the number of lines booked.
    const qint64 before = rowsOf(core, account, "Id_Automatic<>-99");
    double expected = 0;
    for (const Row& r : rows) {
        expected += r.amount;
    }
    // The balance is read before the import, because the check needs the movement as well as the
    // final value.
    const double balanceBefore = core.bank->bankAccount(account)->EstimatedBalance;

    qint64 shown = -1;
    drivePreview(&shown);
    // One sample only: the import changes the account, and a second run would meet transactions
    // that are already booked.
    const double ours = bench::median(1, [&] { form.action(QStringLiteral("Popup_Tools_ImportStatement"))->trigger(); });
    // The floor runs in the same database on the other account, so its rows do not disturb the
    // counts of the imported one.
    const double floor = bench::median(1, [&] { rawInsert(core.db.raw(), f->folder, floorAccount, rows); });

    // The balances computed again from the operations are compared with the stored ones, which
    // would reveal an import that booked the lines but moved the balance wrongly.
    const auto [real, estimated] = ledger.recomputeBalances(account);
    const BankAccountRow after = *core.bank->bankAccount(account);
    // The checks cover the preview, the rows, their bank references, both balances and the floor
    // itself. A single BANKIMPORT record is expected although both accounts received rows:
    // rawInsert writes Id_Import 1 without creating a record. The count on the floor account also
    // catches failed inserts, since rawInsert reports none.
    const bool ok = dialogs.errors.isEmpty() && shown == n &&
                    rowsOf(core, account, "Id_Automatic<>-99") == before + n &&
                    rowsOf(core, account, "Id_Import>=0 AND BankReference<>''") == n &&
                    std::abs(after.EstimatedBalance - estimated) < 0.005 && std::abs(after.RealBalance - real) < 0.005 &&
                    std::abs(after.EstimatedBalance - balanceBefore - expected) < 0.005 &&
                    core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKIMPORT")) == 1 &&
                    rowsOf(core, floorAccount, "Id_Automatic<>-99") == n;
    bench::report(QStringLiteral("import_ofx"), floor > 0 ? ours / floor : 0,
                  QStringLiteral("%1%2 OFX transactions (%3 MB) into an account of %4 operations, preview and "
                                 "ledger reload included: %5 ms vs raw bulk insert %6 ms")
                      .arg(ok ? QString() : QStringLiteral("FAIL "))
                      .arg(n)
                      .arg(static_cast<double>(bytes.size()) / 1e6, 0, 'f', 1)
                      .arg(before)
                      .arg(ms(ours), ms(floor)));
}

// ---- undo_import: "Imports de relevés...", "Annuler cet import" of a statement of n transactions
// booked into the shown account of a folder of ten times as many operations, confirmed, until the
// list is closed and the ledger read again; the floor deletes the same rows by id in raw SQL and moves
// the balance once.
void undoImport(const bench::Options& o) {
    // The account starts with 9 * n operations, so the import brings the folder to 10 * n: 180000
    // and then 200000 in the quick run.
    const int n = o.quick ? 20000 : 100000;
    SyntheticShape shape;
    shape.operationsPerAccount = {9 * n};
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    const qint64 account = f->accounts[0];

    StatementDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    bench::placeWindow(core.ini, 1200, 800);
    core.saveIni();
    TMainForm form(ctx);
    form.resize(1200, 800);
    form.show();
    form.OpenFolder(f->folder, QStringLiteral("Banc d'essai"));
    Ledger& ledger = form.ledger();
    BankAccountRow row = *core.bank->bankAccount(account);
    row.BankCode = QStringLiteral("30004");
    row.BankCounterNumber = QStringLiteral("00123");
    row.BankAccountNumber = QStringLiteral("00012345678");
    ledger.saveBankAccount(row, false);
    core.session.setAccount(account);
    ledger.RefreshBankAccount(account);

    std::vector<Row> rows;
    const QByteArray bytes = makeOfx(n, rows);
    // All rows count here, without the -99 exclusion of the import bench, because the undo has to
    // bring back the account exactly as it was.
    const qint64 before = rowsOf(core, account, "1=1");
    const double balanceBefore = core.bank->bankAccount(account)->EstimatedBalance;
    // The statement booked as the import does (not timed): every line new, under one import record.
    const auto importIt = [&]() -> qint64 {
        // The plan is prepared again at each call, against an account from which the previous
        // import has been removed; a plan kept from an earlier round would describe another state.
        const StatementImport::Plan plan =
            StatementImport::prepare(*core.bank, Statement::read(bytes), QStringLiteral("releve.ofx"), bytes);
        const qint64 id = StatementImport::book(core.dm1.get(), *core.bank, plan).importId;
        // The ledger must show the booked lines before the undo is timed, and the pending events
        // are processed here so that their cost does not fall into the measure.
        ledger.RefreshBankAccount(account);
        QApplication::processEvents();
        return id;
    };
    QString failure;
    // Run after each removal, by the window or in raw SQL. It compares the row count and the
    // balances with those before the import, and expects no import record left. The first failure
    // is kept, so the report names the step that broke the state and not a later consequence.
    const auto check = [&](const char* after) {
        const auto [real, estimated] = ledger.recomputeBalances(account);
        const BankAccountRow now = *core.bank->bankAccount(account);
        if (failure.isEmpty() &&
            (rowsOf(core, account, "1=1") != before || std::abs(now.EstimatedBalance - estimated) > 0.005 ||
             std::abs(now.RealBalance - real) > 0.005 || std::abs(now.EstimatedBalance - balanceBefore) > 0.005 ||
             core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKIMPORT")) != 0)) {
            failure = QStringLiteral("the folder after %1 is not the one before the import").arg(QLatin1String(after));
        }
    };
    // "Annuler cet import" pressed once the list is up, then "Fermer".
    const auto driveList = [] {
        // The import list is modal and blocks the trigger until it closes, so the clicks have to
        // come from a timer that fires inside the list's own event loop. It must be started before
        // the action.
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, qApp, [timer] {
            QWidget* w = QApplication::activeModalWidget();
            // Another modal window, or none yet, leaves the timer running for the next try; the
            // list is recognized by its grid.
            if (!w || !w->findChild<QTableWidget*>(QStringLiteral("Grid_Imports"))) {
                return;
            }
            // The timer stops before the clicks, since a click may run events and would let it
            // fire a second time on the same list. It is deleted later because its own signal is
            // being handled.
            timer->stop();
            timer->deleteLater();
            w->findChild<QPushButton*>(QStringLiteral("Btn_UndoImport"))->click();
            // Closing the list ends its event loop, so the trigger returns and the time measured
            // includes the closing.
            w->findChild<QPushButton*>(QStringLiteral("Btn_Close"))->click();
        });
        timer->start(1);
    };
    std::vector<double> ours, floor;
    const int samples = o.quick ? 1 : 2;
    // Each round books the statement twice, once for the window to undo and once for the raw
    // delete. Both start from the same state because each removal restores the account.
    for (int k = 0; k < samples; ++k) {
        importIt();
        driveList();
        ours.push_back(bench::median(1, [&] { form.action(QStringLiteral("Popup_Tools_Imports"))->trigger(); }));
        check("Annuler cet import");
        // The displayed lines must be back to the number before the import, and the last message
        // must give n operations. QStringList::value returns an empty string for index -1, so a
        // missing message becomes a failure and not an access out of range.
        if (failure.isEmpty() &&
            (ledger.lines().size() != static_cast<size_t>(before) ||
             dialogs.informations.value(dialogs.informations.size() - 1) !=
                 QStringLiteral("Import annulé : %1 opération(s) retirée(s).").arg(n))) {
            failure = QStringLiteral("the window did not say or show the import taken back");
        }

        // The second booking has its own import id and new operation ids, so both are read again
        // in each round.
        const qint64 importId = importIt();
        std::vector<qint64> ids;
        double real = 0, estimated = 0;
        {
            // The ids and the sums are collected outside the timed part, which leaves the floor
            // with the deletes and the updates alone. The scope also ends the query before the raw
            // transaction begins.
            QSqlQuery q = core.db.exec(QStringLiteral("SELECT Id, Amount, Checked FROM BANKOPERATION WHERE Id_Import=?"),
                                       {importId});
            while (q.next()) {
                ids.push_back(q.value(0).toLongLong());
                estimated += q.value(1).toDouble();
                // Checked operations count in the real balance, all of them in the estimated one:
                // a checked 20 and an unchecked -5 give 20 and 15.
                real += q.value(2).toInt() ? q.value(1).toDouble() : 0;
            }
        }
        floor.push_back(bench::median(1, [&] {
            sqlite3* db = core.db.raw();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "DELETE FROM BANKOPERATION WHERE Id=?", -1, &st, nullptr);
            for (const qint64 id : ids) {
                sqlite3_bind_int64(st, 1, id);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            // Both balances move back by the sums read above, in the same transaction as the
            // deletes, so rows and balances change together.
            sqlite3_prepare_v2(db, "UPDATE BANKACCOUNT SET RealBalance=RealBalance-?, EstimatedBalance=EstimatedBalance-? "
                                   "WHERE Id=?", -1, &st, nullptr);
            sqlite3_bind_double(st, 1, real);
            sqlite3_bind_double(st, 2, estimated);
            sqlite3_bind_int64(st, 3, account);
            sqlite3_step(st);
            sqlite3_finalize(st);
            // The import record goes too, otherwise the check that BANKIMPORT is empty would fail
            // after the floor.
            sqlite3_prepare_v2(db, "DELETE FROM BANKIMPORT WHERE Id=?", -1, &st, nullptr);
            sqlite3_bind_int64(st, 1, importId);
            sqlite3_step(st);
            sqlite3_finalize(st);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }));
        check("the raw delete");
    }
    // An error dialog fails the bench even when the state was restored, but a failure found
    // earlier keeps its place in the report.
    if (failure.isEmpty() && !dialogs.errors.isEmpty()) {
        failure = QStringLiteral("error shown: ") + dialogs.errors.last();
    }
    const double a = bench::medianOf(ours), b = bench::medianOf(floor);
    bench::report(QStringLiteral("undo_import"), b > 0 ? a / b : 0,
                  QStringLiteral("%1Annuler cet import of %2 operations in an account of %3, ledger reload included: "
                                 "%4 ms vs raw delete by id %5 ms")
                      .arg(failure.isEmpty() ? QString() : QStringLiteral("FAIL ") + failure + QStringLiteral(" -- "))
                      .arg(n)
                      .arg(before + n)
                      .arg(ms(a), ms(b)));
}

const int registered = bench::add("statement", [](const bench::Options& o) { statement(o); });
// The undo has a name of its own, so it can be registered and run apart from the import.
const int registeredUndo = bench::add("statement_undo", [](const bench::Options& o) { undoImport(o); });

// ---- import_rules: the same statement import of n lines into an empty account, with the folder's 500
// assignment rules (the ones that match last in the order, so every line goes through the whole set),
// against the same import without rules. Checked: every line a rule should file is filed, the others
// are not.
void rules(const bench::Options& o) {
    const int n = o.quick ? 20000 : 100000;
    SyntheticShape shape;
    // Ten operations per account are next to nothing beside the statement, so matching against
    // existing lines hardly weighs and the difference between the two imports comes from the
    // rules.
    shape.operationsPerAccount = {10, 10};
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    const qint64 plain = f->accounts[0], filed = f->accounts[1];

    StatementDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    bench::placeWindow(core.ini, 1200, 800);
    core.saveIni();
    TMainForm form(ctx);
    form.resize(1200, 800);
    form.show();
    form.OpenFolder(f->folder, QStringLiteral("Banc d'essai"));
    Ledger& ledger = form.ledger();
    // The file's RIB names one account at a time.
    auto own = [&](qint64 account, bool rib) {
        BankAccountRow row = *core.bank->bankAccount(account);
        row.BankCode = rib ? QStringLiteral("30004") : QString();
        row.BankCounterNumber = rib ? QStringLiteral("00123") : QString();
        row.BankAccountNumber = rib ? QStringLiteral("00012345678") : QString();
        ledger.saveBankAccount(row, false);
    };
    std::vector<Row> rows;
    const QByteArray bytes = makeOfx(n, rows);
    dialogs.file = f->dir->filePath(QStringLiteral("releve.ofx"));
    {
        QFile out(dialogs.file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            bench::report(QStringLiteral("import_rules"), 0, QStringLiteral("FAIL the statement cannot be written"));
            return;
        }
    }
    // The account is selected and its ledger loaded before the preview driver is armed, so none of
    // that is timed. Only the action is measured, from the trigger until it returns.
    auto import = [&](qint64 account, qint64* shown) {
        core.session.setAccount(account);
        ledger.RefreshBankAccount(account);
        drivePreview(shown);
        return bench::median(1, [&] { form.action(QStringLiteral("Popup_Tools_ImportStatement"))->trigger(); });
    };

    // The import without rules has to come first, while the folder has none of the rules added
    // below.
    own(plain, true);
    qint64 shownPlain = -1, shownFiled = -1;
    const double floor = import(plain, &shownPlain);

    // 496 rules that match nothing (merchant names, a few starting with, a few patterns), then the four
    // that file the statement's lines.
    std::vector<qint64> categories;
    {
        // The order by id fixes which category each index stands for, which the final check relies
        // on.
        QSqlQuery q = core.db.exec(QStringLiteral("SELECT Id FROM BANKCATEGORY WHERE Id_File=? AND Level=0 ORDER BY Id"),
                                   {f->folder});
        while (q.next()) {
            categories.push_back(q.value(0).toLongLong());
        }
    }
    // The four filing rules take categories 0 to 3, so fewer than four would be read past the end
    // of the vector.
    if (categories.size() < 4) {
        bench::report(QStringLiteral("import_rules"), 0, QStringLiteral("FAIL the folder has no categories"));
        return;
    }
    // The tenth is tested before the third: rule 30 is a pattern, "*MAGASIN 30*", rule 9 a "starts
    // with" and rule 7 a "contains". None of the generated titles has either text, so these rules
    // cost a comparison without filing a line.
    for (int i = 0; i < 496; ++i) {
        AssignmentRules::Rule r;
        r.Match = i % 10 == 0 ? AssignmentRules::RuleMatch::Matches
                  : i % 3 == 0 ? AssignmentRules::RuleMatch::StartsWith
                               : AssignmentRules::RuleMatch::Contains;
        r.Pattern = r.Match == AssignmentRules::RuleMatch::Matches ? QStringLiteral("*MAGASIN %1*").arg(i)
                                                                    : QStringLiteral("Enseigne n°%1").arg(i);
        r.Id_Category = categories[static_cast<size_t>(i) % categories.size()];
        // Every seventh rule also has an upper amount of -10, so that rules with an amount
        // condition are part of the set as well.
        if (i % 7 == 0) {
            r.UseAmountTo = true;
            r.AmountTo = -10;
        }
        AssignmentRules::addRule(core.db, f->folder, r);
    }
    // Two of the patterns are lower case and one is mixed with wildcards, while the titles are
    // upper case; the expected count is reached only if the comparison ignores case.
    const char* const filing[] = {"carrefour", "PRLV SEPA EDF", "*salaire*", "sncf"};
    for (int i = 0; i < 4; ++i) {
        AssignmentRules::Rule r;
        r.Pattern = QLatin1String(filing[i]);
        // Rule 1 uses "starts with", rule 2 the wildcard pattern, rules 0 and 3 "contains", so
        // each kind of match files some lines.
        r.Match = i == 1 ? AssignmentRules::RuleMatch::StartsWith
                  : i == 2 ? AssignmentRules::RuleMatch::Matches
                           : AssignmentRules::RuleMatch::Contains;
        r.Id_Category = categories[static_cast<size_t>(i)];
        AssignmentRules::addRule(core.db, f->folder, r);
    }
    // The first account gives up the numbers before the second takes them; at no moment do both
    // carry the RIB of the file.
    own(plain, false);
    own(filed, true);
    const double ours = import(filed, &shownFiled);

    qint64 expected = 0;
    // The expected count is worked out from the titles and not from the rules. Names 0 to 3 of the
    // eight qualify, which is half the lines: 10000 of 20000 in the quick run.
    for (const Row& r : rows) {
        const QString t = QString::fromStdString(r.title);
        expected += t.contains(QLatin1String("CARREFOUR")) || t.startsWith(QLatin1String("PRLV SEPA EDF")) ||
                    t.contains(QLatin1String("SALAIRE")) || t.contains(QLatin1String("SNCF"));
    }
    const qint64 filedRows = rowsOf(core, filed, "Id_Import>=0 AND Id_Category>=0");
    // Counting filed lines would not notice a wrong category, so the lines of rules 0 and 2 are
    // compared with the exact category those rules give.
    const qint64 wrong = core.db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE Id_Bank=? AND Id_Import>=0 AND ((Title LIKE "
                       "'%CARREFOUR%' AND Id_Category<>?) OR (Title LIKE 'VIR SALAIRE%' AND Id_Category<>?))"),
        {filed, categories[0], categories[2]});
    // The account imported without rules must have all its imported lines unfiled; one filed line
    // there would mean the floor had also paid for some assignment.
    const bool ok = dialogs.errors.isEmpty() && shownPlain == n && shownFiled == n && expected > 0 &&
                    filedRows == expected && wrong == 0 &&
                    rowsOf(core, plain, "Id_Import>=0 AND Id_Category>=0") == 0 &&
                    rowsOf(core, filed, "Id_Import>=0") == n;
    // The ratio compares two complete imports of the same bytes, so a value of 1.10 means that the
    // 500 rules add a tenth to the time.
    bench::report(QStringLiteral("import_rules"), floor > 0 ? ours / floor : 0,
                  QStringLiteral("%1%2 OFX lines through \"Importer un relevé bancaire...\" with 500 assignment rules "
                                 "(%3 lines filed): %4 ms vs the same import without rules %5 ms")
                      .arg(ok ? QString() : QStringLiteral("FAIL "))
                      .arg(n)
                      .arg(filedRows)
                      .arg(ms(ours), ms(floor)));
}

const int registeredRules = bench::add("rules", [](const bench::Options& o) { rules(o); });

} // namespace
