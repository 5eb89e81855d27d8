// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "BenchWindows.h"
#include "SilentDialogs.h"
#include "Synthetic.h"

#include "app/windows/TMainForm.h"
#include "ledger/Ledger.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QFile>
#include <QSqlQuery>

#include <cmath>

namespace {

// The file dialog answers the bench's file.
class FileDialogs : public SilentDialogs {
public:
    // The answer is read when the dialog is asked for, whatever the parent, title or filter
    // passed, so `file` must be set before the menu command is triggered.
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    QString file;
};

// Whole milliseconds from seconds: 0.1234 gives "123".
QString ms(double seconds) { return QString::number(seconds * 1000, 'f', 0); }

// A QIF file of n records, as a bank writes one: record i has category `category(i)`.
void writeQif(const QString& path, int n, const std::function<QString(int)>& category) {
    QFile f(path);
    // A file that cannot be opened is simply not written; the row count taken after the import
    // then misses n and the result line says FAIL.
    if (!f.open(QIODevice::WriteOnly)) {
        return;
    }
    QByteArray out = "!Type:Bank\r\n";
    for (int i = 0; i < n; ++i) {
        // Record 30 reads D03/02/2024, PAchat 30, T-31,30. Days stay within 1 to 28, so each date
        // exists in each month, and the amount has a decimal comma and two digits of cents. The ^
        // line closes the record.
        out += QStringLiteral("D%1/%2/2024\r\nPAchat %3\r\nT-%4,%5\r\nL%6\r\n^\r\n")
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(1 + (i / 28) % 12, 2, 10, QLatin1Char('0'))
                   .arg(i)
                   .arg(1 + i % 97)
                   .arg(i % 100, 2, 10, QLatin1Char('0'))
                   .arg(category(i))
                   .toUtf8();
    }
    f.write(out);
}

struct Imported {
    qint64 rows = 0, uncategorised = 0, categories = 0;
};

Imported importedInto(Core& core, qint64 account, qint64 folder) {
    // SQLite gives 1 or 0 for the comparison, so its total is the number of rows with category -1.
    // TOTAL gives 0.0 over no rows where SUM would give NULL, and being a floating value it is
    // rounded back to an integer.
    QSqlQuery q = core.db.exec(QStringLiteral("SELECT COUNT(*), TOTAL(Id_Category=-1) FROM BANKOPERATION "
                                              "WHERE Id_Bank=? AND Id_Automatic<>-99"),
                               {account});
    // An aggregate without GROUP BY gives exactly one row, even for an empty account.
    q.next();
    return {q.value(0).toLongLong(), std::llround(q.value(1).toDouble()),
            core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKCATEGORY WHERE Id_File=?"), {folder})};
}

// import_categories: a QIF file whose every record names its own category (half of them as a
// sub-category of a category met before), through the menu command into an empty account of a folder
// without categories, against the same file with one category for every record.
void categories(const bench::Options& o) {
    const int n = o.quick ? 10000 : 100000;
    FileDialogs dialogs;
    const int samples = o.quick ? 3 : 1;
    std::vector<double> many, one;
    // Gathered over the samples of both variants: one bad import is enough to mark the final line
    // FAIL.
    bool ok = true;
    for (int s = 0; s < samples; ++s) {
        // Each variant gets a folder of its own in each round, so neither import finds rows or
        // categories left by the other.
        for (const bool distinct : {true, false}) {
            SyntheticShape shape;
            // No operations are generated, so the rows counted afterwards are those of the import.
            shape.operationsPerAccount = {0};
            auto f = makeSyntheticFolder(shape);
            Core& core = *f->core;
            // Both tables are emptied because the checks count what they hold afterwards: exactly
            // n or 1 categories, and no budget row.
            core.db.execute(QStringLiteral("DELETE FROM BANKBUDGET"));
            core.db.execute(QStringLiteral("DELETE FROM BANKCATEGORY"));
            const QString file = f->dir->filePath(QStringLiteral("releve.qif"));
            // Record 4 names "Catégorie 4" and record 5 "Catégorie 4:Détail 5", so a sub-category
            // comes right after its parent. With n = 10000 that makes 5000 categories and 5000
            // sub-categories, the n rows checked below.
            writeQif(file, n, [distinct](int i) {
                if (!distinct) {
                    return QStringLiteral("Courses");
                }
                return i % 2 == 0 ? QStringLiteral("Catégorie %1").arg(i)
                                  : QStringLiteral("Catégorie %1:Détail %2").arg(i - 1).arg(i);
            });
            dialogs.file = file;
            WindowContext ctx = makeWindowContext(core, dialogs);
            const auto window = bench::openMainForm(core, ctx, f->folder);
            TMainForm& form = *window;
            // The command takes no account as argument, so the target is made current in the
            // session and shown in the ledger before it is triggered.
            core.session.setAccount(f->accounts[0]);
            form.ledger().RefreshBankAccount(f->accounts[0]);
            const double t =
                bench::median(1, [&] { form.action(QStringLiteral("Popup_Tools_ImportQif"))->trigger(); });
            (distinct ? many : one).push_back(t);
            // Counted outside the timed call, so the checks do not weigh on the result.
            const Imported got = importedInto(core, f->accounts[0], f->folder);
            // The new categories plan nothing yet: no budget row is written for them.
            ok = ok && got.rows == n && got.uncategorised == 0 && got.categories == (distinct ? n : 1) &&
                 core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKBUDGET")) == 0 && dialogs.errors.isEmpty();
        }
    }
    const double tMany = bench::medianOf(many), tOne = bench::medianOf(one);
    // The ratio says how many times longer the distinct names take; 0 stands in when the reference
    // time is not positive.
    bench::report(QStringLiteral("import_categories"), tOne > 0 ? tMany / tOne : 0,
                  QStringLiteral("%1%2 records naming %2 distinct categories and sub-categories: %3 ms vs the same "
                                 "file with one category %4 ms")
                      .arg(ok ? QString() : QStringLiteral("FAIL "))
                      .arg(n)
                      .arg(ms(tMany), ms(tOne)));
}

// book_durable: a booking through the window's entry line ("Ajouter", the fields typed, "Enregistrer")
// with the program's synchronous=FULL, which syncs the log at each commit, against the same booking with
// synchronous=NORMAL, which a power cut may take back. The ratio is the price of durability.
void durability(const bench::Options& o) {
    const int rounds = o.quick ? 30 : 200;
    SyntheticShape shape;
    shape.operationsPerAccount = {o.quick ? 2000 : 20000};
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    SilentDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    const auto window = bench::openMainForm(core, ctx, f->folder);
    TMainForm& form = *window;
    const qint64 account = f->accounts[0];
    form.ledger().RefreshBankAccount(account);
    QApplication::processEvents();
    // Looks the widget up by its object name; the callers use the result directly, so the names
    // given must exist in the form.
    const auto control = [&](const char* name) { return form.findChild<QWidget*>(QLatin1String(name)); };
    const auto type = [&](const char* name, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(control(name));
        // Selecting the old text first makes the typed keys replace it instead of adding to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    const QDate today = core.clock().today();
    // Returns the seconds taken by the save alone: opening the entry line and typing happen before
    // the timer starts, while the events that the save leaves pending are inside it.
    const auto book = [&](int i) {
        QTest::mouseClick(control("Btn_BankOperation_Add"), Qt::LeftButton);
        QApplication::processEvents();
        // Typed as eight digits without separators, 5 March 2024 being 05032024. The dates cycle
        // from today back to 19 days ago.
        type("Ed_BankOperationDate", today.addDays(-(i % 20)).toString(QStringLiteral("ddMMyyyy")));
        type("Ed_BankOperationTitle", QStringLiteral("Boulangerie"));
        type("Ed_BankOperationFlow", QStringLiteral("12,50"));
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(control("Btn_BankOperation_Save"), Qt::LeftButton);
        QApplication::processEvents();
        return static_cast<double>(t.nsecsElapsed()) / 1e9;
    };
    // SQLite answers with a number: 1 is NORMAL, 2 is FULL.
    const auto mode = [&] { return core.db.scalar(QStringLiteral("PRAGMA synchronous")); };
    const qint64 before = core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE Id_Bank=?"), {account});
    // Must be read before the loop changes the mode: it checks that the program itself opened the
    // database with FULL.
    const bool fullByDefault = mode() == 2;
    std::vector<double> full, normal;
    // The two modes alternate, so both meet the same growing account and the same drift of the
    // machine. The mode is switched outside the timed part.
    for (int i = 0; i < rounds; ++i) {
        core.db.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        full.push_back(book(2 * i));
        core.db.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        normal.push_back(book(2 * i + 1));
    }
    core.db.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    const qint64 after = core.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE Id_Bank=?"), {account});
    // Each round books twice: 30 rounds must add 60 rows.
    const bool ok = fullByDefault && after == before + 2 * rounds && dialogs.errors.isEmpty();
    const double tFull = bench::medianOf(full), tNormal = bench::medianOf(normal);
    bench::report(QStringLiteral("book_durable"), tNormal > 0 ? tFull / tNormal : 0,
                  QStringLiteral("%1a booking in the entry line, synchronous=FULL (the program's) vs NORMAL: %2 ms vs "
                                 "%3 ms")
                      .arg(ok ? QString() : QStringLiteral("FAIL "))
                      .arg(tFull * 1000, 0, 'f', 2)
                      .arg(tNormal * 1000, 0, 'f', 2));
}

const int registered = bench::add("import_categories", [](const bench::Options& o) { categories(o); });
// Chosen by the name "durability", though its result line is named book_durable.
const int registeredDurability = bench::add("durability", [](const bench::Options& o) { durability(o); });

} // namespace
