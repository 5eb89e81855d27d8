// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "BenchWindows.h"
#include "Synthetic.h"

#include "app/windows/TMainForm.h"
#include "exchange/Exchange.h"
#include "exchange/windows/TExportFile.h"
#include "exchange/windows/TImportFile.h"
#include "ledger/Filter.h"
#include "ledger/Ledger.h"
#include "ui/windows/Dialogs.h"

#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The file dialogs answer the bench's file; the duplicate question ("Faut-il les importer quand même ?")
// is answered No, which leaves them out; other questions Yes.
class BenchDialogs : public Dialogs {
public:
    // Messages are kept instead of shown, since a real box would stop the run until someone closed
    // it. The checks read errors and confirms afterwards.
    void information(QWidget*, const QString& text) override { informations << text; }
    void error(QWidget*, const QString& text) override { errors << text; }
    bool confirm(QWidget*, const QString& text) override {
        confirms << text;
        // The answer hangs on the wording of the question: if these words left it, the answer
        // would turn to Yes and the duplicates would be imported.
        return !text.contains(QStringLiteral("quand même"));
    }
    // Opening and saving answer the same path, so file must be set before each command that asks
    // for one.
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    bool openUrl(const QUrl&) override { return false; }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }

    QString file;
    QStringList informations, errors, confirms;
};

// What an import must reproduce from the source account. The amounts are held in whole cents, so
// two accounts compare with == without any rounding margin.
struct Totals {
    qint64 rows = 0;
    qint64 cents = 0;
    qint64 uncategorised = 0; // rows with a category text and an amount but no category id
};

Totals totalsOf(Core& core, qint64 account) {
    // Each amount is rounded to cents before it is added, so the sum is one of whole numbers:
    // -12.5 counts as -1250. TOTAL gives 0 on an empty account where SUM would give NULL, and the
    // condition in the second one is worth 1 or 0 for each row, which makes it a count.
    QSqlQuery q = core.db.exec(
        QStringLiteral("SELECT COUNT(*), TOTAL(ROUND(Amount*100)), "
                       "TOTAL(Category<>'' AND Amount<>0 AND Id_Category=-1) FROM BANKOPERATION "
                       "WHERE Id_Bank=? AND Id_Automatic<>-99"),
        {account});
    // An aggregate without GROUP BY yields one row even when nothing matches, so there is always a
    // row to read.
    q.next();
    return {q.value(0).toLongLong(), std::llround(q.value(1).toDouble()), std::llround(q.value(2).toDouble())};
}

bool balancesMatch(Core& core, Ledger& ledger, qint64 account) {
    const auto [real, estimated] = ledger.recomputeBalances(account);
    QSqlQuery q = core.db.exec(QStringLiteral("SELECT RealBalance, EstimatedBalance FROM BANKACCOUNT WHERE Id=?"),
                               {account});
    q.next();
    return std::abs(q.value(0).toDouble() - real) < 0.005 && std::abs(q.value(1).toDouble() - estimated) < 0.005;
}

// The balances go back to zero with the rows, because deleting rows by SQL leaves them as they
// were and rawImport adds its sum to what is stored. Without this, the second sample would start
// from the balance of the first.
void emptyAccount(Core& core, qint64 account) {
    core.db.execute(QStringLiteral("DELETE FROM BANKOPERATION WHERE Id_Bank=?"), {account});
    core.db.execute(QStringLiteral("UPDATE BANKACCOUNT SET RealBalance=0, EstimatedBalance=0 WHERE Id=?"), {account});
}

// A row of the file as the raw floors hold it: plain bytes, nothing converted.
struct RawRow {
    std::string date, title, reference, category;
    double amount;
};

// A NULL column gives an empty string. The text is asked for before its length, the order SQLite
// wants, and copied at once because the pointer does not outlive the next step of the statement.
std::string textAt(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// Reads an account in date order, with the id to settle equal dates. It is the reading half of the
// export floor, and it also prepares the rows of the import floor, where it stays outside the
// timing.
std::vector<RawRow> rawRows(sqlite3* db, qint64 account) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT OperationDate, Title, Reference, Category, Amount FROM BANKOPERATION "
                       "WHERE Id_Bank=? ORDER BY OperationDate, Id",
                       -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, account);
    std::vector<RawRow> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows.push_back({textAt(st, 0), textAt(st, 1), textAt(st, 2), textAt(st, 3), sqlite3_column_double(st, 4)});
    }
    sqlite3_finalize(st);
    return rows;
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so v must stay alive and unchanged
// until the statement has been stepped. The strings of the rows being inserted meet this; a
// temporary would not.
void bindText(sqlite3_stmt* st, int n, const std::string& v) {
    sqlite3_bind_text(st, n, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}

// The floor of an import: the same rows, already in memory, bulk-inserted in one transaction with the
// category of each looked up in a hash of the folder's categories, and the balance updated once.
void rawImport(sqlite3* db, qint64 folder, qint64 account, const std::vector<RawRow>& rows) {
    // The tree is stored in order: each sub-category follows its category.
    std::unordered_map<std::string, std::pair<qint64, qint64>> categories;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT Title, Level, Id FROM BANKCATEGORY WHERE Id_File=? ORDER BY CategoryType, Pos",
                           -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, folder);
        // The last level 0 title seen, with its id, serves the sub-categories that follow it. If
        // category Maison has id 5 and its sub-category Loyer id 6, the map gets "Maison" as {5,
        // -1} and "Maison/Loyer" as {5, 6}, the form in which an operation's category text is
        // looked up.
        std::string parent;
        qint64 parentId = -1;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string title = textAt(st, 0);
            const qint64 id = sqlite3_column_int64(st, 2);
            if (sqlite3_column_int(st, 1) == 0) {
                parent = title;
                parentId = id;
                categories[title] = {id, -1};
            } else {
                categories[parent + "/" + title] = {parentId, id};
            }
        }
        sqlite3_finalize(st);
    }
    // With one transaction around the whole load, SQLite commits once and not after each row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // Nine values are bound for each row; the type, the check mark, its date and Id_Automatic are
    // the same for all of them and stand in the statement.
    sqlite3_prepare_v2(db,
                       "INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title, OperationDate, OperationType, Reference, "
                       "Amount, Checked, CheckedDate, Id_Category, Id_SubCategory, Category, Id_Automatic) "
                       "VALUES (?, ?, ?, ?, '', ?, ?, 1, NULL, ?, ?, ?, -1)",
                       -1, &st, nullptr);
    double sum = 0;
    for (const RawRow& r : rows) {
        // The lookup uses the operation's whole category text. An unknown or empty category is no
        // error: the row is stored with -1 for both ids and keeps its text.
        const auto it = categories.find(r.category);
        sqlite3_bind_int64(st, 1, folder);
        sqlite3_bind_int64(st, 2, account);
        bindText(st, 3, r.title);
        bindText(st, 4, r.date);
        bindText(st, 5, r.reference);
        sqlite3_bind_double(st, 6, r.amount);
        sqlite3_bind_int64(st, 7, it == categories.end() ? -1 : it->second.first);
        sqlite3_bind_int64(st, 8, it == categories.end() ? -1 : it->second.second);
        bindText(st, 9, r.category);
        sqlite3_step(st);
        // The statement is compiled once and reset for each row. Bindings survive a reset, which
        // does no harm here since all nine are set again on the next turn.
        sqlite3_reset(st);
        sum += r.amount;
    }
    sqlite3_finalize(st);
    // The sum is added to the stored balances, not put in their place, so the account has to be
    // empty with zero balances beforehand. The insert statement is finalized first because st is
    // used again.
    sqlite3_prepare_v2(db, "UPDATE BANKACCOUNT SET RealBalance=RealBalance+?, EstimatedBalance=EstimatedBalance+? WHERE Id=?",
                       -1, &st, nullptr);
    sqlite3_bind_double(st, 1, sum);
    sqlite3_bind_double(st, 2, sum);
    sqlite3_bind_int64(st, 3, account);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The floor of the duplicate search: the account's keys (date, amount in cents, title) read once into
// a hash set, then the file read and each of its records (its D, T and P lines, the title's
// Windows-1252 letters taken as Latin-1, which is what the bench's titles hold) probed in it.
qint64 rawLookUp(sqlite3* db, qint64 account, const QString& file) {
    // An operation of 5 March 2026 for -12.5 titled Achat has the key "2026-03-05|-1250|Achat".
    // The title comes last, so a bar inside it cannot be taken for a separator between the fields.
    // The same function serves the database and the file, which keeps the two forms alike.
    const auto key = [](std::string_view date, qint64 cents, std::string_view title) {
        std::string k(date);
        k += '|';
        k += std::to_string(cents);
        k += '|';
        k += title;
        return k;
    };
    std::unordered_set<std::string> keys;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT OperationDate, Amount, Title FROM BANKOPERATION WHERE Id_Bank=?", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, account);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Rounding matters here: 19.99 * 100 is slightly under 1999 in binary, and a plain cast
        // would give 1998. Operations with equal keys share one entry, which is enough to answer
        // whether a record is known.
        keys.insert(key(textAt(st, 0), std::llround(sqlite3_column_double(st, 1) * 100), textAt(st, 2)));
    }
    sqlite3_finalize(st);

    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        // No account holds -1 rows, so a file that cannot be opened fails the callers' comparison
        // with the number of operations.
        return -1;
    }
    const QByteArray bytes = in.readAll();
    qint64 found = 0;
    std::string date(10, '-'), title;
    qint64 cents = 0;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    // Walks the file in place, line by line, without building a list of lines. A last line without
    // a newline ends at the end of the buffer, and a carriage return before the newline is left
    // out of n, the length of the line with its letter.
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = eol ? eol : end;
        const char* last = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
        const auto n = static_cast<size_t>(last - p);
        if (n >= 11 && p[0] == 'D') { // Ddd/mm/yyyy
            // The pieces are picked by position and put in the order of the database: D05/03/2026
            // gives 2026-03-05. The test for eleven characters keeps the indexes up to 10 within
            // the line.
            date.assign({p[7], p[8], p[9], p[10], '-', p[4], p[5], '-', p[1], p[2]});
        } else if (n >= 2 && p[0] == 'T') {
            std::string amount(p + 1, n - 1);
            for (char& c : amount) {
                c = c == ',' ? '.' : c;
            }
            cents = std::llround(std::strtod(amount.c_str(), nullptr) * 100);
        } else if (n >= 1 && p[0] == 'P') {
            title.clear();
            for (size_t i = 1; i < n; ++i) {
                const auto c = static_cast<unsigned char>(p[i]);
                if (c < 0x80) {
                    title += static_cast<char>(c);
                } else {
                    // A Latin-1 letter above 0x7F takes two bytes in UTF-8: é, 0xE9, becomes 0xC3
                    // then 0xA9. The keys from the database are UTF-8, so without this an accented
                    // title would never be found.
                    title += static_cast<char>(0xC0 | (c >> 6));
                    title += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
        } else if (n >= 1 && p[0] == '^') {
            // A record counts when its closing line is reached, once its date, amount and title
            // are known, in whatever order they came. Each record adds at most 1, so records with
            // equal keys are all counted and the result can equal the number of operations.
            found += keys.count(key(date, cents, title)) > 0 ? 1 : 0;
            title.clear();
        }
        p = eol ? eol + 1 : end;
    }
    return found;
}

// A file that cannot be read gives empty bytes, and the record or line count made from them then
// fails the check.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The floor of an export: the same rows read raw and the same bytes written bare.
void rawExport(sqlite3* db, qint64 account, const QByteArray& bytes, const QString& path) {
    // The rows are read for the cost of reading them; what is written is the bytes given by the
    // caller. An account without operations writes nothing.
    const std::vector<RawRow> rows = rawRows(db, account);
    QFile f(path);
    if (!rows.empty() && f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
    }
}

// Answers the import wizard once it is open, as a user of a tab-separated file does: the separator it
// opens with, "Suivant" (the links made from the header), " &Ok". *accepted tells whether it closed
// with OK.
void driveImportWizard(bool* accepted) {
    *accepted = false;
    // This only arms a timer, so it must be called before the command that opens the wizard: that
    // command does not return until the wizard closes, and the timer fires within the wizard's own
    // event loop. The answer runs later through the pointer, so the caller's flag must still exist
    // then.
    bench::whenModal<TImportFile>([accepted](TImportFile* w) {
        w->Btn_Next->click();
        w->Btn_Ok->click();
        *accepted = w->result() == QDialog::Accepted;
    });
}

QString ms(double seconds) { return QString::number(seconds * 1000, 'f', 0); }

void exchange(const bench::Options& o) {
    const int n = o.quick ? 20000 : 1000000;
    SyntheticShape shape;
    // The first account holds the operations to export; the two empty ones receive the program's
    // imports and the floor's, so neither load disturbs the other.
    shape.operationsPerAccount = {n, 0, 0};
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    const qint64 source = f->accounts[0], target = f->accounts[1], floorAccount = f->accounts[2];
    // Taken once from the source account: every import below is held against these totals.
    const Totals sourceTotals = totalsOf(core, source);

    BenchDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    const auto window = bench::openMainForm(core, ctx, f->folder);
    TMainForm& form = *window;
    Ledger& ledger = form.ledger();
    const QString qif = f->dir->filePath(QStringLiteral("releve.qif"));
    const QString text = f->dir->filePath(QStringLiteral("releve.txt"));
    const QString bare = f->dir->filePath(QStringLiteral("bare.out"));
    const int samples = o.quick ? 5 : 3;

    // ---- export_qif and export_text: the menu command and the export window on the source account.
    core.session.setAccount(source);
    ledger.RefreshBankAccount(source);
    dialogs.file = qif;
    const double tQif = bench::median(samples, [&] { form.action(QStringLiteral("Popup_Tools_ExportQif"))->trigger(); });
    // The floor writes the very bytes the last export produced, so both sides put the same volume
    // on disk.
    const QByteArray qifBytes = readAll(qif);
    const double tQifFloor = bench::median(samples, [&] { rawExport(core.db.raw(), source, qifBytes, bare); });
    // The pattern takes in the line ends around the mark, so a "^" within a title is not counted.
    // The number must equal n, otherwise the result line says FAIL.
    const qsizetype records = qifBytes.count("\r\n^\r\n");
    bench::report(QStringLiteral("export_qif"), tQifFloor > 0 ? tQif / tQifFloor : 0,
                  QStringLiteral("%1%2 records, %3 MB: %4 ms vs raw read + bare write %5 ms")
                      .arg(records == n && dialogs.errors.isEmpty() ? QString() : QStringLiteral("FAIL "))
                      .arg(records)
                      .arg(static_cast<double>(qifBytes.size()) / 1e6, 0, 'f', 1)
                      .arg(ms(tQif), ms(tQifFloor)));

    dialogs.file = text;
    // The window is built anew for each sample, so its construction is part of the time. Its
    // button is clicked without the window being shown, and the path comes from dialogs.file.
    const double tText = bench::median(samples, [&] {
        TExportFile w(ctx, &form);
        w.findChild<QPushButton*>(QStringLiteral("Btn_Ok"))->click();
    });
    const QByteArray textBytes = readAll(text);
    const double tTextFloor = bench::median(samples, [&] { rawExport(core.db.raw(), source, textBytes, bare); });
    // The header takes one line end of its own: 20000 operations make 20001.
    const qsizetype lines = textBytes.count("\r\n") - 1;
    bench::report(QStringLiteral("export_text"), tTextFloor > 0 ? tText / tTextFloor : 0,
                  QStringLiteral("%1%2 lines, %3 MB: %4 ms vs raw read + bare write %5 ms")
                      .arg(lines == n && dialogs.errors.isEmpty() ? QString() : QStringLiteral("FAIL "))
                      .arg(lines)
                      .arg(static_cast<double>(textBytes.size()) / 1e6, 0, 'f', 1)
                      .arg(ms(tText), ms(tTextFloor)));

    // ---- import_qif: the menu command into an empty account, ledger reload included; the floor inserts
    // the same rows into another empty account.
    const std::vector<RawRow> rows = rawRows(core.db.raw(), source);
    core.session.setAccount(target);
    ledger.RefreshBankAccount(target);
    dialogs.file = qif;
    std::vector<double> ours, floor;
    bool ok = true;
    // A median of one run serves as a stopwatch here. Emptying the accounts and checking the
    // result happen between the timed calls, so they weigh on neither side.
    for (int s = 0; s < samples; ++s) {
        emptyAccount(core, target);
        emptyAccount(core, floorAccount);
        ours.push_back(bench::median(1, [&] { form.action(QStringLiteral("Popup_Tools_ImportQif"))->trigger(); }));
        floor.push_back(bench::median(1, [&] { rawImport(core.db.raw(), f->folder, floorAccount, rows); }));
        const Totals t = totalsOf(core, target);
        // One bad sample is enough to fail the line. Rows and cents show that nothing was lost,
        // uncategorised that every category text with an amount found its id, and the lines of the
        // ledger that the reload took place; lines beyond the n operations are allowed. The
        // floor's rows are counted as well, since an insert that failed would make a false
        // reference.
        ok = ok && t.rows == sourceTotals.rows && t.cents == sourceTotals.cents && t.uncategorised == 0 &&
             balancesMatch(core, ledger, target) && static_cast<qint64>(ledger.lines().size()) >= n &&
             totalsOf(core, floorAccount).rows == sourceTotals.rows;
    }
    const double tImport = bench::medianOf(ours), tImportFloor = bench::medianOf(floor);
    // The errors are not cleared between the parts, so one raised during an export also fails the
    // lines that come after it.
    ok = ok && dialogs.errors.isEmpty();
    bench::report(QStringLiteral("import_qif"), tImportFloor > 0 ? tImport / tImportFloor : 0,
                  QStringLiteral("%1%2 records with categories into an empty account: %3 ms vs raw bulk insert "
                                 "with category look-up %4 ms")
                      .arg(ok ? QString() : QStringLiteral("FAIL "))
                      .arg(sourceTotals.rows)
                      .arg(ms(tImport), ms(tImportFloor)));

    // ---- import_qif_duplicates: the same file again; every record is found and skipped.
    dialogs.confirms.clear();
    dialogs.informations.clear();
    qint64 found = 0;
    // The target account is not emptied first: it still holds the last import. The question is
    // answered No, which leaves the account as it is, so every sample meets the same duplicates.
    const double tDup = bench::median(samples, [&] { form.action(QStringLiteral("Popup_Tools_ImportQif"))->trigger(); });
    const double tDupFloor = bench::median(samples, [&] { found = rawLookUp(core.db.raw(), target, qif); });
    const Totals after = totalsOf(core, target);
    // The question must begin with the number of duplicates, and the space after it matters:
    // without it 20000 would also match a text starting with 200001. The list is tested for
    // emptiness before first(), which needs an element.
    const bool dupOk = after.rows == sourceTotals.rows && found == sourceTotals.rows && !dialogs.confirms.isEmpty() &&
                       dialogs.confirms.first().startsWith(QString::number(sourceTotals.rows) + QLatin1Char(' ')) &&
                       dialogs.errors.isEmpty() && balancesMatch(core, ledger, target);
    bench::report(QStringLiteral("import_qif_duplicates"), tDupFloor > 0 ? tDup / tDupFloor : 0,
                  QStringLiteral("%1the same %2 records again, all found as duplicates: %3 ms vs the file read and probed in a hash set %4 ms")
                      .arg(dupOk ? QString() : QStringLiteral("FAIL "))
                      .arg(sourceTotals.rows)
                      .arg(ms(tDup), ms(tDupFloor)));

    // ---- import_text: the file of export_text through the menu command and its wizard into the emptied
    // account, ledger reload included; the floor is that of import_qif.
    dialogs.file = text;
    dialogs.confirms.clear();
    std::vector<double> oursText, floorText;
    bool textOk = true;
    for (int s = 0; s < samples; ++s) {
        emptyAccount(core, target);
        emptyAccount(core, floorAccount);
        bool accepted = false;
        // Armed again for each sample, since its timer stops for good after one answer, and before
        // the command, which blocks while the wizard is open.
        driveImportWizard(&accepted);
        oursText.push_back(bench::median(1, [&] { form.action(QStringLiteral("Popup_Tools_ImportText"))->trigger(); }));
        floorText.push_back(bench::median(1, [&] { rawImport(core.db.raw(), f->folder, floorAccount, rows); }));
        const Totals t = totalsOf(core, target);
        textOk = textOk && accepted && t.rows == sourceTotals.rows && t.cents == sourceTotals.cents &&
                 t.uncategorised == 0 && balancesMatch(core, ledger, target) &&
                 static_cast<qint64>(ledger.lines().size()) >= n;
    }
    const double tText2 = bench::medianOf(oursText), tTextFloor2 = bench::medianOf(floorText);
    // Exactly one question is expected from each import. The list was cleared before the loop, so
    // its size must equal the number of samples.
    textOk = textOk && dialogs.errors.isEmpty() && dialogs.confirms.size() == samples;
    bench::report(QStringLiteral("import_text"), tTextFloor2 > 0 ? tText2 / tTextFloor2 : 0,
                  QStringLiteral("%1%2 tab-separated lines through the import wizard into an empty account: %3 ms "
                                 "vs raw bulk insert with category look-up %4 ms")
                      .arg(textOk ? QString() : QStringLiteral("FAIL "))
                      .arg(sourceTotals.rows)
                      .arg(ms(tText2), ms(tTextFloor2)));
}

// One run of compte-cli over the data root: its seconds from fork to exit, its peak resident memory
// (bytes) and what it wrote on its standard output.
struct CliRun {
    double seconds = 0;
    qint64 peak = 0;
    // Stays at -1 for a program that a signal ended, which can then never pass for a success.
    int status = -1;
    QString out;
};

CliRun runCli(const QString& root, const QStringList& args) {
    CliRun r;
    const QString outPath = root + QStringLiteral("/cli.out");
    // The arguments are gathered in full before their addresses are taken, because execv needs
    // writable, zero-terminated strings and a list closed by a null pointer. bytes owns them and
    // must live until the child has started.
    std::vector<QByteArray> bytes{QByteArray(COMPTE_CLI)};
    for (const QString& a : args) {
        bytes.push_back(a.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& b : bytes) {
        argv.push_back(b.data());
    }
    argv.push_back(nullptr);
    // Converted before the fork, so that the child has only C library calls to make between fork
    // and exec, without going through Qt.
    const QByteArray home = root.toLocal8Bit(), out = outPath.toLocal8Bit();
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("CARTOVANEL_HOME", home.constData(), 1);
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Only the standard output goes to the file; what the program writes on its standard error
        // still appears with the bench's own.
        dup2(fd, 1);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and the buffers
        // inherited from the bench, and 127 comes back as a status that fails the checks.
        _exit(127);
    }
    // The peak is the program's own high-water mark (VmHWM), read while it runs once it is the program
    // (the forked copy of the bench before exec has the bench's), the last reading before it ends.
    const QString status_ = QStringLiteral("/proc/%1/status").arg(pid);
    const QString exe = QStringLiteral("/proc/%1/exe").arg(pid);
    const QString program = QFileInfo(QString::fromLocal8Bit(COMPTE_CLI)).canonicalFilePath();
    int status = 0;
    // waitpid returns 0 while the child still runs and collects it once it has ended. The pause
    // between two looks is 2 ms, so the time may run over by about that much, and memory taken
    // after the last look is not seen.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        // Both paths are resolved down to the real file, so a symbolic link on the way to the
        // program does not spoil the comparison.
        if (QFileInfo(exe).canonicalFilePath() == program) {
            QFile f(status_);
            if (f.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : f.readAll().split('\n')) {
                    if (line.startsWith("VmHWM:")) {
                        // The kernel gives the figure in kB: "VmHWM: 5120 kB" yields 5120, then
                        // 5242880 bytes.
                        r.peak = std::max(r.peak, line.mid(6).trimmed().split(' ').front().toLongLong() * 1024);
                    }
                }
            }
        }
        usleep(2000);
    }
    r.seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Trimming removes the final newline, so the text can be compared whole with the expected
    // sentence.
    r.out = QString::fromUtf8(readAll(outPath)).trimmed();
    return r;
}

// The bytes of a QIF file's values: every item line but its letter, the "^" and "!" lines aside.
qint64 fieldBytes(const QByteArray& file) {
    qint64 n = 0;
    for (const QByteArray& line : file.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (!l.isEmpty() && l[0] != '^' && l[0] != '!') {
            // The letter that opens the line is taken off: "T-12,50" counts for 6 bytes and
            // "D05/03/2026" for 10. The carriage return has already been dropped.
            n += l.size() - 1;
        }
    }
    return n;
}

// compte-cli import of a long QIF file as a script runs it, into an empty account then again (every
// record a duplicate): its time against the bulk insert floor and the hash-set floor, and its peak
// memory over the file's field bytes (the program's own memory at rest, a run of "accounts", set
// aside).
void cliImport(const bench::Options& o) {
    const int n = o.quick ? 100000 : 1000000;
    SyntheticShape shape;
    shape.operationsPerAccount = {n, 0, 0};
    auto f = makeSyntheticFolder(shape);
    const QString root = f->dir->path();
    const qint64 source = f->accounts[0], floorAccount = f->accounts[2];
    const QString qif = f->dir->filePath(QStringLiteral("releve.qif"));
    // The file is made by a direct call without any window, since only the import is measured
    // here.
    Exchange::ExportOperationsQif(f->core->db, source, OperationCriteria{}, qif);
    const QByteArray file = readAll(qif);
    const qint64 fields = fieldBytes(file);
    const std::vector<RawRow> rows = rawRows(f->core->db.raw(), source);
    QElapsedTimer t;
    t.start();
    // The floor needs the open connection, so it runs before the core is released. It fills the
    // third account, apart from the one the program is asked to import into.
    rawImport(f->core->db.raw(), f->folder, floorAccount, rows);
    const double bulkFloor = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const QString database = f->core->databasePath();
    f->core.reset(); // the program opens the data root itself, with its locks

    const QStringList where{QStringLiteral("--folder"), QStringLiteral("Banc d'essai"), QStringLiteral("--account"),
                            QStringLiteral("Compte 2")};
    const CliRun rest = runCli(root, QStringList{QStringLiteral("accounts"), QStringLiteral("--folder"),
                                                 QStringLiteral("Banc d'essai")});
    // The order of the two runs matters: this one fills the account, and the next finds every
    // record already there. The same arguments name the folder and the account for both.
    const CliRun first = runCli(root, QStringList{QStringLiteral("import"), qif} + where);
    const CliRun again = runCli(root, QStringList{QStringLiteral("import"), qif} + where);

    sqlite3* own = nullptr;
    // Opened once the program has ended, on a connection of its own and for reading only: the
    // result is read from the database itself and not only from what the program printed.
    sqlite3_open_v2(QFile::encodeName(database).constData(), &own, SQLITE_OPEN_READONLY, nullptr);
    // If the account is not found, target stays at -1, the count gives 0, and the first result
    // line says FAIL.
    qint64 target = -1, stored = 0, found = 0;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(own, "SELECT Id FROM BANKACCOUNT WHERE Title='Compte 2'", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) {
            target = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(own, "SELECT COUNT(*) FROM BANKOPERATION WHERE Id_Bank=?", -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, target);
        if (sqlite3_step(st) == SQLITE_ROW) {
            stored = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    t.restart();
    // The keys come from the account the program filled, so this also proves the content: each of
    // the n records must find its date, amount and title there.
    found = rawLookUp(own, target, qif);
    const double hashFloor = static_cast<double>(t.nsecsElapsed()) / 1e9;
    sqlite3_close(own);

    // The whole output must equal this sentence, with plain digits and the French singular after
    // 0. A change of wording or number format in the program fails the line even when the import
    // is right.
    const QString firstWanted = QStringLiteral("%1 opérations importées, 0 doublon ignoré, 0 ligne illisible").arg(n);
    const QString againWanted = QStringLiteral("0 opération importée, %1 doublons ignorés, 0 ligne illisible").arg(n);
    // Three signs must agree: the exit status, the sentence and the rows stored. The text found
    // goes into the message, so a failure shows what the program said.
    const QString firstFault = first.status != 0 || first.out != firstWanted || stored != n
                                   ? QStringLiteral("FAIL (%1, status %2, %3 stored) ").arg(first.out).arg(first.status).arg(stored)
                                   : QString();
    const QString againFault = again.status != 0 || again.out != againWanted || found != n
                                   ? QStringLiteral("FAIL (%1, status %2, %3 found) ").arg(again.out).arg(again.status).arg(found)
                                   : QString();
    // The lower bound on the floor only keeps the division from meeting zero.
    bench::report(QStringLiteral("cli_import_qif"), first.seconds / std::max(bulkFloor, 1e-9),
                  QStringLiteral("%1compte-cli import of %2 QIF records into an empty account: %3 ms vs raw bulk "
                                 "insert with category look-up %4 ms")
                      .arg(firstFault)
                      .arg(n)
                      .arg(ms(first.seconds), ms(bulkFloor)));
    // With a peak of 40 MB, 30 MB at rest and 20 MB of fields the ratio is 0.5. A peak under the
    // one at rest counts as 0 and not as a negative cost, and fields is taken as at least 1 so
    // that an empty export cannot divide by zero.
    bench::report(QStringLiteral("cli_import_memory"),
                  static_cast<double>(std::max<qint64>(0, first.peak - rest.peak)) / static_cast<double>(std::max<qint64>(1, fields)),
                  QStringLiteral("%1peak %2 MB over %3 MB at rest, for %4 MB of the file's field bytes")
                      .arg(firstFault)
                      .arg(static_cast<double>(first.peak) / 1e6, 0, 'f', 1)
                      .arg(static_cast<double>(rest.peak) / 1e6, 0, 'f', 1)
                      .arg(static_cast<double>(fields) / 1e6, 0, 'f', 1));
    bench::report(QStringLiteral("cli_import_duplicates"), again.seconds / std::max(hashFloor, 1e-9),
                  QStringLiteral("%1the same file again, every record a duplicate: %2 ms vs the file read and probed "
                                 "in a hash set %3 ms")
                      .arg(againFault)
                      .arg(ms(again.seconds), ms(hashFloor)));
}

const int registered = bench::add("exchange", [](const bench::Options& o) { exchange(o); });
// A group of its own, which builds its own folder and shares nothing with exchange. By name order
// it runs first.
const int registeredCli = bench::add("cli_import", [](const bench::Options& o) { cliImport(o); });

} // namespace
