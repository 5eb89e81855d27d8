// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "SilentDialogs.h"
#include "Synthetic.h"

#include "categories/windows/DashboardCommands.h"
#include "categories/windows/THtmlView.h"
#include "data/Format.h"
#include "reporting/Reports.h"
#include "reporting/windows/ReportCommands.h"
#include "reporting/windows/TFreeReportPrintViewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextBrowser>

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The save question of "Exporter en PDF" answered with one path.
class SavingDialogs : public SilentDialogs {
public:
    // Gives back `path` as it stands when the question is asked, so it must be set before the
    // export button is clicked.
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    QString path;
};

std::string textAt(sqlite3_stmt* st, int col) {
    // The text is asked for before its length, so that sqlite3_column_bytes counts the UTF-8 form.
    // A NULL column gives a null pointer and becomes an empty string. The copy is needed because
    // the next step of the statement invalidates the pointer.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// Empty without faults; two faults a and b give "FAIL (a, b) ", ready to stand before the comment.
QString failed(const QStringList& faults) {
    return faults.isEmpty() ? QString() : QStringLiteral("FAIL (%1) ").arg(faults.join(QStringLiteral(", ")));
}

// The one-year detailed dashboard of all accounts as the budget menu makes it once its question is
// answered (query, page written to Html/Temp/index.htm, THtmlView shown over it), against a bare
// GROUP BY of the same year's rows.
void dashboardYear(const bench::Options& o) {
    SyntheticShape shape;
    // Four times 250000 makes the 10^6 operations that the result line states as fixed text; the
    // quick option lowers the number of samples, not this size.
    shape.operationsPerAccount = {250000, 250000, 250000, 250000};
    shape.years = 20;
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    SilentDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    const int year = QDate::currentDate().year() - 10;
    const DashboardParams p{CategoryType::Expense, 1, year, 0, -1};
    // The bounds are half open: the first of January is in, the next one is out. ISO dates compare
    // as text in calendar order.
    const QByteArray begin = QDate(year, 1, 1).toString(Qt::ISODate).toUtf8();
    const QByteArray end = QDate(year + 1, 1, 1).toString(Qt::ISODate).toUtf8();
    const QString pagePath = core.paths.htmlTemp() + QStringLiteral("index.htm");

    QString shown;
    auto ours = [&] {
        // The page of the sample before is removed, so the file read at the end can only come from
        // the last run.
        QFile::remove(pagePath);
        auto view = makeDashboardView(ctx, nullptr, p);
        if (view) {
            view->show();
            // Lets the shown window handle its pending events within the timed part, and before
            // its text is read.
            QApplication::processEvents();
            shown = view->browser()->toPlainText();
        }
    };
    double bareTotal = 0;
    auto bare = [&] {
        // If the statement cannot be prepared, st stays null, the first step returns an error and
        // the total stays 0, which the check on bareTotal below turns into a fault.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(core.db.raw(),
                           "SELECT o.Id_Category, o.Id_SubCategory, -SUM(o.Amount) FROM BANKOPERATION o "
                           "JOIN BANKCATEGORY c ON c.Id=o.Id_Category WHERE o.Id_File=? AND c.CategoryType=1 "
                           "AND o.OperationDate>=? AND o.OperationDate<? GROUP BY o.Id_Category, o.Id_SubCategory",
                           -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, f->folder);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text; -1 means up to the
        // terminating zero.
        sqlite3_bind_text(st, 2, begin.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, end.constData(), -1, SQLITE_TRANSIENT);
        double total = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The query has already turned the sign: rows of -50 and a refund of +10 count as 40
            // spent.
            total += sqlite3_column_double(st, 2);
        }
        sqlite3_finalize(st);
        bareTotal = total;
    };
    // Both sides leave their last result in the captured variables, which the checks below compare
    // once the timing is over.
    const auto [tOurs, tBare] = bench::medianPair(o.quick ? 3 : 9, ours, bare);

    // Every expense of the year is on one line of the detailed dashboard (its sub-category, its
    // category's own line, or its category when that has none), so the page's real total is the bare
    // query's: what was spent, refunds taken off.
    QStringList faults;
    QFile page(pagePath);
    const QString html = page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
    // Looking from the totals heading on keeps an equal amount on an earlier line from passing for
    // the total.
    const QString totals = html.mid(html.indexOf(QStringLiteral("<b>TOTAUX</b>")));
    const QString realTotal = Format::money(bareTotal, core.session.currencySymbol) + QStringLiteral("&nbsp;");
    // A total of zero or less is a fault too: a year without expenses would prove nothing even if
    // both sides agreed.
    if (html.isEmpty() || !totals.contains(realTotal) || bareTotal <= 0) {
        faults << QStringLiteral("real total %1 not on the page").arg(realTotal);
    }
    // The file can be right while the window shows something else, so the text of the viewer is
    // checked apart from it.
    if (!shown.contains(QStringLiteral("TOTAUX"))) {
        faults << QStringLiteral("the viewer shows no totals");
    }
    if (!dialogs.errors.isEmpty()) {
        faults << dialogs.errors;
    }
    // The lower bound of 1e-9 seconds keeps the division away from zero.
    bench::report(QStringLiteral("dashboard_year"), tOurs / std::max(tBare, 1e-9),
                  QStringLiteral("%1year %2, level 1, all accounts, 10^6 operations over 20 years: %3 ms vs "
                                 "bare GROUP BY %4 ms")
                      .arg(failed(faults))
                      .arg(year)
                      .arg(tOurs * 1000, 0, 'f', 1)
                      .arg(tBare * 1000, 0, 'f', 1));
}

// A one-year statement of 5 000 operations as the print menu makes it once its question is answered
// (SQL of the report file, rows, layout, preview of the first page) and "Exporter en PDF" clicked,
// against the raw read of its rows plus a bare QPdfWriter loop drawing the same texts on as many pages.
void statementReport(const bench::Options& o) {
    SyntheticShape shape;
    // The checks below expect exactly the 5000 rows of the first account. The second one makes the
    // filter on the account matter: its rows would show up in the counts.
    shape.operationsPerAccount = {5000, 1000};
    shape.years = 1;
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    SavingDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    const qint64 account = f->accounts[0];
    const QDate end = QDate::currentDate();
    const QDate begin = end.addYears(-1);
    const ReportRequest request = Reports::statement(account, begin, end);
    // Both PDF files go to this folder, which has to exist before either is opened.
    QDir().mkpath(core.paths.exportDir());
    dialogs.path = core.paths.exportDir() + QStringLiteral("releve.pdf");
    const QString barePdf = core.paths.exportDir() + QStringLiteral("bare.pdf");

    // Written by the report side and read by the bare side, which spreads its rows over the same
    // number of pages.
    int pages = 0;
    size_t rowsShown = 0;
    QString closing;
    auto ours = [&] {
        QFile::remove(dialogs.path);
        auto viewer = makeReportViewer(ctx, nullptr, request);
        if (!viewer) {
            return;
        }
        // click() runs the connected export before it returns, with the save question answered by
        // dialogs.path, so its cost is in the timed part.
        viewer->findChild<QPushButton*>(QStringLiteral("Btn_Pdf"))->click();
        pages = viewer->renderer().pageCount();
        rowsShown = viewer->renderer().data().rows.size();
        // The running balance is the layout's "Solde" column.
        const auto& columns = viewer->renderer().layout().columns;
        // Stays -1 when no column has that caption; the closing balance is then empty and fails
        // the comparison below.
        int balance = -1;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].caption == QStringLiteral("Solde")) {
                balance = static_cast<int>(i);
            }
        }
        closing = rowsShown > 0 && balance >= 0
                      ? viewer->renderer().cellText(static_cast<int>(rowsShown) - 1, balance)
                      : QString();
    };
    size_t bareRows = 0;
    double bareBalance = 0;
    auto bare = [&] {
        struct Row {
            std::string date, title, type, ref;
            double amount;
        };
        std::vector<Row> rows;
        sqlite3_stmt* st = nullptr;
        // Both bounds are included here, since the period ends today and today's operations belong
        // to it.
        sqlite3_prepare_v2(core.db.raw(),
                           "SELECT OperationDate, Title, OperationType, Reference, Amount FROM BANKOPERATION "
                           "WHERE Id_Bank=? AND OperationDate>=? AND OperationDate<=? ORDER BY OperationDate, Id",
                           -1, &st, nullptr);
        const QByteArray b = begin.toString(Qt::ISODate).toUtf8(), e = end.toString(Qt::ISODate).toUtf8();
        sqlite3_bind_int64(st, 1, account);
        sqlite3_bind_text(st, 2, b.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, e.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The texts are copied into the rows, so the read is finished and its statement closed
            // before the drawing starts.
            rows.push_back({textAt(st, 0), textAt(st, 1), textAt(st, 2), textAt(st, 3), sqlite3_column_double(st, 4)});
        }
        sqlite3_finalize(st);
        QPdfWriter pdf(barePdf);
        // Page size and resolution are set before the painter begins on the writer, so they hold
        // from the first page.
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        QPainter p(&pdf);
        QFont font(QStringLiteral("DejaVu Sans"));
        // At 300 dots per inch, 35 pixels are 8.4 points.
        font.setPixelSize(35);
        p.setFont(font);
        // The added 1 rounds up and keeps the divisor above zero when there are no rows. With 60
        // pages, 5000 / 60 + 1 gives 84 rows a page, which again fills 60 pages.
        const int perPage = static_cast<int>(rows.size()) / std::max(1, pages) + 1;
        double balance = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            // Row 0 is left out because the writer already starts on a first page.
            if (i > 0 && static_cast<int>(i) % perPage == 0) {
                pdf.newPage();
            }
            // The height starts again at 200 on each page and grows by 59 a row: the third row of
            // a page is at 318.
            const int y = 200 + static_cast<int>(i % static_cast<size_t>(perPage)) * 59;
            balance += rows[i].amount;
            p.drawText(170, y, QString::fromStdString(rows[i].date));
            p.drawText(400, y, QString::fromStdString(rows[i].title));
            p.drawText(1000, y, QString::fromStdString(rows[i].type));
            p.drawText(1250, y, QString::fromStdString(rows[i].ref));
            p.drawText(1500, y, QString::number(rows[i].amount, 'f', 2));
            p.drawText(1800, y, QString::number(balance, 'f', 2));
        }
        // Ending the painter finishes the PDF, so that work is still inside the timed part.
        p.end();
        bareRows = rows.size();
        bareBalance = balance;
    };
    const auto [tOurs, tBare] = bench::medianPair(o.quick ? 3 : 7, ours, bare);

    // Every operation of the account lies in the year: the statement lists the rows the raw read
    // gives, and its running balance ends where theirs does, on the PDF's last page too.
    QStringList faults;
    if (rowsShown != 5000 || bareRows != 5000) {
        faults << QStringLiteral("%1 rows shown, %2 read").arg(rowsShown).arg(bareRows);
    }
    const QString expected = Format::money(bareBalance, core.session.currencySymbol);
    // The cell may carry the currency symbol or not; both forms of the same amount are accepted.
    if (closing != expected && closing != Format::amount(bareBalance)) {
        faults << QStringLiteral("closing balance %1, not %2").arg(closing, expected);
    }
    QProcess text;
    // -f and -l name the same page, so only the last one is extracted, and the final "-" sends the
    // text to standard output. If the tool does not start, the output is empty and the check below
    // reports a fault.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(pages), QStringLiteral("-l"),
                                             QString::number(pages), dialogs.path, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString lastPage = QString::fromUtf8(text.readAllStandardOutput());
    if (pages < 50 || !lastPage.contains(Format::amount(bareBalance))) {
        faults << QStringLiteral("PDF of %1 pages without the closing balance on its last").arg(pages);
    }
    // A mere information counts as a fault here as well: the run must go through without a
    // message.
    if (!dialogs.errors.isEmpty() || !dialogs.informations.isEmpty()) {
        faults << dialogs.errors << dialogs.informations;
    }
    bench::report(QStringLiteral("statement_report"), tOurs / std::max(tBare, 1e-9),
                  QStringLiteral("%1one year, 5000 operations, %2 pages to PDF: %3 ms vs raw read and bare "
                                 "QPdfWriter pages %4 ms")
                      .arg(failed(faults))
                      .arg(pages)
                      .arg(tOurs * 1000, 0, 'f', 1)
                      .arg(tBare * 1000, 0, 'f', 1));
}

// One name runs both, the dashboard first; each builds its own folder.
const int registered = bench::add("reports", [](const bench::Options& o) {
    dashboardYear(o);
    statementReport(o);
});

} // namespace
