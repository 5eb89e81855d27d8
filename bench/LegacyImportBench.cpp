// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "data/BankRows.h"
#include "SilentDialogs.h"

#include "app/Core.h"
#include "data/Database.h"
#include "data/Format.h"
#include "legacyimport/LegacyImport.h"
#include "legacyimport/windows/TLegacyImport.h"
#include "ui/windows/Dialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sqlite3.h>

namespace {

// A HomeBank file of `count` transactions over three accounts and twenty years: categories on two
// levels, fifty payees, one transaction in twenty split in two, one in fifty a transfer (two
// transactions), most of them cleared.
void writeHomeBank(const QString& path, int count) {
    QByteArray out;
    // About 150 bytes per transaction are set aside to avoid repeated regrowth. It is an estimate
    // and not a limit: the array still grows if the text is longer.
    out.reserve(count * 150);
    out += "<?xml version=\"1.0\"?>\n<homebank v=\"1.4\" d=\"050800\">\n"
           "<properties title=\"Banc d'essai\" curr=\"1\"/>\n"
           "<cur key=\"1\" flags=\"0\" iso=\"EUR\" name=\"Euro\" symb=\"\xE2\x82\xAC\" syprf=\"0\" dchar=\",\" "
           "gchar=\" \" frac=\"2\" rate=\"0\" mdate=\"0\"/>\n";
    // Each account starts with 1000, which is why legacyImport expects one opening row per account
    // on top of the operations.
    for (int a = 1; a <= 3; ++a) {
        out += "<account key=\"" + QByteArray::number(a) + "\" pos=\"" + QByteArray::number(a) +
               "\" type=\"1\" curr=\"1\" name=\"Compte " + QByteArray::number(a) +
               "\" bankname=\"Banque Populaire\" initial=\"1000\" minimum=\"0\"/>\n";
    }
    for (int p = 1; p <= 50; ++p) {
        out += "<pay key=\"" + QByteArray::number(p) + "\" name=\"Tiers n\xC2\xB0 " + QByteArray::number(p) + "\"/>\n";
    }
    // One counter numbers both levels: parent 1 has children 2 to 5, parent 6 has children 7 to
    // 10, and so on up to 50. The split lines further down rely on this when they name categories
    // 2 and 7.
    int key = 0;
    for (int top = 0; top < 10; ++top) {
        const int parent = ++key;
        out += "<cat key=\"" + QByteArray::number(parent) + "\" flags=\"" + (top == 9 ? "2" : "0") +
               "\" name=\"Cat\xC3\xA9gorie " + QByteArray::number(top) + "\"/>\n";
        for (int s = 0; s < 4; ++s) {
            out += "<cat key=\"" + QByteArray::number(++key) + "\" parent=\"" + QByteArray::number(parent) +
                   "\" flags=\"" + (top == 9 ? "3" : "1") + "\" name=\"Sous-cat\xC3\xA9gorie " +
                   QByteArray::number(s) + "\"/>\n";
        }
    }
    // A fixed seed gives the same file on each run with one standard library, so timings can be
    // compared.
    std::mt19937 rng(20240101);
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    const int firstDay = 730120; // 01/01/2000 in HomeBank's count
    for (int i = 0; i < count; ++i) {
        // Spreads the transactions evenly and in date order: with 100000 of them, number 50000
        // falls on day 3650. The product is an int, which holds for counts up to about 294000.
        const int date = firstDay + i * 7300 / count;
        const int account = 1 + pick(rng) % 3;
        // Always an expense, from -1.00 to -300.99, written with two decimals.
        const QByteArray cents = QByteArray::number(-(100 + pick(rng) % 30000) / 100.0, 'f', 2);
        // One in four gets 0; the others are shared between 1 and 2 by a second draw.
        const QByteArray st = QByteArray::number(pick(rng) % 4 == 0 ? 0 : (pick(rng) % 2 ? 1 : 2));
        const QByteArray common = "<ope date=\"" + QByteArray::number(date) + "\" amount=\"";
        // A transfer takes two places in the count, hence the test that a second one is left. At i
        // = 99999 of 100000 there is none, and an ordinary transaction is written, so the total
        // stays exactly count.
        if (i % 50 == 49 && i + 1 < count) {
            // Moves to the next account in a circle, 1 to 2, 2 to 3 and 3 to 1, so a transfer
            // never has the same account on both sides.
            const int other = account % 3 + 1;
            const QByteArray k = QByteArray::number(i);
            out += common + cents + "\" account=\"" + QByteArray::number(account) + "\" dst_account=\"" +
                   QByteArray::number(other) + "\" paymode=\"4\" st=\"" + st + "\" kxfer=\"" + k +
                   "\" wording=\"Virement interne\"/>\n";
            // The other half has the accounts swapped and the minus sign removed, so the pair adds
            // up to zero. The common kxfer value ties the two together.
            out += common + QByteArray(cents).replace('-', "") + "\" account=\"" + QByteArray::number(other) +
                   "\" dst_account=\"" + QByteArray::number(account) + "\" paymode=\"4\" st=\"" + st +
                   "\" kxfer=\"" + k + "\" wording=\"Virement interne\"/>\n";
            ++i;
            continue;
        }
        out += common + cents + "\" account=\"" + QByteArray::number(account) + "\" paymode=\"" +
               QByteArray::number(pick(rng) % 12) + "\" st=\"" + st + "\" payee=\"" +
               QByteArray::number(1 + pick(rng) % 50) + "\" info=\"" + QByteArray::number(i) + "\"";
        // These numbers end in 7 while transfers start on numbers ending in 9 and swallow the next
        // one, so no split is lost: 100000 transactions hold 5000 of them.
        if (i % 20 == 7) {
            const double whole = cents.toDouble();
            const QByteArray first = QByteArray::number(whole / 2, 'f', 2);
            // The second part is what remains after the rounded first part, not a second rounded
            // half. For -10.01 two halves rounded alike would miss the total by a cent.
            const QByteArray second = QByteArray::number(whole - first.toDouble(), 'f', 2);
            out += " scat=\"2||7\" samt=\"" + first + "||" + second + "\" smem=\"Partie 1||Partie 2\"/>\n";
        } else {
            // The key counter has reached 50 here, so any category of either level can be drawn.
            // The escaped ampersand makes the reader decode an entity on each of these lines.
            out += " category=\"" + QByteArray::number(1 + pick(rng) % key) + "\" wording=\"Achat &amp; co\"/>\n";
        }
    }
    out += "</homebank>\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) {
        throw DbError(QStringLiteral("cannot write the bench file"));
    }
}

// A fresh data directory with its own opened Core. Members are destroyed in reverse order, so core
// goes before dir and the directory is removed only once nothing in Core uses it; keep the two in
// this order.
struct Root {
    QTemporaryDir dir;
    std::unique_ptr<Core> core;
    Root() {
        // Set before Core is built, so that anything reading the variable during construction
        // already finds the temporary directory.
        qputenv("CARTOVANEL_HOME", dir.path().toUtf8());
        core = std::make_unique<Core>(AppPaths::at(dir.path()));
        core->openAll();
        core->session.currencySymbol = Format::systemCurrencySymbol();
    }
};

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The rows the import writes, the same columns with the same values, bulk-inserted through one prepared statement in one transaction on the raw
// handle: a folder, its accounts and their opening balances, then every operation.
double rawInsert(Core& core, const legacy::LegacyFile& file) {
    // One operation ready to bind. The text is converted to UTF-8 before the clock starts, so the
    // timing holds the database work and not the conversion.
    struct Row {
        int account;
        QByteArray title, date, type, reference, category;
        double amount;
        bool checked;
        qint64 top, sub;
    };
    std::vector<Row> rows;
    rows.reserve(file.operations.size());
    for (const legacy::Operation& op : file.operations) {
        const auto [top, sub] = legacy::categoryLevels(file, op.category);
        // The ids are derived from the category's index without a lookup: index 12 gives 12 and
        // 1012, and a negative index gives -1 as the second id. The text joins both names with a
        // slash, or keeps the first alone when there is no second.
        rows.push_back({op.account, (op.payee + QStringLiteral(" - ") + op.memo).toUtf8(),
                        op.date.toString(Qt::ISODate).toUtf8(), op.type.toUtf8(), op.number.toUtf8(),
                        (sub.isEmpty() ? top : top + QLatin1Char('/') + sub).toUtf8(), op.amount, op.checked,
                        op.category, op.category >= 0 ? op.category + 1000 : -1});
    }
    sqlite3* db = core.db.raw();
    QElapsedTimer clock;
    clock.start();
    Transaction tr(core.db);
    ProfileRow p;
    p.LoginName = QStringLiteral("Brut");
    const qint64 folder = core.dm1->insertProfile(p);
    // Ids in the order of the file's accounts, because an operation names its account by its
    // position in that list.
    std::vector<qint64> accounts;
    for (const legacy::Account& a : file.accounts) {
        BankAccountRow acc = core.bank->newBankAccount();
        acc.Id_File = folder;
        acc.Title = a.name;
        accounts.push_back(BankRows(*core.bank).insertBankAccount(acc));
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title, OperationDate, OperationType, "
                       "Reference, Amount, Checked, CheckedDate, Id_Category, Id_SubCategory, Category, Id_Automatic, "
                       "Tag) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,-1,NULL)",
                       -1, &st, nullptr);
    for (const Row& r : rows) {
        sqlite3_bind_int64(st, 1, folder);
        sqlite3_bind_int64(st, 2, accounts[static_cast<size_t>(r.account)]);
        // SQLITE_STATIC makes SQLite read the bytes in place. That holds because rows is neither
        // changed nor destroyed before the statement is finalized.
        sqlite3_bind_text(st, 3, r.title.constData(), static_cast<int>(r.title.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 4, r.date.constData(), static_cast<int>(r.date.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 5, r.type.constData(), static_cast<int>(r.type.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 6, r.reference.constData(), static_cast<int>(r.reference.size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 7, r.amount);
        sqlite3_bind_int(st, 8, r.checked ? 1 : 0);
        sqlite3_bind_text(st, 9, r.date.constData(), static_cast<int>(r.date.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 10, r.top);
        sqlite3_bind_int64(st, 11, r.sub);
        sqlite3_bind_text(st, 12, r.category.constData(), static_cast<int>(r.category.size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) {
            sqlite3_finalize(st);
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        // A reset keeps the old bindings, so each of the twelve parameters has to be bound again
        // for every row, as the loop does.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // The commit belongs to the measured time, since it is where the transaction is made durable.
    tr.commit();
    return seconds(clock);
}

// The file read and imported as the user does it: the window shows the file, then "Importer" writes every
// account into a new folder.
double windowImport(Core& core, const QString& path, int expectedRows) {
    SilentDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    TLegacyImport window(ctx);
    window.show();
    // Started after the window is shown: reading the file and importing it are timed, building the
    // window is not.
    QElapsedTimer clock;
    clock.start();
    if (!window.openFile(path)) {
        throw DbError(QStringLiteral("the bench file was refused: ") + dialogs.errors.join(QLatin1Char(' ')));
    }
    // click() calls directly connected slots before it returns, so the time is taken once they are
    // done. The row count below would show an import that had not finished.
    window.findChild<QPushButton*>(QStringLiteral("Btn_Import"))->click();
    const double t = seconds(clock);
    const qint64 rows = core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION"), {});
    // Counts accounts whose stored balances disagree with their operations: all of them for the
    // estimated balance, the checked ones for the real balance. TOTAL gives 0 for an account
    // without rows, where SUM would give NULL and hide a difference. Half a cent absorbs rounding
    // yet catches an error of one cent.
    const qint64 wrong = core.db
                             .scalar(QStringLiteral(
                                 "SELECT COUNT(*) FROM BANKACCOUNT a WHERE abs(a.EstimatedBalance - "
                                 "(SELECT TOTAL(Amount) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id)) > 0.005 "
                                 "OR abs(a.RealBalance - (SELECT TOTAL(Amount) FROM BANKOPERATION o "
                                 "WHERE o.Id_Bank=a.Id AND o.Checked<>0)) > 0.005"),
                             {});
    // COUNT runs over the whole table, so the comparison needs a database that was empty before
    // the import, which a new Root per sample provides.
    if (rows != expectedRows || wrong != 0 || !dialogs.errors.isEmpty()) {
        std::fprintf(stderr, "legacy_import: %lld rows written for %d expected, %lld wrong balances, %s\n",
                     static_cast<long long>(rows), expectedRows, static_cast<long long>(wrong),
                     dialogs.errors.join(QLatin1Char(' ')).toUtf8().constData());
        throw DbError(QStringLiteral("the import wrote a wrong result"));
    }
    return t;
}

void legacyImport(const bench::Options& o) {
    const int transactions = 100000;
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("banc.xhb"));
    writeHomeBank(path, transactions);
    // Parsed once, outside the timings, for the expected count and for the raw insert. The window
    // reads the file again itself, so only its side of the ratio includes the parsing.
    const legacy::LegacyFile file = legacy::readLegacyFile(path);
    // Every operation, split line by split line, and one opening balance per account.
    const int expectedRows = static_cast<int>(file.operations.size() + file.accounts.size());
    // The quick mode takes fewer samples but keeps the same file size, so the ratio still
    // describes the same work.
    const int samples = o.quick ? 1 : 3;
    std::vector<double> ours, raw;
    for (int s = 0; s < samples; ++s) {
        {
            // Each measure gets its own Root in its own scope, so the first is gone before the
            // second points CARTOVANEL_HOME at another directory.
            Root root;
            ours.push_back(windowImport(*root.core, path, expectedRows));
        }
        {
            Root root;
            raw.push_back(rawInsert(*root.core, file));
        }
    }
    const double a = bench::medianOf(ours), b = bench::medianOf(raw);
    bench::report(QStringLiteral("legacy_import"), b > 0 ? a / b : 0,
                  QStringLiteral("%1 HomeBank transactions (%2 rows): read and imported by the window %3 ms vs raw "
                                 "bulk insert %4 ms")
                      .arg(transactions)
                      .arg(expectedRows)
                      .arg(a * 1000, 0, 'f', 0)
                      .arg(b * 1000, 0, 'f', 0));
}

[[maybe_unused]] const int registered = bench::add("legacy_import", legacyImport);

} // namespace
