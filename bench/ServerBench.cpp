// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "SilentDialogs.h"
#include "Synthetic.h"
#include "app/windows/TMainForm.h"
#include "data/BankRows.h"
#include "data/ServerRaw.h"
#include "exchange/Exchange.h"
#include "ledger/Ledger.h"
#include "ui/windows/WindowContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

// The server backend's lines, on a database of their own on the PostgreSQL cluster that the PG*
// variables name (scripts/with-test-server starts a throwaway one):
//     scripts/with-test-server build-release/bench/compte-bench server
namespace {

// A fresh database on the cluster, dropped at the end; unavailable without a cluster.
class BenchServer {
public:
    BenchServer() {
        // Without PGHOST nothing is connected or created, and why_ stays empty, which why() turns
        // into its default message.
        if (qEnvironmentVariableIsEmpty("PGHOST")) {
            return;
        }
        settings_.host = qEnvironmentVariable("PGHOST");
        // An unset port, or one that is not a number, reads as 0 and falls back to 5432.
        settings_.port = qEnvironmentVariableIntValue("PGPORT") > 0 ? qEnvironmentVariableIntValue("PGPORT") : 5432;
        settings_.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
        // Letters and digits only: the name goes into the statement that makes it.
        settings_.database = QStringLiteral("cvbench_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        // The database name above is 24 characters long, within PostgreSQL's limit of 63 bytes,
        // and its lower-case letters survive the folding of unquoted names. The admin connection
        // goes to another, existing database, since the bench's own is still to be created.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin_);
        admin.setHostName(settings_.host);
        admin.setPort(settings_.port);
        admin.setUserName(settings_.user);
        admin.setDatabaseName(qEnvironmentVariable("PGDATABASE", QStringLiteral("postgres")));
        if (!admin.open() || !QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1").arg(settings_.database))) {
            why_ = admin.lastError().text();
            return;
        }
        // Set only once the database exists, so the destructor drops nothing that this object did
        // not create.
        available_ = true;
    }
    ~BenchServer() {
        if (available_) {
            // The false keeps Qt from opening the connection again. FORCE ends the sessions still
            // connected to the database, which would otherwise make the drop fail.
            QSqlQuery(QSqlDatabase::database(admin_, false))
                .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings_.database));
        }
        // Comes after the query above has gone: Qt wants no query or handle in use when a
        // connection is removed.
        QSqlDatabase::removeDatabase(admin_);
    }
    bool available() const { return available_; }
    QString why() const { return why_.isEmpty() ? QStringLiteral("no PostgreSQL cluster (PGHOST unset)") : why_; }
    const ServerSettings& settings() const { return settings_; }

private:
    QString admin_ = QStringLiteral("bench-server-admin");
    ServerSettings settings_;
    bool available_ = false;
    QString why_;
};

class Answers : public SilentDialogs {
public:
    // Each question is answered yes, so none can stop the run.
    bool confirm(QWidget*, const QString&) override { return true; }
    using SilentDialogs::error;
    // Keeps the details next to the message, as "text (details)", so that a FAIL line can show the
    // cause.
    void error(QWidget*, const QString& text, const QString& details) override {
        errors << text + QStringLiteral(" (") + details + QLatin1Char(')');
    }
};

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }
QString ms(double s) { return QString::number(s * 1000, 'f', 2); }

// An empty failure means the checks passed; otherwise it goes before the figures, which are still
// reported.
void reportChecked(const QString& name, double ratio, const QString& comment, const QString& failure) {
    bench::report(name, ratio, failure.isEmpty() ? comment : QStringLiteral("FAIL ") + failure + QStringLiteral(" -- ") + comment);
}

// The stored balances of the account against the sums of its rows, and the ledger's lines against
// their count, as the server or the file counts them.
QString checkAccount(Core& core, const Ledger& ledger, qint64 account) {
    // Returns the first mismatch found as text, and an empty string when all agrees.
    Database& db = core.db;
    const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Id_Bank=?"), {account});
    // The lines are compared only when the ledger has this account loaded; with another one their
    // number would say nothing.
    if (ledger.linesAccount() == account && static_cast<qint64>(ledger.lines().size()) != rows) {
        return QStringLiteral("%1 lines shown for %2 rows").arg(ledger.lines().size()).arg(rows);
    }
    // The real balance is compared with the checked rows only, the estimated one with all rows.
    // COALESCE gives 0 for an account without rows, where SUM would give NULL.
    QSqlQuery q = db.exec(QStringLiteral("SELECT a.RealBalance, a.EstimatedBalance, "
                                         "(SELECT COALESCE(SUM(Amount), 0) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id "
                                         "AND o.Checked=TRUE), "
                                         "(SELECT COALESCE(SUM(Amount), 0) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id) "
                                         "FROM BANKACCOUNT a WHERE a.Id=?"),
                          {account});
    if (!q.next()) {
        return QStringLiteral("account %1 missing").arg(account);
    }
    // Half a cent of tolerance lets the rounding of floating sums through, while a difference of
    // one cent is still caught.
    if (std::abs(q.value(0).toDouble() - q.value(2).toDouble()) > 0.005 ||
        std::abs(q.value(1).toDouble() - q.value(3).toDouble()) > 0.005) {
        return QStringLiteral("stored balances %1 / %2, sums %3 / %4")
            .arg(q.value(0).toDouble(), 0, 'f', 2)
            .arg(q.value(1).toDouble(), 0, 'f', 2)
            .arg(q.value(2).toDouble(), 0, 'f', 2)
            .arg(q.value(3).toDouble(), 0, 'f', 2);
    }
    return {};
}

// The window over a generated folder, shown offscreen, the folder closed and opened again as the
// user does from the folder list.
struct Window {
    // The folder comes first, since the context is made from its core and the form from the
    // context. The window's placement is put in the settings and saved before the form is
    // constructed.
    explicit Window(const SyntheticShape& shape) : f(makeSyntheticFolder(shape)) {
        folderName = f->core->session.folderName();
        ctx = std::make_unique<WindowContext>(makeWindowContext(*f->core, dialogs));
        bench::placeWindow(f->core->ini, 1280, 900);
        f->core->saveIni();
        form = std::make_unique<TMainForm>(*ctx);
        form->resize(1280, 900);
        form->show();
        QApplication::processEvents();
    }
    ~Window() {
        // The form was built on the context, and the context on the core and the dialogs, so they
        // go in the opposite order while the folder still exists.
        form.reset();
        ctx.reset();
    }
    // Opening the folder: account list, first account, its ledger, balances and chart.
    std::vector<double> openings(int samples) {
        // Runs samples + 1 openings and keeps the last ones: asked for 3, it opens the folder 4
        // times and returns 3 times in seconds.
        std::vector<double> t;
        for (int i = 0; i <= samples; ++i) {
            form->CloseFolder();
            // The events left by the closing are handled before the timer starts, so they are not
            // charged to the opening.
            QApplication::processEvents();
            QElapsedTimer c;
            c.start();
            form->OpenFolder(f->folder, folderName);
            // Painting and other pending work are part of what the user waits for, so they are
            // timed.
            QApplication::processEvents();
            if (i > 0) { // the first opening warms the caches
                t.push_back(seconds(c));
            }
        }
        return t;
    }
    std::unique_ptr<SyntheticFolder> f;
    Answers dialogs;
    std::unique_ptr<WindowContext> ctx;
    std::unique_ptr<TMainForm> form;
    QString folderName;
};

// The folder opening on a server against the same folder in a file, both through the window.
void openFolder(const BenchServer& server, int big, int samples) {
    SyntheticShape shape;
    // The large account is the first one, the one that opening the folder is expected to make
    // current; both runs check this, as the times would otherwise be those of the small account.
    shape.operationsPerAccount = {big, 100};
    double onFile = 0;
    QString failure;
    {
        // The block closes the window on the file, with its folder, before the one on the server
        // is made.
        Window w(shape);
        onFile = bench::medianOf(w.openings(samples));
        if (w.f->core->session.accountId() != w.f->accounts[0]) {
            failure = QStringLiteral("the large account is not current in the file");
        }
    }
    // The shape stays the same except for the server. It only points to the settings held by the
    // BenchServer, which must outlive this folder.
    shape.server = &server.settings();
    Window w(shape);
    const double onServer = bench::medianOf(w.openings(samples));
    const qint64 account = w.f->accounts[0];
    // From here on each check runs only while no failure is known, so the first one found is the
    // one reported.
    if (failure.isEmpty() && !w.dialogs.errors.isEmpty()) {
        failure = QStringLiteral("the window said: ") + w.dialogs.errors.back();
    }
    if (failure.isEmpty() && w.f->core->session.accountId() != account) {
        failure = QStringLiteral("the large account is not current on the server");
    }
    if (failure.isEmpty()) {
        failure = checkAccount(*w.f->core, w.form->ledger(), account);
    }
    reportChecked(QStringLiteral("server_open_folder"), onFile > 0 ? onServer / onFile : 0,
                  QStringLiteral("folder with an account of %1 operations: %2 ms on the server vs %3 ms in a file")
                      .arg(big)
                      .arg(ms(onServer), ms(onFile)),
                  failure);
}

struct StepTimes {
    // Seconds, summed over a run while it goes on, then per operation in what cycles() returns.
    double book = 0, check = 0, remove = 0;
    double total() const { return book + check + remove; }
};

// Books `repeat` operations one by one in the shown account, checks each, then deletes each; the
// median over `samples` runs of the three steps' time per operation.
StepTimes cycles(Core& core, Ledger& ledger, qint64 account, int repeat, int samples) {
    core.session.setAccount(account);
    ledger.RefreshBankAccount(account);
    std::vector<double> book, check, remove;
    // Run 0 warms the caches and is not kept.
    for (int s = 0; s <= samples; ++s) {
        StepTimes t;
        QElapsedTimer c;
        std::vector<qint64> ids;
        for (int i = 0; i < repeat; ++i) {
            BankOperationRow o;
            o.Id_File = core.session.folderId();
            o.Id_Bank = account;
            o.Amount = -12.5;
            o.OperationType = QStringLiteral("Carte bleue");
            o.Title = QStringLiteral("Achat");
            o.OperationDate = core.clock().today();
            // start() restarts the same timer, so only the ledger call is counted and not the
            // filling of the row.
            c.start();
            ids.push_back(ledger.InsertBankOperation(o));
            t.book += seconds(c);
        }
        // Reloads the account's list between the steps, outside the timed parts, before the new
        // operations are checked.
        ledger.RefreshOperationList(account, -1, true);
        for (const qint64 id : ids) {
            c.start();
            ledger.ToggleCheck(id);
            t.check += seconds(c);
        }
        // Deleting what was booked brings the account back to its size, so each run meets the same
        // number of rows.
        for (const qint64 id : ids) {
            c.start();
            ledger.DeleteOperation(id);
            t.remove += seconds(c);
        }
        if (s > 0) {
            // With 20 operations, 0.04 s in all become 0.002 s each.
            book.push_back(t.book / repeat);
            check.push_back(t.check / repeat);
            remove.push_back(t.remove / repeat);
        }
    }
    // Each step has its own median, so the total need not be that of any single run.
    return {bench::medianOf(book), bench::medianOf(check), bench::medianOf(remove)};
}

QString describe(const StepTimes& t) {
    return QStringLiteral("book %1 + check %2 + delete %3 ms").arg(ms(t.book), ms(t.check), ms(t.remove));
}

// The rows of an import of n lines, made as the synthetic folder's are.
Exchange::ImportPlan importPlan(int n) {
    Exchange::ImportPlan plan;
    plan.rows.reserve(static_cast<size_t>(n));
    const QDate start(2010, 1, 1);
    // The title with a backslash is there on purpose for the import: COPY's text format needs that
    // character escaped.
    const QString titles[] = {QStringLiteral("Carte Leclerc"), QStringLiteral("Boulangerie Martin"),
                              QStringLiteral("Loyer"), QStringLiteral("Pharmacie \\ garde"), QStringLiteral("SNCF")};
    for (int i = 0; i < n; ++i) {
        Exchange::ImportRow r;
        r.line = i + 1;
        // The dates run from 1 January 2010 to 9 September 2023, then start again: rows 0 and 5000
        // share a date.
        r.date = start.addDays(i % 5000);
        r.amount = (i % 10 == 0 ? 1 : -1) * (100 + (i * 7919) % 30000) / 100.0;
        // Two rows out of three are checked, so the real and the estimated balance receive
        // different sums.
        r.checked = i % 3 != 0;
        r.title = titles[i % 5];
        r.type = QStringLiteral("Carte bleue");
        r.reference = QString::number(i);
        plan.rows.push_back(std::move(r));
    }
    return plan;
}

// The floor of an import: the same rows sent by one bare COPY in one transaction, formatted straight
// from the rows, and the account's balances moved once.
void bareCopy(Core& core, qint64 folder, qint64 account, const Exchange::ImportPlan& plan) {
    Database& db = core.db;
    // The copy and the balances share this transaction, and the commit is the last step: an error
    // thrown on the way leaves before it.
    Transaction tr(db);
    PGconn* conn = serverHandle(db);
    // The loop below must write the fields in exactly this order, separated by tabs, with one row
    // per line.
    PGresult* r = PQexec(conn, "COPY BANKOPERATION (Id_File, Id_Bank, Title, OperationDate, OperationType, Reference, "
                               "Amount, Checked, CheckedDate) FROM STDIN");
    // This status means that the server now waits for data; with another one there is nothing to
    // send the rows to.
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        throw serverError(conn, r);
    }
    PQclear(r);
    QByteArray buffer;
    buffer.reserve(1 << 21);
    double real = 0, estimated = 0;
    char number[32];
    // Writes the shortest text that reads back as the same value, with a point whatever the
    // locale, followed by the field's tab: -80.19 takes six characters of the 32.
    const auto add = [&](auto v) {
        const auto e = std::to_chars(number, number + sizeof number, v);
        buffer.append(number, e.ptr - number);
        buffer += '\t';
    };
    // The first two fields are the same for each row, so they are formatted once, the closing tab
    // included.
    const QByteArray ids = QByteArray::number(folder) + '\t' + QByteArray::number(account) + '\t';
    for (const Exchange::ImportRow& row : plan.rows) {
        buffer += ids;
        for (const char c : row.title.toUtf8()) {
            // A raw tab or line break would end the field or the row, and a raw backslash would
            // start an escape. A tab is sent as \t, a backslash as two.
            if (c == '\\' || c == '\t' || c == '\n' || c == '\r') {
                buffer += '\\';
                buffer += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
            } else {
                buffer += c;
            }
        }
        buffer += '\t';
        const QByteArray date = row.date.toString(Qt::ISODate).toLatin1();
        buffer += date;
        buffer += '\t';
        // Type and reference go out without escaping: importPlan() fills them with a fixed text
        // and with digits, which hold none of the special characters.
        buffer += row.type.toUtf8();
        buffer += '\t';
        buffer += row.reference.toUtf8();
        buffer += '\t';
        add(row.amount);
        buffer += row.checked ? "t\t" : "f\t";
        // \N is how COPY writes NULL: an unchecked row has no checking date, and a checked one
        // takes the date of the operation.
        buffer += row.checked ? date : QByteArrayLiteral("\\N");
        buffer += '\n';
        estimated += row.amount;
        // An unchecked row counts in the estimated balance only, the same split that
        // checkAccount() verifies.
        real += row.checked ? row.amount : 0;
        // Sent in pieces of a little over 1 MiB, so the text of the whole import is never held in
        // memory at once.
        if (buffer.size() > (1 << 20)) {
            PQputCopyData(conn, buffer.constData(), static_cast<int>(buffer.size()));
            buffer.clear();
        }
    }
    // The rows left since the last full piece; without this call the end of the import would be
    // missing.
    PQputCopyData(conn, buffer.constData(), static_cast<int>(buffer.size()));
    // A null message ends the copy normally; a text here would make the server reject it.
    PQputCopyEnd(conn, nullptr);
    // The results must be read until null before the connection accepts another command, such as
    // the UPDATE below. This is also where the server reports a row it refused.
    while (PGresult* rest = PQgetResult(conn)) {
        const bool ok = PQresultStatus(rest) == PGRES_COMMAND_OK;
        if (!ok) {
            // The error is built from the result, so it is taken before the result is cleared.
            const DbError e = serverError(conn, rest);
            PQclear(rest);
            throw e;
        }
        PQclear(rest);
    }
    // Adding many amounts leaves tiny binary remainders, 0.1 + 0.2 being slightly more than 0.3,
    // so the sums are rounded to cents before they are stored.
    db.execute(QStringLiteral("UPDATE BANKACCOUNT SET RealBalance=RealBalance+?, EstimatedBalance=EstimatedBalance+? "
                              "WHERE Id=?"),
               {std::round(real * 100) / 100, std::round(estimated * 100) / 100, account});
    tr.commit();
}

// Here n is only a running number for the title, not a number of lines. The insertion is committed
// before the id is returned, so it is no part of the timed import.
qint64 emptyAccount(Core& core, int n) {
    BankAccountRow acc = core.bank->newBankAccount();
    acc.Title = QStringLiteral("Import %1").arg(n);
    Transaction tr(core.db);
    const qint64 id = BankRows(*core.bank).insertBankAccount(acc);
    tr.commit();
    return id;
}

// The program's import of n lines into an empty account of the server against a bare COPY of them.
void importLines(Core& core, qint64 folder, int n, int samples) {
    // Made once, outside the timer: both ways of importing receive the same rows.
    const Exchange::ImportPlan plan = importPlan(n);
    const std::vector<bool> none(plan.rows.size(), false);
    std::vector<double> ours, floor;
    QString failure;
    int made = 0;
    for (int s = 0; s < samples; ++s) {
        // Each sample times the program and then the bare copy, each in a new account, so that a
        // slow moment of the machine does not fall on one side alone.
        for (const bool program : {true, false}) {
            const qint64 account = emptyAccount(core, ++made);
            QElapsedTimer c;
            c.start();
            if (program) {
                Exchange::applyImport(*core.dm1, *core.bank, account, plan, Exchange::Duplicates::Keep, {}, &none);
            } else {
                bareCopy(core, folder, account, plan);
            }
            (program ? ours : floor).push_back(seconds(c));
            // The checks come after the time is taken, and the first failure is kept.
            if (failure.isEmpty()) {
                const qint64 rows =
                    core.db.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Id_Bank=?"), {account});
                if (rows != n) {
                    failure = QStringLiteral("%1 rows stored for %2 lines").arg(rows).arg(n);
                }
            }
            if (failure.isEmpty() && program) {
                // The balances are checked for the program's import only; the bare copy serves as
                // a measure of time and has just its rows counted.
                Ledger ledger(*core.bank, core.dm1.get());
                failure = checkAccount(core, ledger, account);
            }
            // Untimed: the next sample starts from the same table.
            core.db.execute(QStringLiteral("DELETE FROM BANKOPERATION WHERE Id_Bank=?"), {account});
        }
    }
    const double tOurs = bench::medianOf(ours), tFloor = bench::medianOf(floor);
    reportChecked(QStringLiteral("server_import"), tFloor > 0 ? tOurs / tFloor : 0,
                  QStringLiteral("import of %1 lines into an empty account: %2 ms vs %3 ms for a bare COPY")
                      .arg(n)
                      .arg(ms(tOurs), ms(tFloor)),
                  failure);
}

void serverLines(const bench::Options& o) {
    // Declared before the folders and windows made below, so it is destroyed after them and drops
    // the database last.
    BenchServer server;
    if (!server.available()) {
        // Without a cluster this is a skip with its reason, not a failure, and no figures are
        // reported.
        std::printf("server: skipped -- %s; run it as scripts/with-test-server compte-bench server\n",
                    qPrintable(server.why()));
        std::fflush(stdout);
        return;
    }
    const int big = o.quick ? 100000 : 1000000;
    openFolder(server, big, o.quick ? 3 : 5);

    {
        SyntheticShape shape;
        // The reverse order of openFolder(): the small account is the first, the large one the
        // second.
        shape.operationsPerAccount = {100, big};
        shape.server = &server.settings();
        auto f = makeSyntheticFolder(shape);
        Core& core = *f->core;
        // Works without a window, so the steps are timed without any painting.
        Ledger ledger(*core.bank, core.dm1.get());
        const int repeat = o.quick ? 10 : 20, samples = o.quick ? 5 : 9;
        const StepTimes small = cycles(core, ledger, f->accounts[0], repeat, samples);
        // The large account comes last and stays loaded in the ledger, so the check in the report
        // below can compare its lines too.
        const StepTimes large = cycles(core, ledger, f->accounts[1], repeat, samples);
        // A ratio near 1 means that booking, checking and deleting cost about the same whatever
        // the size of the account.
        reportChecked(QStringLiteral("server_book_check_delete"), large.total() / std::max(small.total(), 1e-9),
                      QStringLiteral("account shown, %1 vs 100 operations: %2 vs %3")
                          .arg(big)
                          .arg(describe(large), describe(small)),
                      checkAccount(core, ledger, f->accounts[1]));

        // Uses the same folder, so the new lines go into a table that already holds the large
        // account.
        importLines(core, f->folder, o.quick ? 100000 : 1000000, 3);
    }
}

[[maybe_unused]] const int registered = bench::add("server", serverLines);

} // namespace
