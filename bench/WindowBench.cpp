// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The commands as the user gives them: a real TMainForm offscreen over a generated folder, driven by
// its controls' objectNames, with everything each command sets off (grid rows, balances, counter, mini
// chart) and the window's events processed. Every line checks what the window shows afterwards against
// the database and prints FAIL when they differ.
#include "Bench.h"
#include "SilentDialogs.h"
#include "Synthetic.h"

#include "app/windows/LedgerGridModel.h"
#include "app/windows/MiniChart.h"
#include "app/windows/Startup.h"
#include "app/windows/TMainForm.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/TextFold.h"
#include "ledger/AccountEvolution.h"
#include "ledger/Filter.h"
#include "ledger/Ledger.h"
#include "ledger/Reconciliation.h"
#include "ledger/windows/TBankSearchResult.h"
#include "ledger/windows/TReconcilePanel.h"
#include "ui/windows/CommandIds.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTranslator>
#include <QPushButton>
#include <QTableWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The benches' silent dialogs, answering every confirmation (the deletion's) with Yes.
class BenchDialogs : public SilentDialogs {
public:
    bool confirm(QWidget*, const QString&) override { return true; }
    QString lastError() const { return errors.isEmpty() ? QString() : errors.back(); }
};

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

double medianOf(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString ms(double s) {
    return QString::number(s * 1000, 'f', s < 0.01 ? 2 : 1);
}

// One statement on the raw handle, its first column of the first row as a double.
double scalar(sqlite3* db, const char* sql, qint64 bind) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, bind);
    double v = 0;
    if (sqlite3_step(st) == SQLITE_ROW) {
        v = sqlite3_column_double(st, 0);
    }
    sqlite3_finalize(st);
    return v;
}

// The reference read: the ledger's rows with the bare C API into plain structs, nothing converted.
struct RawRow {
    sqlite3_int64 id, idAutomatic;
    std::string date, title, reference, category, type;
    double amount;
    int checked;
    std::string checkedDate;
};

std::string textAt(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), 0 when it cannot be read.
qint64 processMemory(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray want = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(want)) {
            return line.mid(want.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

// Starts the high-water mark of the resident memory again from the present one.
void resetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write("5");
    }
}

struct RawRead {
    std::vector<RawRow> rows;
    size_t fieldBytes = 0; // the bytes of the fields themselves: texts' lengths and 8 per number
};

// The rows a filter selects, its values bound as the ledger binds them.
RawRead rawRead(sqlite3* db, const OperationFilter& filter, const QString& order) {
    const QByteArray sql = (QStringLiteral("SELECT Id, Id_Automatic, OperationDate, Title, Reference, Category, "
                                           "OperationType, Amount, Checked, CheckedDate FROM BANKOPERATION WHERE ") +
                            filter.condition + order)
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
    for (int i = 0; i < filter.binds.size(); ++i) {
        const QVariant& v = filter.binds[i];
        if (v.typeId() == QMetaType::QString) {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, i + 1, v.toDouble());
        } else {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
    RawRead r;
    while (sqlite3_step(st) == SQLITE_ROW) {
        r.rows.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), textAt(st, 2), textAt(st, 3),
                          textAt(st, 4), textAt(st, 5), textAt(st, 6), sqlite3_column_double(st, 7),
                          sqlite3_column_int(st, 8), textAt(st, 9)});
        const RawRow& w = r.rows.back();
        r.fieldBytes += 4 * 8 + w.date.size() + w.title.size() + w.reference.size() + w.category.size() +
                        w.type.size() + w.checkedDate.size();
    }
    sqlite3_finalize(st);
    return r;
}

// What is wrong with the window's picture of the current account, empty when nothing: rows shown
// against the rows of the database, the stored balances against the sums, the balances and the
// counter shown, the selected operation, the mini chart against a fresh read.
// The checks read the file through a connection of their own: their scans of the whole account would
// otherwise push the window's pages out of its connection's cache, and every command timed after them
// would start cold, as no command of the user's does.
QString checkWindow(const WindowContext& c, const Database& reader, TMainForm& form, qint64 account, qint64 expectSelected = -1) {
    sqlite3* raw = reader.raw();
    const Ledger& ledger = form.ledger();
    const auto label = [&form](const char* name) {
        const QLabel* l = form.findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
    };
    const bool unfiltered = !filterIsActive(c.session.ledgerFilter);
    const auto count =
        static_cast<size_t>(scalar(raw, "SELECT COUNT(*) FROM BANKOPERATION WHERE Id_Bank=?", account));
    const auto& lines = ledger.lines();
    if (unfiltered && lines.size() != count) {
        return QStringLiteral("%1 lines shown for %2 rows").arg(lines.size()).arg(count);
    }
    if (form.ledgerModel()->rowCount() < static_cast<int>(lines.size())) {
        return QStringLiteral("grid rows fewer than lines");
    }
    const double estimated = scalar(raw, "SELECT TOTAL(Amount) FROM BANKOPERATION WHERE Id_Bank=?", account);
    const double real =
        scalar(raw, "SELECT TOTAL(Amount) FROM BANKOPERATION WHERE Id_Bank=? AND Checked<>0", account);
    const double storedEstimated = scalar(raw, "SELECT EstimatedBalance FROM BANKACCOUNT WHERE Id=?", account);
    const double storedReal = scalar(raw, "SELECT RealBalance FROM BANKACCOUNT WHERE Id=?", account);
    if (std::abs(storedEstimated - estimated) > 0.005 || std::abs(storedReal - real) > 0.005) {
        return QStringLiteral("stored balances %1 / %2, sums %3 / %4")
            .arg(storedReal, 0, 'f', 2)
            .arg(storedEstimated, 0, 'f', 2)
            .arg(real, 0, 'f', 2)
            .arg(estimated, 0, 'f', 2);
    }
    const QString cur = c.session.currencySymbol;
    if (label("Lab_EstimatedBalance") != Format::money(estimated, cur) ||
        label("Lab_RealBalance") != Format::money(real, cur)) {
        return QStringLiteral("balances shown %1 / %2").arg(label("Lab_RealBalance"), label("Lab_EstimatedBalance"));
    }
    if (label("Lab_BankOperationCount") != ledger.operationCountText()) {
        return QStringLiteral("counter %1").arg(label("Lab_BankOperationCount"));
    }
    if (expectSelected >= 0 && form.ledgerModel()->selectedOperationId() != expectSelected) {
        return QStringLiteral("operation %1 selected, %2 expected").arg(form.ledgerModel()->selectedOperationId()).arg(expectSelected);
    }
    const QDate today = c.clock.today();
    const AccountEvolution fresh =
        accountEvolution(reader, c.session.folderId(), account, today.year(), today, estimated);
    const MiniChart* chart = form.findChild<MiniChart*>();
    if (!chart) {
        return QStringLiteral("no mini chart");
    }
    const AccountEvolution& shown = chart->evolution();
    if (shown.dailyBalance.size() != fresh.dailyBalance.size() ||
        std::abs(shown.openingBalance - fresh.openingBalance) > 0.005 ||
        (!fresh.dailyBalance.empty() &&
         std::abs(shown.dailyBalance.back().value - fresh.dailyBalance.back().value) > 0.005)) {
        return QStringLiteral("mini chart differs from a fresh read");
    }
    return {};
}

// What one command must have left, known without reading the account: the stored balances moved by
// the command's amounts, the labels showing them, the line count, the selected operation and its
// stored fields, the chart ending on the balance. The checks that read the whole account run when the
// window leaves it, so that their scans of a million rows do not leave the next command to start with
// every cache cold, as no command of the user's does.
struct Expected {
    double real = 0, estimated = 0;
    size_t lines = 0;
};

QString checkCommand(const WindowContext& c, const Database& reader, TMainForm& form, qint64 account, const Expected& e,
                     qint64 expectSelected) {
    sqlite3* raw = reader.raw();
    const Ledger& ledger = form.ledger();
    const auto label = [&form](const char* name) {
        const QLabel* l = form.findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
    };
    const double storedEstimated = scalar(raw, "SELECT EstimatedBalance FROM BANKACCOUNT WHERE Id=?", account);
    const double storedReal = scalar(raw, "SELECT RealBalance FROM BANKACCOUNT WHERE Id=?", account);
    if (std::abs(storedEstimated - e.estimated) > 0.005 || std::abs(storedReal - e.real) > 0.005) {
        return QStringLiteral("stored balances %1 / %2, expected %3 / %4")
            .arg(storedReal, 0, 'f', 2)
            .arg(storedEstimated, 0, 'f', 2)
            .arg(e.real, 0, 'f', 2)
            .arg(e.estimated, 0, 'f', 2);
    }
    const QString cur = c.session.currencySymbol;
    if (label("Lab_EstimatedBalance") != Format::money(e.estimated, cur) ||
        label("Lab_RealBalance") != Format::money(e.real, cur)) {
        return QStringLiteral("balances shown %1 / %2").arg(label("Lab_RealBalance"), label("Lab_EstimatedBalance"));
    }
    if (ledger.lines().size() != e.lines || form.ledgerModel()->rowCount() < static_cast<int>(e.lines)) {
        return QStringLiteral("%1 lines shown, %2 expected").arg(ledger.lines().size()).arg(e.lines);
    }
    if (label("Lab_BankOperationCount") != ledger.operationCountText()) {
        return QStringLiteral("counter %1").arg(label("Lab_BankOperationCount"));
    }
    if (form.ledgerModel()->selectedOperationId() != expectSelected) {
        return QStringLiteral("operation %1 selected, %2 expected").arg(form.ledgerModel()->selectedOperationId()).arg(expectSelected);
    }
    const int row = form.ledgerModel()->selectedRow();
    if (row >= 0 && row < static_cast<int>(ledger.lines().size())) {
        const LedgerLine& l = ledger.lines()[static_cast<size_t>(row)];
        if (std::abs(scalar(raw, "SELECT Amount FROM BANKOPERATION WHERE Id=?", l.Id) - l.Amount) > 0.001 ||
            (scalar(raw, "SELECT Checked FROM BANKOPERATION WHERE Id=?", l.Id) != 0) != l.Checked) {
            return QStringLiteral("the selected line differs from its row");
        }
    }
    const MiniChart* chart = form.findChild<MiniChart*>();
    if (!chart || (!chart->evolution().dailyBalance.empty() &&
                   std::abs(chart->evolution().dailyBalance.back().value - e.estimated) > 0.005)) {
        return QStringLiteral("the mini chart does not end on the balance");
    }
    return {};
}

const QString dateOrder = QStringLiteral(" ORDER BY BANKOPERATION.OperationDate ASC, BANKOPERATION.Id ASC");

// The window over a generated folder, shown offscreen at a usual size, the folder opened.
struct Rig {
    std::unique_ptr<SyntheticFolder> f;
    BenchDialogs dialogs;
    std::unique_ptr<WindowContext> ctx;
    std::unique_ptr<TMainForm> form;
    QString folderName;

    Database reader{QStringLiteral("bench-checks")};

    explicit Rig(const SyntheticShape& shape) : f(makeSyntheticFolder(shape)) {
        reader.open(f->core->db.path());
        folderName = f->core->session.folderName();
        ctx = std::make_unique<WindowContext>(makeWindowContext(*f->core, dialogs));
        bench::placeWindow(f->core->ini, 1280, 900);
        f->core->saveIni();
        form = std::make_unique<TMainForm>(*ctx);
        form->resize(1280, 900);
        form->show();
        settle();
        if (!f->core->session.hasFolder()) {
            form->OpenFolder(f->folder, folderName);
            settle();
        }
    }
    Core& core() { return *f->core; }
    Ledger& ledger() { return form->ledger(); }
    sqlite3* raw() { return f->core->db.raw(); }
    sqlite3* checkRaw() { return reader.raw(); }
    static void settle() { QApplication::processEvents(); }

    template <class T> T* child(const char* name) {
        T* w = form->findChild<T*>(QLatin1String(name));
        if (!w) {
            qFatal("no control named %s", name);
        }
        return w;
    }
    void click(const char* name) {
        QTest::mouseClick(child<QWidget>(name), Qt::LeftButton);
        settle();
    }
    void type(const char* field, const QString& text) {
        QLineEdit* e = child<QLineEdit>(field);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // The account made current as a click in the account list does.
    void showAccount(qint64 account) {
        ledger().RefreshBankAccount(account);
        settle();
    }
    void selectRow(int row) {
        form->ledgerModel()->setSelectedRow(row);
        settle();
    }

    QString checkAfter(qint64 account, const Expected& e, qint64 expectSelected) {
        return checkCommand(*ctx, reader, *form, account, e, expectSelected);
    }
    QString check(qint64 account, qint64 expectSelected = -1) {
        return checkWindow(*ctx, reader, *form, account, expectSelected);
    }
};

void reportChecked(const QString& name, double ratio, const QString& comment, const QString& failure) {
    bench::report(name, ratio, failure.isEmpty() ? comment : QStringLiteral("FAIL ") + failure + QStringLiteral(" -- ") + comment);
}

QString firstFailure(const QString& a, const QString& b) {
    return a.isEmpty() ? b : a;
}

// One round of the four commands on the current account, each timed from the click that starts
// it to the window's events processed after it; what the window shows is checked after each.
struct Round {
    double book = 0, check = 0, remove = 0, edit = 0, undo = 0, redo = 0;
};

// Where in the ledger a round books its operation: among the last days, on the day of the middle line,
// on the day of the first line (after the lines of that day, which come first by id).
enum class Place { End, Middle, Start };

Round commandRound(Rig& rig, qint64 account, int i, Place place, Expected& e, QString& failure) {
    const QDate today = rig.core().clock().today();
    const auto& shown = rig.ledger().lines();
    QDate when = today.addDays(-(i % 20));
    if (place != Place::End && !shown.empty()) {
        when = shown[place == Place::Start ? 0 : shown.size() / 2].OperationDate;
    }
    const auto fail = [&failure](const QString& step, const QString& what) {
        if (failure.isEmpty() && !what.isEmpty()) {
            failure = step + QStringLiteral(": ") + what;
        }
    };
    Round r;
    QElapsedTimer t;
    // Booking in the entry line: "Ajouter", the fields typed (not timed), "Enregistrer".
    t.start();
    rig.click("Btn_BankOperation_Add");
    double opening = seconds(t);
    rig.type("Ed_BankOperationDate", when.toString(QStringLiteral("ddMMyyyy")));
    rig.type("Ed_BankOperationTitle", QStringLiteral("Boulangerie"));
    rig.type("Ed_BankOperationFlow", QStringLiteral("12,50"));
    t.start();
    rig.click("Btn_BankOperation_Save");
    r.book = opening + seconds(t);
    const auto booked =
        static_cast<qint64>(scalar(rig.checkRaw(), "SELECT MAX(Id) FROM BANKOPERATION WHERE Id_Bank=?", account));
    if (rig.form->entryPanelOpen()) {
        fail(QStringLiteral("booking"), QStringLiteral("entry line still open: ") + rig.dialogs.lastError());
        rig.click("Btn_BankOperation_Cancel");
    }
    e.estimated -= 12.5;
    ++e.lines;
    fail(QStringLiteral("booking"), rig.checkAfter(account, e, booked));

    // Its amount changed: "Modifier", a new debit, "Enregistrer".
    t.start();
    rig.click("Btn_BankOperation_Modify");
    opening = seconds(t);
    rig.type("Ed_BankOperationFlow", QStringLiteral("14,20"));
    t.start();
    rig.click("Btn_BankOperation_Save");
    r.edit = opening + seconds(t);
    if (std::abs(scalar(rig.checkRaw(), "SELECT Amount FROM BANKOPERATION WHERE Id=?", booked) + 14.2) > 0.001) {
        fail(QStringLiteral("amount edit"), QStringLiteral("amount not stored"));
    }
    e.estimated -= 14.2 - 12.5;
    fail(QStringLiteral("amount edit"), rig.checkAfter(account, e, booked));

    // Checked with "Pointer".
    t.start();
    rig.click("Btn_BankOperation_Check");
    r.check = seconds(t);
    if (scalar(rig.checkRaw(), "SELECT Checked FROM BANKOPERATION WHERE Id=?", booked) == 0) {
        fail(QStringLiteral("check"), QStringLiteral("not checked"));
    }
    e.real -= 14.2;
    fail(QStringLiteral("check"), rig.checkAfter(account, e, booked));

    // Deleted with "Supprimer", the confirmation answered Yes: the row under it is selected next.
    const int row = rig.form->ledgerModel()->selectedRow();
    t.start();
    rig.click("Btn_BankOperation_Delete");
    r.remove = seconds(t);
    if (scalar(rig.checkRaw(), "SELECT COUNT(*) FROM BANKOPERATION WHERE Id=?", booked) != 0) {
        fail(QStringLiteral("delete"), QStringLiteral("row still stored"));
    }
    const auto& lines = rig.ledger().lines();
    const qint64 next =
        lines.empty() ? -1 : lines[static_cast<size_t>(std::min(row, static_cast<int>(lines.size()) - 1))].Id;
    e.real += 14.2;
    e.estimated += 14.2;
    --e.lines;
    fail(QStringLiteral("delete"), rig.checkAfter(account, e, next));

    // "Annuler : suppression de « Boulangerie »" from the menu brings it back, "Rétablir" deletes it
    // again.
    QAction* undo = rig.form->action(cmd::OperationUndo);
    if (!undo->isEnabled() || !undo->text().contains(QStringLiteral("suppression de « Boulangerie »"))) {
        fail(QStringLiteral("undo"), QStringLiteral("the menu offers ") + undo->text());
    }
    t.start();
    undo->trigger();
    rig.settle();
    r.undo = seconds(t);
    if (scalar(rig.checkRaw(), "SELECT COUNT(*) FROM BANKOPERATION WHERE Id=?", booked) != 1) {
        fail(QStringLiteral("undo"), QStringLiteral("row not back"));
    }
    e.real -= 14.2;
    e.estimated -= 14.2;
    ++e.lines;
    fail(QStringLiteral("undo"), rig.checkAfter(account, e, booked));
    t.start();
    rig.form->action(cmd::OperationRedo)->trigger();
    rig.settle();
    r.redo = seconds(t);
    if (scalar(rig.checkRaw(), "SELECT COUNT(*) FROM BANKOPERATION WHERE Id=?", booked) != 0) {
        fail(QStringLiteral("redo"), QStringLiteral("row still stored"));
    }
    e.real += 14.2;
    e.estimated += 14.2;
    --e.lines;
    fail(QStringLiteral("redo"), rig.checkAfter(account, e, next));
    return r;
}

// Booking, editing, checking and deleting one operation through the window must cost the same in an
// account of a million operations as in one of a hundred, at the end of the ledger as in its middle
// and at its start. The window goes from one account to the other between blocks of rounds (the
// account change is not timed), so that the machine's load weighs on both alike.
void commands(const bench::Options& o) {
    const int big = o.quick ? 200000 : 1000000, small = 100;
    SyntheticShape shape;
    shape.operationsPerAccount = {small, big};
    Rig rig(shape);
    const int blocks = o.quick ? 3 : 5, perBlock = 4;
    QString failure;
    const Place places[] = {Place::End, Place::Middle, Place::Start};
    std::vector<Round> rs[3], rb[3];
    for (int k = 0; k < blocks; ++k) {
        for (const bool isBig : {false, true}) {
            const qint64 account = rig.f->accounts[isBig ? 1 : 0];
            rig.showAccount(account);
            // The whole account is checked when the window comes to it and before it leaves it; each
            // command in between is checked against what it must have changed.
            failure = firstFailure(failure, rig.check(account));
            Expected e;
            e.real = scalar(rig.checkRaw(), "SELECT RealBalance FROM BANKACCOUNT WHERE Id=?", account);
            e.estimated = scalar(rig.checkRaw(), "SELECT EstimatedBalance FROM BANKACCOUNT WHERE Id=?", account);
            e.lines = rig.ledger().lines().size();
            for (int p = 0; p < 3; ++p) {
                for (int i = 0; i <= perBlock; ++i) {
                    const Round r = commandRound(rig, account, k * perBlock + i, places[p], e, failure);
                    if (i > 0) { // the first round at a place warms the caches
                        (isBig ? rb : rs)[p].push_back(r);
                    }
                }
            }
            failure = firstFailure(failure, rig.check(account, rig.form->ledgerModel()->selectedOperationId()));
        }
    }
    if (failure.isEmpty() && !rig.dialogs.errors.isEmpty()) {
        failure = QStringLiteral("error shown: ") + rig.dialogs.lastError();
    }
    const auto med = [](const std::vector<Round>& v, double Round::*m) {
        std::vector<double> x;
        for (const Round& r : v) {
            x.push_back(r.*m);
        }
        return medianOf(x);
    };
    const auto line = [&](const char* name, int p, double Round::*m, const char* what) {
        static const char* const where[] = {"at the end", "in the middle", "at the start"};
        const double tb = med(rb[p], m), ts = med(rs[p], m);
        reportChecked(QLatin1String(name), tb / std::max(ts, 1e-9),
                      QStringLiteral("%1 through the window %2 of the ledger, %3 vs %4 operations: %5 ms vs %6 ms")
                          .arg(QLatin1String(what), QLatin1String(where[p]))
                          .arg(big)
                          .arg(small)
                          .arg(ms(tb), ms(ts)),
                      failure);
    };
    line("book_entry_line", 0, &Round::book, "Ajouter + Enregistrer in the entry line");
    line("check_one", 0, &Round::check, "Pointer");
    line("delete_one", 0, &Round::remove, "Supprimer, confirmed");
    line("edit_amount", 0, &Round::edit, "Modifier + new debit + Enregistrer");
    line("book_middle", 1, &Round::book, "Ajouter + Enregistrer");
    line("check_middle", 1, &Round::check, "Pointer");
    line("delete_middle", 1, &Round::remove, "Supprimer, confirmed");
    line("edit_middle", 1, &Round::edit, "Modifier + new debit + Enregistrer");
    line("book_start", 2, &Round::book, "Ajouter + Enregistrer");
    line("check_start", 2, &Round::check, "Pointer");
    line("delete_start", 2, &Round::remove, "Supprimer, confirmed");
    line("edit_start", 2, &Round::edit, "Modifier + new debit + Enregistrer");
    line("undo_one", 0, &Round::undo, "Annuler (a deletion)");
    line("redo_one", 0, &Round::redo, "Rétablir (the deletion again)");
}

// One tick in the reconciliation panel must cost the same in an account of a million operations as in
// one of a hundred: the operation is pointed and joined to the statement, its ledger line read again,
// and the difference moved by its amount. The statement is started (not timed) on each account in turn.
void reconcileTick(const bench::Options& o) {
    const int big = o.quick ? 200000 : 1000000, small = 100;
    SyntheticShape shape;
    shape.operationsPerAccount = {small, big};
    Rig rig(shape);
    QString failure;
    std::vector<double> ts, tb;
    // Blocks of ticks on one account then the other, in turn, so that the machine's load (the disk's
    // syncs above all) weighs on both alike; each block is a statement started and given up (not timed).
    const int blocks = o.quick ? 3 : 5, ticks = o.quick ? 8 : 12;
    for (int k = 0; k < blocks; ++k) {
        for (const bool isBig : {false, true}) {
            const qint64 account = rig.f->accounts[isBig ? 1 : 0];
            rig.showAccount(account);
            rig.form->action(cmd::OperationReconcile)->trigger();
            rig.settle();
            auto* dock = rig.form->findChild<QDockWidget*>(QStringLiteral("Dock_Reconcile"));
            auto* panel = dock ? static_cast<TReconcilePanel*>(dock->widget()) : nullptr;
            if (!panel || !panel->reconciliation() || !panel->reconciliation()->current()) {
                rig.type("Ed_StatementDate", rig.core().clock().today().toString(QStringLiteral("ddMMyyyy")));
                rig.type("Ed_ClosingBalance", QStringLiteral("0,00"));
                rig.click("Btn_StatementStart");
            }
            QAbstractItemModel* m = rig.child<QTableView>("Grid_StatementOperations")->model();
            if (m->rowCount() < ticks * blocks) {
                failure = firstFailure(failure, QStringLiteral("%1 operations offered").arg(m->rowCount()));
                rig.click("Btn_StatementStop");
                continue;
            }
            for (int i = 0; i < ticks; ++i) {
                const int row = m->rowCount() - 1 - (k * ticks + i); // the latest ones, as a month's statement has
                QElapsedTimer t;
                t.start();
                m->setData(m->index(row, 0), Qt::Checked, Qt::CheckStateRole);
                rig.settle();
                if (i > 0) {
                    (isBig ? tb : ts).push_back(seconds(t));
                }
            }
            // What the panel says against the rows: opening + ticked, and the operations pointed.
            dock = rig.form->findChild<QDockWidget*>(QStringLiteral("Dock_Reconcile"));
            panel = dock ? static_cast<TReconcilePanel*>(dock->widget()) : nullptr;
            const Reconciliation* rec = panel ? panel->reconciliation() : nullptr;
            // "Arrêter" keeps the statement under way: the next block on the account takes it up again.
            const double tickedSum =
                rec && rec->current()
                    ? scalar(rig.checkRaw(),
                             ("SELECT TOTAL(Amount) FROM BANKOPERATION WHERE Id_Statement=" +
                              std::to_string(rec->current()->Id) + " AND Checked<>0 AND Id_Bank=?")
                                 .c_str(),
                             account)
                    : 0;
            if (!rec || !rec->current() || std::abs(rec->tickedSum() - tickedSum) > 0.005) {
                failure = firstFailure(failure, QStringLiteral("the ticked sum differs from the rows"));
            }
            failure = firstFailure(failure, rig.check(account, rig.form->ledgerModel()->selectedOperationId()));
            rig.click("Btn_StatementStop");
        }
    }
    if (failure.isEmpty() && !rig.dialogs.errors.isEmpty()) {
        failure = QStringLiteral("error shown: ") + rig.dialogs.lastError();
    }
    reportChecked(QStringLiteral("reconcile_tick"), medianOf(tb) / std::max(medianOf(ts), 1e-9),
                  QStringLiteral("one tick in the reconciliation panel, %1 vs %2 operations: %3 ms vs %4 ms")
                      .arg(big)
                      .arg(small)
                      .arg(ms(medianOf(tb)), ms(medianOf(ts))),
                  failure);
}

// What the undo journal adds to a booking: the same rounds on the large account with the journal on
// and off, in turn, so that the machine's load weighs on both alike.
void journalCost(const bench::Options& o) {
    SyntheticShape shape;
    shape.operationsPerAccount = {o.quick ? 200000 : 1000000};
    Rig rig(shape);
    const qint64 account = rig.f->accounts[0];
    rig.showAccount(account);
    QString failure = rig.check(account);
    Expected e;
    e.real = scalar(rig.checkRaw(), "SELECT RealBalance FROM BANKACCOUNT WHERE Id=?", account);
    e.estimated = scalar(rig.checkRaw(), "SELECT EstimatedBalance FROM BANKACCOUNT WHERE Id=?", account);
    e.lines = rig.ledger().lines().size();
    std::vector<double> with, without;
    const int rounds = o.quick ? 12 : 30;
    for (int i = 0; i < rounds; ++i) {
        const bool on = i % 2 == 0;
        rig.core().db.setJournaling(on);
        QElapsedTimer t;
        t.start();
        rig.click("Btn_BankOperation_Add");
        double took = seconds(t);
        rig.type("Ed_BankOperationDate", rig.core().clock().today().addDays(-(i % 20)).toString(QStringLiteral("ddMMyyyy")));
        rig.type("Ed_BankOperationTitle", QStringLiteral("Boulangerie"));
        rig.type("Ed_BankOperationFlow", QStringLiteral("12,50"));
        t.start();
        rig.click("Btn_BankOperation_Save");
        took += seconds(t);
        if (i >= 2) {
            (on ? with : without).push_back(took);
        }
        e.estimated -= 12.5;
        ++e.lines;
        const auto booked =
            static_cast<qint64>(scalar(rig.checkRaw(), "SELECT MAX(Id) FROM BANKOPERATION WHERE Id_Bank=?", account));
        failure = firstFailure(failure, rig.checkAfter(account, e, booked));
    }
    rig.core().db.setJournaling(true);
    reportChecked(QStringLiteral("journal_booking_cost"), medianOf(with) / std::max(medianOf(without), 1e-9),
                  QStringLiteral("Ajouter + Enregistrer with the undo journal vs without, %1 operations: %2 ms vs %3 ms")
                      .arg(e.lines)
                      .arg(ms(medianOf(with)), ms(medianOf(without))),
                  failure);
}

// The full reload, the header sort, the mini chart, the folder opening and the ledger's memory, on one
// large account.
void reloads(const bench::Options& o) {
    const int big = o.quick ? 200000 : 1000000;
    SyntheticShape shape;
    shape.operationsPerAccount = {big, 50};
    shape.thisYear = 100000; // the mini chart draws a year of 10^5 operations
    Rig rig(shape);
    const qint64 account = rig.f->accounts[0];
    const int samples = o.quick ? 5 : 7;
    rig.showAccount(account);
    const OperationFilter all = BuildOperationFilter(account, OperationCriteria{});

    // Full reload through the window: query, lines, grid, balances, chart.
    RawRead raw;
    {
        const auto [ours, ref] = bench::medianPair(
            samples,
            [&] {
                rig.form->refreshLedger();
                Rig::settle();
            },
            [&] { raw = rawRead(rig.raw(), all, dateOrder); });
        reportChecked(QStringLiteral("ledger_full_reload"), ref > 0 ? ours / ref : 0,
                      QStringLiteral("%1 lines with grid and chart: %2 ms vs raw read %3 ms")
                          .arg(rig.ledger().lines().size())
                          .arg(ms(ours), ms(ref)),
                      firstFailure(rig.check(account),
                                   raw.rows.size() == rig.ledger().lines().size() ? QString()
                                                                                  : QStringLiteral("raw rows differ")));
    }

    // A first click on the "Référence" header (the ledger in date order before it), and a second one
    // that turns the direction, against an in-memory sort of the same lines on keys made beforehand
    // (the folded reference and the id). Each click is checked against the statement's order; the
    // memory the sort takes at its peak is measured from the process's high-water mark.
    double sortPeak = 0;
    {
        rig.selectRow(static_cast<int>(rig.ledger().lines().size() / 2));
        const qint64 selected = rig.form->ledgerModel()->selectedOperationId();
        QString failure;
        std::vector<double> firsts, toggles, floors;
        const auto sortedLike = [&](const QString& dir) {
            const RawRead sorted = rawRead(rig.raw(), all,
                                           QStringLiteral(" ORDER BY fold(BANKOPERATION.Reference) %1, "
                                                          "BANKOPERATION.Id %1")
                                               .arg(dir));
            const auto& lines = rig.ledger().lines();
            if (rig.core().session.sortColumn != SortColumn::Reference || sorted.rows.size() != lines.size()) {
                return QStringLiteral("not sorted on the reference");
            }
            size_t k = 0;
            for (const LedgerLine& l : lines) {
                if (l.Id != sorted.rows[k].id) {
                    return QStringLiteral("line %1 differs from the statement's order (%2)").arg(k).arg(dir);
                }
                ++k;
            }
            return rig.form->ledgerModel()->selectedOperationId() != selected ? QStringLiteral("selection lost")
                                                                               : QString();
        };
        for (int i = 0; i < samples; ++i) {
            if (i > 0) {
                rig.core().session.sortColumn = SortColumn::OperationDate;
                rig.core().session.sortDirection = SortDirection::Ascending;
                rig.form->refreshLedger();
                Rig::settle();
            }
            // The floor's keys, made from the lines in date order as the click finds them.
            std::vector<std::pair<QByteArray, qint64>> keys;
            keys.reserve(rig.ledger().lines().size());
            for (const LedgerLine& l : rig.ledger().lines()) {
                keys.emplace_back(TextFold::fold(l.Reference).toUtf8(), l.Id);
            }
            std::vector<quint32> index(keys.size());
            std::iota(index.begin(), index.end(), 0);
            QElapsedTimer t;
            t.start();
            std::sort(index.begin(), index.end(), [&keys](quint32 a, quint32 b) { return keys[a] < keys[b]; });
            floors.push_back(seconds(t));
            std::vector<std::pair<QByteArray, qint64>>().swap(keys);
            std::vector<quint32>().swap(index);
            malloc_trim(0);

            const qint64 rss = processMemory("VmRSS");
            resetPeakMemory();
            t.start();
            rig.click("Pan_BankOperationReference");
            firsts.push_back(seconds(t));
            if (i == 0) {
                sortPeak = static_cast<double>(std::max<qint64>(0, processMemory("VmHWM") - rss));
                failure = firstFailure(failure, sortedLike(QStringLiteral("ASC")));
            }
            t.start();
            rig.click("Pan_BankOperationReference");
            toggles.push_back(seconds(t));
            if (i == 0) {
                failure = firstFailure(failure, sortedLike(QStringLiteral("DESC")));
            }
        }
        const double floor = std::max(medianOf(floors), 1e-9);
        reportChecked(QStringLiteral("sort_header"), medianOf(firsts) / floor,
                      QStringLiteral("first click on Référence, %1 lines: %2 ms vs in-memory sort of precomputed keys "
                                     "%3 ms")
                          .arg(rig.ledger().lines().size())
                          .arg(ms(medianOf(firsts)), ms(floor)),
                      firstFailure(failure, rig.check(account)));
        reportChecked(QStringLiteral("sort_toggle"), medianOf(toggles) / floor,
                      QStringLiteral("second click on Référence (the direction turned): %1 ms vs the same sort %2 ms")
                          .arg(ms(medianOf(toggles)), ms(floor)),
                      failure);
        rig.core().session.sortColumn = SortColumn::OperationDate;
        rig.core().session.sortDirection = SortDirection::Ascending;
        rig.form->refreshLedger();
        Rig::settle();
    }

    // The year's mini chart of the large account, read again as another account or a reload does,
    // against the raw read of the same year's rows.
    {
        MiniChart* chart = rig.form->findChild<MiniChart*>();
        const QDate today = rig.core().clock().today();
        const QByteArray from = QDate(today.year(), 1, 1).toString(Qt::ISODate).toUtf8();
        size_t yearRows = 0;
        const auto [ours, ref] = bench::medianPair(
            samples * 2,
            [&] {
                chart->reload();
                Rig::settle();
            },
            [&] {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(rig.raw(),
                                   "SELECT OperationDate, Amount FROM BANKOPERATION WHERE Id_Bank=? AND "
                                   "OperationDate>=? ORDER BY OperationDate",
                                   -1, &st, nullptr);
                sqlite3_bind_int64(st, 1, account);
                sqlite3_bind_text(st, 2, from.constData(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
                yearRows = 0;
                while (sqlite3_step(st) == SQLITE_ROW) {
                    ++yearRows;
                }
                sqlite3_finalize(st);
            });
        reportChecked(QStringLiteral("mini_chart"), ref > 0 ? ours / ref : 0,
                      QStringLiteral("the year's chart of %1 operations (%2 this year): %3 ms vs raw read of "
                                     "the year %4 ms")
                          .arg(big)
                          .arg(yearRows)
                          .arg(ms(ours), ms(ref)),
                      rig.check(account));
    }

    // Opening the folder: account list, first account, its ledger, balances and chart.
    {
        const auto [ours, ref] = bench::medianPair(
            samples,
            [&] {
                rig.form->CloseFolder();
                rig.form->OpenFolder(rig.f->folder, rig.folderName);
                Rig::settle();
            },
            [&] { raw = rawRead(rig.raw(), all, dateOrder); });
        QString failure = rig.core().session.accountId() == account ? rig.check(account)
                                                                    : QStringLiteral("first account not current");
        reportChecked(QStringLiteral("open_folder"), ref > 0 ? ours / ref : 0,
                      QStringLiteral("folder with an account of %1 operations: %2 ms vs raw read %3 ms")
                          .arg(big)
                          .arg(ms(ours), ms(ref)),
                      failure);
    }

    // The ledger's memory: the heap taken by the lines of the large account, after a header sort and
    // back (what a sort keeps counts), against the bytes of the raw rows' fields; the sort's peak is
    // reported beside it.
    {
        rig.showAccount(rig.f->accounts[1]);
        rig.ledger().RefreshOperationList(rig.ctx->session.accountId(), -1, true);
        malloc_trim(0);
        // Blocks in use on the heap and the large ones malloc maps on their own.
        const auto inUse = [] {
            const struct mallinfo2 m = mallinfo2();
            return m.uordblks + m.hblkhd;
        };
        const size_t before = inUse();
        rig.showAccount(account);
        rig.click("Pan_BankOperationReference");
        rig.ledger().SortBy(SortColumn::OperationDate);
        Rig::settle();
        malloc_trim(0);
        const size_t after = inUse();
        const double used = static_cast<double>(after > before ? after - before : 0);
        const double fields = std::max<double>(1, static_cast<double>(raw.fieldBytes));
        reportChecked(QStringLiteral("ledger_memory"), used / fields,
                      QStringLiteral("%1 lines in memory after a header sort: %2 MB vs %3 MB of raw field bytes")
                          .arg(rig.ledger().lines().size())
                          .arg(used / 1e6, 0, 'f', 1)
                          .arg(static_cast<double>(raw.fieldBytes) / 1e6, 0, 'f', 1),
                      // An allocator that malloc's counters do not see (a sanitizer's) measures nothing.
                      firstFailure(used > 0 || rig.ledger().lines().empty() ? QString()
                                                                             : QStringLiteral("no heap use measured"),
                                   rig.check(account)));
        reportChecked(QStringLiteral("sort_memory_peak"), sortPeak / fields,
                      QStringLiteral("the first header sort's peak above the resident memory before it: %1 MB vs %2 MB of "
                                     "raw field bytes")
                          .arg(sortPeak / 1e6, 0, 'f', 1)
                          .arg(fields / 1e6, 0, 'f', 1),
                      QString());
    }
}

// Calls f with the first modal window named `name` once it is up and the events before it are
// processed; polled at every turn of the event loop, so that it adds nothing a user would wait for.
void whenModalNamed(const char* name, std::function<void(QWidget*)> f) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, f, wanted = QString::fromLatin1(name)] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == wanted && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start(0);
}

// The raw statement a filter on the title comes down to: SQLite's own LIKE (ASCII case aside) over
// the account's rows, read with the C API into plain structs.
RawRead rawTitleLike(sqlite3* db, qint64 account, const char* pattern) {
    OperationFilter f;
    f.condition = QStringLiteral("Id_Bank=? AND Title LIKE ?");
    f.binds << account << QString::fromLatin1(pattern);
    return rawRead(db, f, dateOrder);
}

// A filter and a search on the title as the user runs them: the menu command, its criteria window
// answered by typing the title and clicking " &Ok", then the ledger redrawn (filter) or the result
// window shown (search); timed from the click on " &Ok" to the window idle. The floor is SQLite's own
// LIKE over the same rows.
void titleLike(const bench::Options& o) {
    const int big = o.quick ? 200000 : 1000000;
    SyntheticShape shape;
    shape.operationsPerAccount = {big};
    Rig rig(shape);
    const qint64 account = rig.f->accounts[0];
    const int samples = o.quick ? 5 : 7;
    rig.showAccount(account);
    const char* typed = "%boul%";
    size_t expected = 0;
    const auto floor = [&] { expected = rawTitleLike(rig.raw(), account, typed).rows.size(); };
    const auto fillCriteria = [typed](QWidget* w, QElapsedTimer& t) {
        auto* title = w->findChild<QLineEdit*>(QStringLiteral("Ed_Title"));
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("Btn_Ok"));
        if (!title || !ok) {
            qFatal("the criteria window has no Ed_Title or Btn_Ok");
        }
        title->setText(QString::fromLatin1(typed));
        t.start();
        ok->click();
    };
    {
        QString failure;
        std::vector<double> ours, ref;
        for (int i = 0; i <= samples; ++i) {
            // Back to every line first, the way a user clears the filter (not timed).
            rig.core().session.ledgerFilter = OperationCriteria{};
            rig.ledger().reloadFiltered(rig.ctx->session.accountId(), -1);
            Rig::settle();
            QElapsedTimer t;
            whenModalNamed("TEnterBankFilter", [&](QWidget* w) { fillCriteria(w, t); });
            rig.click("Btn_BankOperation_Filter");
            const double took = seconds(t);
            QElapsedTimer r;
            r.start();
            floor();
            if (i > 0) { // the first run warms the pages
                ours.push_back(took);
                ref.push_back(seconds(r));
            }
            if (failure.isEmpty() && rig.ledger().lines().size() != expected) {
                failure = QStringLiteral("%1 lines for %2 rows").arg(rig.ledger().lines().size()).arg(expected);
            }
        }
        reportChecked(QStringLiteral("filter_title_like"), medianOf(ours) / std::max(medianOf(ref), 1e-9),
                   QStringLiteral("filter window, title '%boul%' over %1 operations, %2 lines: %3 ms vs raw LIKE %4 ms")
                       .arg(big)
                       .arg(expected)
                       .arg(ms(medianOf(ours)), ms(medianOf(ref))),
                   firstFailure(failure, rig.check(account)));
        rig.core().session.ledgerFilter = OperationCriteria{};
        rig.ledger().reloadFiltered(rig.ctx->session.accountId(), -1);
        Rig::settle();
    }
    {
        QString failure;
        std::vector<double> ours, ref;
        for (int i = 0; i <= samples; ++i) {
            QElapsedTimer t;
            double took = 0;
            int found = -1;
            QString caption;
            whenModalNamed("TEnterBankFilter", [&](QWidget* w) {
                whenModalNamed("TBankSearchResult", [&](QWidget* result) {
                    took = seconds(t);
                    const auto* grid = result->findChild<QTableView*>(QStringLiteral("Grid_SearchResult"));
                    found = grid && grid->model() ? grid->model()->rowCount() : -1;
                    const QLabel* count = result->findChild<QLabel*>(QStringLiteral("Lab_SearchCount"));
                    caption = count ? count->text() : QString();
                    static_cast<QDialog*>(result)->reject();
                });
                fillCriteria(w, t);
            });
            rig.form->action(cmd::ToolsSearch)->trigger();
            Rig::settle();
            QElapsedTimer r;
            r.start();
            floor();
            if (i > 0) {
                ours.push_back(took);
                ref.push_back(seconds(r));
            }
            const QString wanted = QStringLiteral("%1 opération(s) trouvée(s)").arg(expected);
            if (failure.isEmpty() && (static_cast<size_t>(found) != expected || caption != wanted)) {
                failure = QStringLiteral("%1 rows shown for %2 rows, caption %3").arg(found).arg(expected).arg(caption);
            }
        }
        reportChecked(QStringLiteral("search_title_like"), medianOf(ours) / std::max(medianOf(ref), 1e-9),
                   QStringLiteral("search window, title '%boul%' over %1 operations, result window of %2 rows: %3 ms "
                                  "vs raw LIKE %4 ms")
                       .arg(big)
                       .arg(expected)
                       .arg(ms(medianOf(ours)), ms(medianOf(ref))),
                   failure);
    }
}

// start_to_window's child: the program's start as compte's main makes it (application object, French
// locale and Qt's French texts, the real start-up over the data root) until the main window shows the
// folder opened by itself. It prints "idle" once the window's events are processed, then what the
// window shows against the database ("ok" or "FAIL ..."), and closes the window.
int startChild(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[0]);
    const qint64 account = QByteArray(argv[1]).toLongLong();
    int qtArgc = 1;
    char name[] = "compte";
    char* qtArgv[] = {name, nullptr};
    CompteApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Cartovanel"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator qtFrench;
    if (qtFrench.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtFrench);
    }
    BenchDialogs dialogs;
    StartupOptions options;
    options.onMainShown = [&](TMainForm& form) {
        QTimer::singleShot(0, &form, [&] {
            std::printf("idle\n");
            std::fflush(stdout);
            const WindowContext& c = form.context();
            Database reader(QStringLiteral("bench-checks"));
            reader.open(c.db.path());
            const QString wrong = c.session.accountId() == account ? checkWindow(c, reader, form, account)
                                                                   : QStringLiteral("the account is not shown");
            std::printf("%s\n", wrong.isEmpty() ? "ok" : qPrintable(QStringLiteral("FAIL ") + wrong));
            std::fflush(stdout);
            reader.close();
            form.close();
        });
    };
    const int code = runProgram(app, AppPaths::at(root), dialogs, options);
    if (!dialogs.errors.isEmpty()) {
        std::printf("FAIL error shown: %s\n", qPrintable(dialogs.lastError()));
    }
    return code;
}

// The floor's child: the same rows read raw from the file, in a fresh process of the same program.
int rawReadChild(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(argv[0], &own, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        return 1;
    }
    const RawRead raw = rawRead(own, BuildOperationFilter(QByteArray(argv[1]).toLongLong(), OperationCriteria{}), dateOrder);
    sqlite3_close(own);
    std::printf("idle\n%zu\n", raw.rows.size());
    std::fflush(stdout);
    return 0;
}

[[maybe_unused]] const int registeredStartChild = bench::addChild("start", startChild);
[[maybe_unused]] const int registeredRawChild = bench::addChild("raw-read", rawReadChild);

// One run of a child: the seconds from its exec to its "idle" line, and every line after it.
std::pair<double, QStringList> runChild(const QStringList& args, const QString& root) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CARTOVANEL_HOME"), root);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    double idle = -1;
    QByteArray out;
    while (idle < 0 && p.waitForReadyRead(60000)) {
        out += p.readAllStandardOutput();
        if (out.startsWith("idle\n")) {
            idle = seconds(t);
        }
    }
    p.waitForFinished(60000);
    out += p.readAllStandardOutput();
    QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.front() == QLatin1String("idle")) {
        lines.removeFirst();
    }
    if (idle < 0) {
        lines.prepend(QStringLiteral("FAIL the child never became idle (exit %1)").arg(p.exitCode()));
    }
    return {idle, lines};
}

// The program started as the user starts it: a fresh process, with OpenFirstFile on, the folder
// opening by itself on its account of many operations; timed from exec to the window idle, against a
// fresh process of the same program reading the same rows raw.
void startToWindow(const bench::Options& o) {
    const int big = o.quick ? 200000 : 1000000;
    SyntheticShape shape;
    shape.operationsPerAccount = {big};
    std::unique_ptr<SyntheticFolder> f = makeSyntheticFolder(shape);
    bench::placeWindow(f->core->ini, 1280, 900);
    f->core->saveIni();
    const QString root = f->dir->path();
    const QString database = f->core->databasePath();
    const QString account = QString::number(f->accounts[0]);
    f->core.reset(); // the program opens the data root itself, with its locks

    QString failure;
    size_t rows = 0;
    const int samples = o.quick ? 3 : 5;
    std::vector<double> ours, ref;
    for (int i = 0; i <= samples; ++i) {
        const auto [started, said] = runChild({QStringLiteral("start"), root, account}, root);
        const auto [read, counted] = runChild({QStringLiteral("raw-read"), database, account}, root);
        if (failure.isEmpty()) {
            if (said.isEmpty() || said.front() != QLatin1String("ok")) {
                failure = said.isEmpty() ? QStringLiteral("the start said nothing") : said.join(QLatin1Char(' '));
            } else if (read < 0) {
                failure = counted.join(QLatin1Char(' '));
            }
        }
        rows = counted.isEmpty() ? 0 : counted.front().toULongLong();
        if (i > 0) { // the first start warms the file's pages
            ours.push_back(started);
            ref.push_back(read);
        }
    }
    reportChecked(QStringLiteral("start_to_window"), medianOf(ours) / std::max(medianOf(ref), 1e-9),
                  QStringLiteral("fresh process, exec to idle window with a folder of %1 operations opened by itself: "
                                 "%2 ms vs a fresh process's raw read %3 ms")
                      .arg(rows)
                      .arg(ms(medianOf(ours)), ms(medianOf(ref))),
                  failure);
}

[[maybe_unused]] const int registeredCommands = bench::add("window_commands", commands);
[[maybe_unused]] const int registeredJournal = bench::add("window_journal", journalCost);
[[maybe_unused]] const int registeredReconcile = bench::add("window_reconcile", reconcileTick);
[[maybe_unused]] const int registeredReloads = bench::add("window_reloads", reloads);
[[maybe_unused]] const int registeredFilters = bench::add("window_filters", titleLike);
[[maybe_unused]] const int registeredStart = bench::add("window_start", startToWindow);

} // namespace
