// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/Statistics.h"

#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/RawStatement.h"
#include "data/TextFold.h"
#include "data/Rows.h"
#include "data/Values.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Stats {

namespace {

const QLocale french(QLocale::French, QLocale::France);

QString iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}

// The operations a chart reads: the folder's, in the period, of the account and the type chosen.
// prefix names the operations table in a join ("o."). Every value is bound.
struct Filter {
    QString sql;
    QVariantList binds;
};

// One side of a transfer as the pairing sees it.
struct PairSide {
    qint64 day, cents;
    bool credit;
    qint64 id, bank;
};

// The pairs among rows: sorted by day, size, side and id, each day and size holds its debits, then
// its credits, each in booking order, and the n-th of one goes with the n-th of the other.
QString pairedIds(std::vector<PairSide>& rows) {
    std::sort(rows.begin(), rows.end(), [](const PairSide& x, const PairSide& y) {
        return std::tie(x.day, x.cents, x.credit, x.id) < std::tie(y.day, y.cents, y.credit, y.id);
    });
    QString ids;
    for (size_t i = 0; i < rows.size();) {
        size_t credits = i;
        while (credits < rows.size() && rows[credits].day == rows[i].day && rows[credits].cents == rows[i].cents &&
               !rows[credits].credit) {
            ++credits;
        }
        size_t end = credits;
        while (end < rows.size() && rows[end].day == rows[i].day && rows[end].cents == rows[i].cents) {
            ++end;
        }
        for (size_t k = 0; i + k < credits && credits + k < end; ++k) {
            const PairSide& debit = rows[i + k];
            const PairSide& credit = rows[credits + k];
            if (debit.bank != credit.bank) {
                ids += QString::number(debit.id) + QLatin1Char(',') + QString::number(credit.id) + QLatin1Char(',');
            }
        }
        i = end;
    }
    ids.chop(1);
    return ids;
}

// The ids of the period's transfers between two accounts of the folder: a debit and a credit of the
// same size, on the same day, on two different accounts. The program writes no link between the two
// sides of a transfer, and a transfer booked by hand or by two standing orders has none either, so
// the pair is found from the rows: on each day and for each size, the n-th debit goes with the n-th
// credit (in the order they were booked), so that one credit never pairs with two debits.
//
// On a SQLite file the period's rows are not read: the credits are few, and the day and cents indexes
// of the credits and of the debits give the days and sizes where a credit has a debit; only the rows
// of those are read and paired. The day is the date's first ten characters (a time of day may
// follow) and SQLite's round() rounds half away from zero as toCents() does. A server reads the
// period's rows and pairs them all.
QString transferIds(const Database& db, const Criteria& c) {
    std::vector<PairSide> rows;
    auto add = [&rows](const RawStatement& st) {
        const qint64 day = st.dayNumberAt(2);
        if (day < 0) {
            return;
        }
        const double amount = st.doubleAt(3);
        rows.push_back({day, toCents(std::abs(amount)), amount > 0, st.intAt(0), st.intAt(1)});
    };
    if (db.dialect() != SqlDialect::SQLite) {
        RawStatement st(db, "SELECT Id, Id_Bank, OperationDate, Amount FROM BANKOPERATION WHERE Id_File=? AND "
                            "OperationDate>=? AND OperationDate<? AND Amount<>0 AND COALESCE(Id_Automatic, -1)<>?");
        st.bind({c.folder, iso(c.from), iso(c.to.addDays(1)), OpeningBalanceMarker});
        while (st.step()) {
            add(st);
        }
        return pairedIds(rows);
    }
    std::vector<std::pair<QString, qint64>> sizes; // (day, cents)
    {
        RawStatement st(db, "SELECT DISTINCT substr(c.OperationDate,1,10), round(c.Amount*100) FROM BANKOPERATION c "
                            "WHERE c.Id_File=?1 AND substr(c.OperationDate,1,10)>=?2 AND substr(c.OperationDate,1,10)<?3 "
                            "AND c.Amount>0 AND EXISTS (SELECT 1 FROM BANKOPERATION d WHERE d.Id_File=?1 AND "
                            "substr(d.OperationDate,1,10)=substr(c.OperationDate,1,10) AND d.Amount<0 AND "
                            "round(d.Amount*100)=-round(c.Amount*100))");
        st.bind({c.folder, iso(c.from), iso(c.to.addDays(1))});
        while (st.step()) {
            sizes.emplace_back(st.textAt(0), static_cast<qint64>(st.doubleAt(1)));
        }
    }
    if (sizes.empty()) {
        return {};
    }
    // Each side through its own index.
    RawStatement credits(db, "SELECT Id, Id_Bank, OperationDate, Amount FROM BANKOPERATION WHERE Id_File=?1 AND "
                             "substr(OperationDate,1,10)=?2 AND Amount>0 AND round(Amount*100)=?3 AND "
                             "COALESCE(Id_Automatic, -1)<>?4");
    RawStatement debits(db, "SELECT Id, Id_Bank, OperationDate, Amount FROM BANKOPERATION WHERE Id_File=?1 AND "
                            "substr(OperationDate,1,10)=?2 AND Amount<0 AND round(Amount*100)=?3 AND "
                            "COALESCE(Id_Automatic, -1)<>?4");
    for (const auto& [day, cents] : sizes) {
        credits.bind({c.folder, day, static_cast<double>(cents), OpeningBalanceMarker});
        while (credits.step()) {
            add(credits);
        }
        credits.reset();
        debits.bind({c.folder, day, static_cast<double>(-cents), OpeningBalanceMarker});
        while (debits.step()) {
            add(debits);
        }
        debits.reset();
    }
    return pairedIds(rows);
}

// flows: the chart counts money come in and gone out. The opening balance of an account is money the
// account held, not income; over every account, a transfer from one to another leaves the folder's
// money as it was, so neither of its sides is an expense or an income. One account's own chart keeps
// its transfers: for that account the money did come or go.
Filter operations(const Database& db, const Criteria& c, const QString& prefix, bool fromStart = true,
                  bool flows = true) {
    Filter f;
    // One account's chart reads through the account and date index: the unary + keeps the planner,
    // which has no statistics on a file never analysed, from taking the folder's index and walking
    // every account's rows of the period.
    f.sql = (c.account >= 0 ? QStringLiteral("+") : QString()) + prefix + QStringLiteral("Id_File=?");
    f.binds << c.folder;
    if (fromStart) {
        f.sql += QStringLiteral(" AND ") + prefix + QStringLiteral("OperationDate>=?");
        f.binds << iso(c.from);
    }
    // Dates may carry a time of day: everything before the next day belongs to the last one.
    f.sql += QStringLiteral(" AND ") + prefix + QStringLiteral("OperationDate<?");
    f.binds << iso(c.to.addDays(1));
    if (flows) {
        f.sql += QStringLiteral(" AND COALESCE(") + prefix + QStringLiteral("Id_Automatic, -1)<>?");
        f.binds << OpeningBalanceMarker;
        // The ids are numbers this routine read, never text from outside.
        if (const QString ids = c.account < 0 ? transferIds(db, c) : QString(); !ids.isEmpty()) {
            f.sql += QStringLiteral(" AND ") + prefix + QStringLiteral("Id NOT IN (") + ids + QLatin1Char(')');
        }
    }
    if (c.account >= 0) {
        f.sql += QStringLiteral(" AND ") + prefix + QStringLiteral("Id_Bank=?");
        f.binds << c.account;
    }
    if (!c.operationType.isEmpty()) {
        f.sql += QStringLiteral(" AND ") + prefix + QStringLiteral("OperationType=?");
        f.binds << c.operationType;
    }
    return f;
}

// The months the period touches, as "yyyy-MM" keys and their labels ("janv. 2026").
struct Months {
    QStringList keys, labels;
};

Months monthsOf(const Criteria& c) {
    Months m;
    for (QDate d(c.from.year(), c.from.month(), 1); d <= c.to; d = d.addMonths(1)) {
        m.keys << d.toString(QStringLiteral("yyyy-MM"));
        m.labels << french.toString(d, QStringLiteral("MMM yyyy"));
    }
    return m;
}

// Slices or bars of one series, from rows of (label, amount); rows without a label get fallback.
Figures fromRows(Chart chart, Kind kind, const QString& seriesName, QSqlQuery& q, const QString& fallback) {
    Figures f;
    f.chart = chart;
    f.kind = kind;
    f.title = caption(chart);
    f.series.push_back({seriesName, {}});
    QHash<QString, int> at; // two rows may fall back to the same label
    while (q.next()) {
        const double v = q.value(1).toDouble();
        if (isZeroMoney(v)) {
            continue;
        }
        QString label = q.value(0).toString().trimmed();
        if (label.isEmpty()) {
            label = fallback;
        }
        if (const auto it = at.constFind(label); it != at.constEnd()) {
            f.series[0].values[static_cast<size_t>(*it)] += v;
            continue;
        }
        at.insert(label, static_cast<int>(f.labels.size()));
        f.labels << label;
        f.series[0].values.push_back(v);
    }
    return f;
}

Figures byCategory(const Database& db, Chart chart, const Criteria& c, bool expenses) {
    Filter w = operations(db, c, QStringLiteral("o."));
    // The rows are summed per category first and only the sums meet the categories: a join on every
    // row cost the chart more than its sums.
    const QString sql =
        QStringLiteral("SELECT c.Title, g.v FROM (SELECT o.Id_Category AS k, COALESCE(SUM(%1), 0.0) AS v FROM BANKOPERATION o "
                       "WHERE %2 AND o.Amount%3 GROUP BY o.Id_Category) g LEFT JOIN BANKCATEGORY c ON "
                       "c.Id=g.k AND c.Id_File=? ORDER BY g.v DESC")
            .arg(expenses ? QStringLiteral("-o.Amount") : QStringLiteral("o.Amount"), w.sql,
                 expenses ? QStringLiteral("<0") : QStringLiteral(">0"));
    w.binds << c.folder;
    QSqlQuery q = db.exec(sql, w.binds);
    return fromRows(chart, Kind::Pie, expenses ? QStringLiteral("Dépenses") : QStringLiteral("Recettes"), q,
                    QStringLiteral("Sans catégorie"));
}

Figures bySubCategory(const Database& db, const Criteria& c) {
    Filter w = operations(db, c, QStringLiteral("o."));
    const QString sql =
        QStringLiteral("SELECT s.Title, g.v FROM (SELECT o.Id_SubCategory AS k, COALESCE(SUM(-o.Amount), 0.0) AS v FROM "
                       "BANKOPERATION o WHERE %1 AND o.Amount<0 AND o.Id_Category=? GROUP BY o.Id_SubCategory) g "
                       "LEFT JOIN BANKCATEGORY s ON s.Id=g.k AND s.Id_File=? ORDER BY g.v DESC")
            .arg(w.sql);
    w.binds << c.category << c.folder;
    QSqlQuery q = db.exec(sql, w.binds);
    Figures f = fromRows(Chart::ExpenseSubCategories, Kind::Bars, QStringLiteral("Dépenses"), q,
                         QStringLiteral("Sans sous-catégorie"));
    const QString name =
        db.value(QStringLiteral("SELECT Title FROM BANKCATEGORY WHERE Id=? AND Id_File=?"), {c.category, c.folder})
            .toString();
    if (!name.isEmpty()) {
        f.title = QStringLiteral("Dépenses de la catégorie « %1 »").arg(name);
    }
    return f;
}

Figures byType(const Database& db, const Criteria& c) {
    const Filter w = operations(db, c, QString());
    const QString sql = QStringLiteral("SELECT OperationType, COALESCE(SUM(-Amount), 0.0) AS v FROM BANKOPERATION WHERE %1 "
                                       "AND Amount<0 GROUP BY OperationType ORDER BY v DESC")
                            .arg(w.sql);
    QSqlQuery q = db.exec(sql, w.binds);
    return fromRows(Chart::ExpenseTypes, Kind::Pie, QStringLiteral("Dépenses"), q, QStringLiteral("Sans type"));
}

Figures monthlyFlows(const Database& db, const Criteria& c) {
    const Filter w = operations(db, c, QString());
    const QString sql =
        QStringLiteral("SELECT substr(CAST(OperationDate AS TEXT),1,7) AS M, COALESCE(SUM(CASE WHEN Amount<0 THEN -Amount ELSE 0 END), 0.0), "
                       "COALESCE(SUM(CASE WHEN Amount>0 THEN Amount ELSE 0 END), 0.0) FROM BANKOPERATION WHERE %1 GROUP BY M")
            .arg(w.sql);
    const Months months = monthsOf(c);
    Figures f;
    f.chart = Chart::MonthlyFlows;
    f.kind = Kind::Bars;
    f.title = caption(f.chart);
    f.labels = months.labels;
    f.series = {{QStringLiteral("Dépenses"), std::vector<double>(months.keys.size(), 0.0)},
                {QStringLiteral("Recettes"), std::vector<double>(months.keys.size(), 0.0)}};
    QSqlQuery q = db.exec(sql, w.binds);
    while (q.next()) {
        const auto i = months.keys.indexOf(q.value(0).toString());
        if (i >= 0) {
            f.series[0].values[static_cast<size_t>(i)] = q.value(1).toDouble();
            f.series[1].values[static_cast<size_t>(i)] = q.value(2).toDouble();
        }
    }
    return f;
}

// The net amount of each month up to the period's end, and everything before `since` as one sum.
struct MonthlyNet {
    double before = 0;
    QHash<QString, double> month; // "yyyy-MM"
};

MonthlyNet monthlyNet(const Database& db, const Criteria& c, const QDate& since) {
    Filter w = operations(db, c, QString(), false, false);
    // One pass: the rows before the first month fold into one group keyed ''.
    const QString sql = QStringLiteral("SELECT CASE WHEN OperationDate<? THEN '' ELSE substr(CAST(OperationDate AS TEXT),1,7) "
                                       "END AS M, COALESCE(SUM(Amount), 0.0) FROM BANKOPERATION WHERE %1 GROUP BY M")
                            .arg(w.sql);
    w.binds.prepend(iso(since));
    MonthlyNet n;
    QSqlQuery q = db.exec(sql, w.binds);
    while (q.next()) {
        const QString key = q.value(0).toString();
        if (key.isEmpty()) {
            n.before = q.value(1).toDouble();
        } else {
            n.month.insert(key, q.value(1).toDouble());
        }
    }
    return n;
}

Figures balance(const Database& db, const Criteria& c) {
    const MonthlyNet n = monthlyNet(db, c, QDate(c.from.year(), c.from.month(), 1));
    const Months months = monthsOf(c);
    Figures f;
    f.chart = Chart::Balance;
    f.kind = Kind::Lines;
    f.title = caption(f.chart);
    f.labels = months.labels;
    f.series = {{QStringLiteral("Solde"), {}}};
    MoneySum running(n.before);
    for (const QString& key : months.keys) {
        running += n.month.value(key);
        f.series[0].values.push_back(running.value());
    }
    return f;
}

Figures balanceByYear(const Database& db, const Criteria& c) {
    const MonthlyNet n = monthlyNet(db, c, QDate(c.from.year(), 1, 1));
    Figures f;
    f.chart = Chart::BalanceByYear;
    f.kind = Kind::Lines;
    f.title = caption(f.chart);
    for (int m = 1; m <= 12; ++m) {
        f.labels << french.monthName(m, QLocale::ShortFormat);
    }
    MoneySum running(n.before);
    for (int year = c.from.year(); year <= c.to.year(); ++year) {
        Series s{QString::number(year), {}};
        const int last = year == c.to.year() ? c.to.month() : 12;
        for (int m = 1; m <= last; ++m) {
            running += n.month.value(QDate(year, m, 1).toString(QStringLiteral("yyyy-MM")));
            s.values.push_back(running.value());
        }
        f.series.push_back(std::move(s));
    }
    return f;
}

Figures budgetReal(const Database& db, const Criteria& c) {
    const Filter w = operations(db, c, QString());
    QVariantList binds = w.binds;
    binds << c.folder << static_cast<int>(CategoryType::Expense);
    const QString sql =
        QStringLiteral("SELECT c.Id, c.Title, r.v FROM BANKCATEGORY c LEFT JOIN (SELECT Id_Category AS k, "
                       "COALESCE(SUM(-Amount), 0.0) AS v FROM BANKOPERATION WHERE %1 AND Amount<0 GROUP BY Id_Category) r "
                       "ON r.k=c.Id WHERE c.Id_File=? AND c.Level=0 AND c.CategoryType=? ORDER BY c.Pos, c.Id")
            .arg(w.sql);
    struct Line {
        QString title;
        MoneySum budget;
        double real = 0;
    };
    std::vector<Line> lines;
    QHash<qint64, size_t> at;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) {
        at.insert(q.value(0).toLongLong(), lines.size());
        lines.push_back({q.value(1).toString(), {}, q.value(2).toDouble()});
    }
    // The budget of a category is its own row of each year (not its sub-categories'); a month counts
    // when the period touches it.
    QStringList columns;
    for (int m = 1; m <= 12; ++m) {
        columns << QLatin1String(BankBudgetRow::monthColumn(m));
    }
    QSqlQuery b = db.exec(QStringLiteral("SELECT Id_Category, Year, %1 FROM BANKBUDGET WHERE Id_File=? AND "
                                         "Id_SubCategory=-1 AND Year>=? AND Year<=?")
                              .arg(columns.join(QLatin1Char(','))),
                          {c.folder, c.from.year(), c.to.year()});
    const QDate firstMonth(c.from.year(), c.from.month(), 1);
    while (b.next()) {
        const auto it = at.constFind(b.value(0).toLongLong());
        if (it == at.constEnd()) {
            continue;
        }
        const int year = b.value(1).toInt();
        for (int m = 1; m <= 12; ++m) {
            const QDate month(year, m, 1);
            if (month >= firstMonth && month <= c.to) {
                lines[*it].budget += b.value(1 + m).toDouble();
            }
        }
    }
    Figures f;
    f.chart = Chart::BudgetReal;
    f.kind = Kind::Bars;
    f.title = caption(f.chart);
    f.series = {{QStringLiteral("Budget"), {}}, {QStringLiteral("Réalisé"), {}}};
    for (const Line& l : lines) {
        if (l.budget.cents() == 0 && isZeroMoney(l.real)) {
            continue;
        }
        f.labels << l.title;
        f.series[0].values.push_back(l.budget.value());
        f.series[1].values.push_back(l.real);
    }
    return f;
}

} // namespace

QString caption(Chart chart) {
    switch (chart) {
    case Chart::ExpenseCategories:
        return QStringLiteral("Dépenses par catégorie");
    case Chart::IncomeCategories:
        return QStringLiteral("Recettes par catégorie");
    case Chart::ExpenseSubCategories:
        return QStringLiteral("Dépenses par sous-catégorie");
    case Chart::MonthlyFlows:
        return QStringLiteral("Dépenses et recettes par mois");
    case Chart::Balance:
        return QStringLiteral("Évolution du solde");
    case Chart::BalanceByYear:
        return QStringLiteral("Évolution du solde d'une année sur l'autre");
    case Chart::BudgetReal:
        return QStringLiteral("Budget et réalisé par catégorie");
    case Chart::ExpenseTypes:
        return QStringLiteral("Dépenses par type d'opération");
    }
    return {};
}

bool Figures::empty() const {
    for (const Series& s : series) {
        for (double v : s.values) {
            if (!isZeroMoney(v)) {
                return false;
            }
        }
    }
    return true;
}

Figures figures(const Database& db, Chart chart, const Criteria& c) {
    if (!c.from.isValid() || !c.to.isValid() || c.to < c.from) {
        Figures f;
        f.chart = chart;
        f.title = caption(chart);
        return f;
    }
    switch (chart) {
    case Chart::ExpenseCategories:
        return byCategory(db, chart, c, true);
    case Chart::IncomeCategories:
        return byCategory(db, chart, c, false);
    case Chart::ExpenseSubCategories:
        return bySubCategory(db, c);
    case Chart::MonthlyFlows:
        return monthlyFlows(db, c);
    case Chart::Balance:
        return balance(db, c);
    case Chart::BalanceByYear:
        return balanceByYear(db, c);
    case Chart::BudgetReal:
        return budgetReal(db, c);
    case Chart::ExpenseTypes:
        return byType(db, c);
    }
    return {};
}

QStringList operationTypes(const TDataModule1& lists, qint64 folder) {
    QStringList types;
    QSet<QString> seen;
    for (const QString& t : lists.comboList(folder, QStringLiteral("BankOperationType"))) {
        if (!t.isEmpty() && !seen.contains(t)) {
            seen.insert(t);
            types << t;
        }
    }
    std::sort(types.begin(), types.end(),
              [](const QString& a, const QString& b) { return TextFold::frenchCompare(a, b) < 0; });
    return types;
}

QString chartAmount(double value, const QString& symbol) {
    QString digits = Format::amount(value); // "-1234,56"
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) {
        digits.remove(0, 1);
    }
    const qsizetype comma = digits.indexOf(QLatin1Char(','));
    for (qsizetype i = (comma < 0 ? digits.size() : comma) - 3; i > 0; i -= 3) {
        digits.insert(i, QChar(0x00A0)); // never broken from its neighbours on a tooltip or a label
    }
    return (negative ? QStringLiteral("-") : QString()) + digits + QLatin1Char(' ') + symbol;
}

} // namespace Stats
