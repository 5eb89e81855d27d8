// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "SilentDialogs.h"
#include "Synthetic.h"

#include "reporting/windows/StatChartView.h"
#include "reporting/windows/TViewBankStat.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/WindowContext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The plain SQL sums a chart stands for, read with the bare C API: the total of what the chart shows
// (for the balances, the last balance).
double rawSum(sqlite3* db, const QByteArray& sql, qint64 folder, const QString& from, const QString& to,
              qint64 category) {
    // Each positional parameter must be bound in the order of its placeholder: folder, start date,
    // end date, category. Two of the four are optional, and the SQL text itself tells whether they
    // are present.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
    int i = 1;
    sqlite3_bind_int64(st, i++, folder);
    const QByteArray f = from.toUtf8(), t = to.toUtf8();
    // The two balance statements have no start date, since a balance adds up everything before the
    // end date. Skipping the bind keeps i on the next placeholder: the end date is then parameter
    // 2 instead of 3.
    if (sql.contains("OperationDate>=?")) {
        sqlite3_bind_text(st, i++, f.constData(), static_cast<int>(f.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_text(st, i++, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    // The statement by sub-category is the one with this condition. The others name Id_Category
    // without a placeholder after it, so they get no fourth value.
    if (sql.contains("Id_Category=?")) {
        sqlite3_bind_int64(st, i++, category);
    }
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Column 0 is the grouping key, so the amounts start at column 1. The monthly statement
        // has two of them, expenses and income, and both go into the same total: a month with 300
        // spent and 500 received adds 800.
        for (int c = 1; c < sqlite3_column_count(st); ++c) {
            sum += sqlite3_column_double(st, c);
        }
    }
    sqlite3_finalize(st);
    return sum;
}

// The position in this array is the numeric value of Stats::Chart, because statCharts uses one
// index for both; a chart added or moved there must be added or moved here. Each statement gives
// its key first and the amounts after it, with its placeholders in the order rawSum binds them.
// Expenses are negated so that they sum as positive figures, and the end date is excluded.
const char* const references[Stats::chartCount] = {
    "SELECT Id_Category, SUM(-Amount) FROM BANKOPERATION WHERE Id_File=? AND OperationDate>=? AND "
    "OperationDate<? AND Amount<0 GROUP BY Id_Category",
    "SELECT Id_Category, SUM(Amount) FROM BANKOPERATION WHERE Id_File=? AND OperationDate>=? AND "
    "OperationDate<? AND Amount>0 GROUP BY Id_Category",
    "SELECT Id_SubCategory, SUM(-Amount) FROM BANKOPERATION WHERE Id_File=? AND OperationDate>=? AND "
    "OperationDate<? AND Amount<0 AND Id_Category=? GROUP BY Id_SubCategory",
    "SELECT substr(OperationDate,1,7), SUM(CASE WHEN Amount<0 THEN -Amount ELSE 0 END), "
    "SUM(CASE WHEN Amount>0 THEN Amount ELSE 0 END) FROM BANKOPERATION WHERE Id_File=? AND "
    "OperationDate>=? AND OperationDate<? GROUP BY 1",
    "SELECT substr(OperationDate,1,7), SUM(Amount) FROM BANKOPERATION WHERE Id_File=? AND OperationDate<? "
    "GROUP BY 1",
    "SELECT substr(OperationDate,1,7), SUM(Amount) FROM BANKOPERATION WHERE Id_File=? AND OperationDate<? "
    "GROUP BY 1",
    "SELECT o.Id_Category, SUM(-o.Amount) FROM BANKOPERATION o JOIN BANKCATEGORY c ON c.Id=o.Id_Category "
    "WHERE o.Id_File=? AND o.OperationDate>=? AND o.OperationDate<? AND o.Amount<0 AND c.Level=0 AND "
    "c.CategoryType=1 GROUP BY o.Id_Category",
    "SELECT OperationType, SUM(-Amount) FROM BANKOPERATION WHERE Id_File=? AND OperationDate>=? AND "
    "OperationDate<? AND Amount<0 GROUP BY OperationType",
};

// What the window drew, summed the way the reference sums.
double drawnSum(const StatChartView& chart, Stats::Chart which) {
    // The balance statements add the movements of every month up to the end date, which gives the
    // balance reached at the end. The matching figure is therefore the last point of the last
    // series, not the sum of the points. With movements of 100, -30 and 50 the balances are 100,
    // 70 and 120, and both sides give 120.
    const Stats::Figures& f = chart.figures();
    if (which == Stats::Chart::Balance || which == Stats::Chart::BalanceByYear) {
        const std::vector<double>& last = f.series.back().values;
        return last.empty() ? 0 : last.back();
    }
    double sum = 0;
    for (size_t s = 0; s < f.series.size(); ++s) {
        if (which == Stats::Chart::BudgetReal && s == 0) {
            continue; // the budget rows are not operations
        }
        // The figures only give the number of points; the amounts added come from drawnValues, so
        // a difference between the figures and the chart shows up in the comparison.
        for (int i = 0; i < static_cast<int>(f.series[s].values.size()); ++i) {
            sum += chart.drawnValues(static_cast<int>(s))[static_cast<size_t>(i)];
        }
    }
    return sum;
}

// Each chart opened over the whole history of every account: the window's redraw (its grouped
// statement, the figures and the chart) against the bare C API running the plain sums of the same rows.
void statCharts(const bench::Options& o) {
    SyntheticShape shape;
    // The report states 100000 or 1000000 operations as literals; they are the sums of these two
    // accounts and have to change with them.
    shape.operationsPerAccount = o.quick ? std::vector<int>{50000, 50000} : std::vector<int>{500000, 500000};
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    SilentDialogs dialogs;
    WindowContext ctx = makeWindowContext(core, dialogs);
    // The start falls one whole year before the span of the synthetic history: with 20 years and a
    // current year of 2026 it is 2005-01-01.
    const QDate first(QDate::currentDate().year() - shape.years - 1, 1, 1);
    const QDate thisYear(QDate::currentDate().year(), 1, 1);
    const QString from = first.toString(Qt::ISODate);
    // The end is the first day of next year because the statements compare with a strict "<",
    // which takes in the whole current year.
    const QString to = QDate(thisYear.year() + 1, 1, 1).toString(Qt::ISODate);
    const int samples = o.quick ? 3 : 5;
    double oursTotal = 0, rawTotal = 0, worst = 0;
    QStringList parts;
    bool allMatch = true;
    for (int c = 0; c < Stats::chartCount; ++c) {
        const auto which = static_cast<Stats::Chart>(c);
        TViewBankStat w(ctx, which);
        w.resize(1000, 700);
        w.show();
        auto* start = w.findChild<QDateEdit*>(QStringLiteral("Ed_DateFrom"));
        auto* category = w.findChild<QComboBox*>(QStringLiteral("Cbx_Category"));
        // The category the window selected by itself is the one the reference must use. It is
        // passed for each chart, but rawSum binds it only where the statement asks for it.
        const qint64 categoryId = category->currentData().toLongLong();
        std::vector<double> ours, raw;
        double rawValue = 0;
        for (int s = 0; s < samples; ++s) {
            // QDateEdit signals a change only when the date differs, so without this step the
            // samples after the first would set the same date again and time nothing.
            start->setDate(thisYear); // untimed: back to the year shown at opening
            QElapsedTimer t;
            t.start();
            start->setDate(first);
            ours.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
            t.restart();
            rawValue = rawSum(core.db.raw(), references[c], f->folder, from, to, categoryId);
            raw.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
        }
        const double mOurs = bench::medianOf(ours), mRaw = bench::medianOf(raw);
        const double drawn = drawnSum(*w.chart(), which);
        // The tolerance is one cent, or a billionth of the total when that is larger, since the
        // two sides may add the same doubles in a different order. For a total of 50,000,000 it is
        // 0.05.
        const bool match = std::abs(drawn - rawValue) <= std::max(0.01, std::abs(rawValue) * 1e-9);
        allMatch = allMatch && match;
        oursTotal += mOurs;
        rawTotal += mRaw;
        // A raw time of zero counts as a ratio of 0, which avoids the division and leaves the
        // worst ratio unchanged.
        worst = std::max(worst, mRaw > 0 ? mOurs / mRaw : 0);
        // One entry per chart, numbered from 1, with "!" after a chart whose sum differs:
        // "3:1.25!" is the third chart, 1.25 times the raw time, with wrong figures.
        parts << QStringLiteral("%1:%2%3").arg(c + 1).arg(mRaw > 0 ? mOurs / mRaw : 0, 0, 'f', 2).arg(match ? "" : "!");
    }
    // The goal holds for each chart, not only for their sum.
    const bool overGoal = worst > bench::goalOf(QStringLiteral("stats_charts"));
    // The reported ratio is total time over total time, so slow charts weigh more than in a mean
    // of ratios. A wrong sum or an error dialog takes precedence over a chart beyond its goal in
    // the text.
    bench::report(QStringLiteral("stats_charts"), rawTotal > 0 ? oursTotal / rawTotal : 0,
                  QStringLiteral("%1%2 operations, 8 charts %3 ms vs plain sums %4 ms; worst %5 (%6); figures %7")
                      .arg(!allMatch || !dialogs.errors.isEmpty() ? QStringLiteral("FAIL ")
                           : overGoal                               ? QStringLiteral("FAIL a chart over its goal -- ")
                                                                    : QString())
                      .arg(o.quick ? 100000 : 1000000)
                      .arg(oursTotal * 1000, 0, 'f', 1)
                      .arg(rawTotal * 1000, 0, 'f', 1)
                      .arg(worst, 0, 'f', 2)
                      .arg(parts.join(QLatin1Char(' ')))
                      .arg(allMatch && dialogs.errors.isEmpty() ? QStringLiteral("match the sums")
                                                                : QStringLiteral("DIFFER from the sums ") +
                                                                      dialogs.errors.join(QLatin1Char(' '))));
}

// The constant exists for its initializer, which registers the bench under its name during static
// initialization.
const int registered = bench::add("stats", [](const bench::Options& o) { statCharts(o); });

} // namespace
