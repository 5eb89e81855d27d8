// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/Dashboard.h"

#include "app/AppPaths.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/Rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

QString isoDate(int year, int month, int day) {
    return QDate(year, month, day).toString(Qt::ISODate);
}

QString budgetSum(int month) {
    if (month >= 1 && month <= 12) {
        return QLatin1String(BankBudgetRow::monthColumn(month));
    }
    QStringList all;
    for (int m = 1; m <= 12; ++m) {
        all << QLatin1String(BankBudgetRow::monthColumn(m));
    }
    return all.join(QLatin1Char('+'));
}

QString percent(double v) {
    return Format::amount(v) + QStringLiteral(" %&nbsp;");
}

QString moneyCell(double v, const QString& symbol) {
    return Format::money(v, symbol) + QStringLiteral("&nbsp;");
}

const QString font = QStringLiteral("<font face=\"Arial\" size=\"2\" color=\"%1\">");

// The bar under a title: how much of the plan was used, red when that is worse than planned.
QString bar(const DashboardRow& r, CategoryType categoryType) {
    const double plan = r.EstimatedValue;
    const double used = plan > 0 ? std::clamp(r.RealValue / plan, 0.0, 1.0) : (r.RealValue > 0 ? 1.0 : 0.0);
    const bool over = toCents(r.RealValue) > toCents(plan);
    QString colour;
    if (categoryType == CategoryType::Expense) {
        colour = over ? QStringLiteral("#D9381E") : QStringLiteral("#3A9D23");
    } else {
        colour = over || (plan > 0 && toCents(r.RealValue) >= toCents(plan)) ? QStringLiteral("#3A9D23")
                                                                             : QStringLiteral("#E69B00");
    }
    const int filled = static_cast<int>(used * 100 + 0.5);
    if (filled <= 0) {
        return QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\">"
                              "<tr><td bgcolor=\"#D8D8D8\"><font size=\"1\">&nbsp;</font></td></tr></table>");
    }
    QString cells = QStringLiteral("<td width=\"%1%\" bgcolor=\"%2\"><font size=\"1\">&nbsp;</font></td>")
                        .arg(filled)
                        .arg(colour);
    if (filled < 100) {
        cells += QStringLiteral("<td width=\"%1%\" bgcolor=\"#D8D8D8\"><font size=\"1\">&nbsp;</font></td>")
                     .arg(100 - filled);
    }
    return QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\"><tr>") +
           cells + QStringLiteral("</tr></table>");
}

} // namespace

double DashboardFigures::estimatedShare(const DashboardRow& r) const {
    return estimatedTotal > 0 ? r.EstimatedValue * 100 / estimatedTotal : 0;
}

double DashboardFigures::realShare(const DashboardRow& r) const {
    return realTotal > 0 ? r.RealValue * 100 / realTotal : 0;
}

double DashboardFigures::difference(const DashboardRow& r) const {
    return categoryType == CategoryType::Expense ? r.EstimatedValue - r.RealValue : r.RealValue - r.EstimatedValue;
}

std::vector<DashboardRow> Dashboard::query(const DashboardParams& p) const {
    const qint64 folder = bank_.session().folderId();
    const bool month = p.month >= 1 && p.month <= 12;
    const QString begin = isoDate(p.year, month ? p.month : 1, 1);
    const QString end = month
                            ? isoDate(p.month == 12 ? p.year + 1 : p.year, p.month == 12 ? 1 : p.month + 1, 1)
                            : isoDate(p.year + 1, 1, 1);
    const QString account = p.account >= 0 ? QStringLiteral(" AND Id_Bank=:account") : QString();
    // One grouped pass over the period's operations gives both levels. Amounts are summed with their
    // sign, so a refund filed on an expense takes back what it refunds instead of adding to it.
    struct PairSum {
        qint64 category, subCategory;
        double amount;
    };
    std::vector<PairSum> sums;
    {
        QSqlQuery q = bank_.db().prepare(
            QStringLiteral("SELECT Id_Category, Id_SubCategory, SUM(Amount) FROM BANKOPERATION "
                           "WHERE %1Id_File=:folder AND OperationDate>=:begin AND OperationDate<:end%2 "
                           "GROUP BY Id_Category, Id_SubCategory")
                // One account's dashboard reads through the account's date index (the folder is only
                // checked), the folder's through the folder's date index.
                .arg(p.account >= 0 ? QStringLiteral("+") : QString(), account));
        q.bindValue(QStringLiteral(":folder"), folder);
        q.bindValue(QStringLiteral(":begin"), begin);
        q.bindValue(QStringLiteral(":end"), end);
        if (p.account >= 0) {
            q.bindValue(QStringLiteral(":account"), p.account);
        }
        Database::run(q);
        while (q.next()) {
            sums.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDouble()});
        }
    }
    // Then the categories of the type joined to their budgets, so that a category without operations
    // still has its line.
    const QString plan = QStringLiteral("SELECT %1 AS k, SUM(%2) AS v FROM BANKBUDGET WHERE Year=:year "
                                        "AND %3 GROUP BY %1");
    const QString months = budgetSum(month ? p.month : 0);
    const QString sql =
        QStringLiteral("SELECT c.Id, c.Title, c.Pos, c.Level, pc.v, ps.v FROM BANKCATEGORY c "
                       "LEFT JOIN (%1) pc ON pc.k=c.Id LEFT JOIN (%2) ps ON ps.k=c.Id "
                       "WHERE c.Id_File=:folder AND c.CategoryType=:type ORDER BY c.Pos, c.Id")
            .arg(plan.arg(QStringLiteral("Id_Category"), months, QStringLiteral("Id_SubCategory=-1")),
                 plan.arg(QStringLiteral("Id_SubCategory"), months, QStringLiteral("Id_SubCategory>=0")));
    QSqlQuery q = bank_.db().prepare(sql);
    q.bindValue(QStringLiteral(":folder"), folder);
    q.bindValue(QStringLiteral(":year"), p.year);
    q.bindValue(QStringLiteral(":type"), code(p.categoryType));
    Database::run(q);

    // The tree as the category windows build it: a sub-category belongs to the nearest category before
    // it (one before any category belongs to none and is left out, as the windows leave it out).
    struct Group {
        DashboardRow category;                   // by Id_Category and its own budget rows
        std::vector<DashboardRow> subCategories; // by their own budget rows
        double ownAmount = 0;                    // what the category carries beside its sub-categories
        bool ownOperations = false;
    };
    std::vector<Group> groups;
    QHash<qint64, size_t> groupOf;                  // category id -> index in groups
    QHash<qint64, std::pair<size_t, size_t>> subOf; // sub-category id -> (group, index in it)
    while (q.next()) {
        DashboardRow r;
        r.Id = q.value(0).toLongLong();
        r.Title = q.value(1).toString();
        r.Pos = q.value(2).toInt();
        r.Level = q.value(3).toInt();
        if (r.Level == 0) {
            r.EstimatedValue = q.value(4).toDouble();
            groupOf.insert(r.Id, groups.size());
            groups.push_back({r, {}, 0, false});
        } else if (!groups.empty()) {
            r.EstimatedValue = q.value(5).toDouble();
            subOf.insert(r.Id, {groups.size() - 1, groups.back().subCategories.size()});
            groups.back().subCategories.push_back(r);
        }
    }

    // Expenses are negative amounts: the spending of a category is the opposite of its sum.
    const double sign = p.categoryType == CategoryType::Expense ? -1 : 1;
    for (const PairSum& s : sums) {
        const auto g = groupOf.constFind(s.category);
        if (g == groupOf.constEnd()) {
            continue; // no category, or one of the other type or another folder
        }
        Group& group = groups[*g];
        group.category.RealValue += sign * s.amount;
        // An operation counts for its sub-category only when that stands under the operation's category;
        // anything else is the category's own, so the detailed lines add up to the category's.
        const auto sub = subOf.constFind(s.subCategory);
        if (s.subCategory >= 0 && sub != subOf.constEnd() && sub->first == *g) {
            group.subCategories[sub->second].RealValue += sign * s.amount;
        } else {
            group.ownAmount += sign * s.amount;
            group.ownOperations = true;
        }
    }

    std::vector<DashboardRow> rows;
    for (const Group& g : groups) {
        if (p.level == 0 || g.subCategories.empty()) {
            rows.push_back(g.category); // a category without sub-categories stands for itself
            continue;
        }
        MoneySum subPlans;
        for (const DashboardRow& sub : g.subCategories) {
            rows.push_back(sub);
            subPlans += sub.EstimatedValue;
        }
        // What the category holds beside its sub-categories: operations filed on the category alone,
        // and a plan of its own that its sub-categories' sum does not make up. Without this line the
        // detailed dashboard's totals would fall short of the general one's.
        const double ownPlan = fromCents(toCents(g.category.EstimatedValue) - subPlans.cents());
        if (g.ownOperations || !isZeroMoney(ownPlan)) {
            DashboardRow own = g.category;
            own.Title = g.category.Title + QStringLiteral(" (sans sous-catégorie)");
            own.Level = 1;
            own.RealValue = g.ownAmount;
            own.EstimatedValue = ownPlan;
            rows.push_back(own);
        }
    }
    return rows;
}

DashboardFigures Dashboard::figures(const std::vector<DashboardRow>& rows, CategoryType categoryType) {
    DashboardFigures f;
    f.categoryType = categoryType;
    MoneySum estimated, real, difference;
    for (const DashboardRow& r : rows) {
        estimated += r.EstimatedValue;
        real += r.RealValue;
        difference += f.difference(r);
    }
    f.estimatedTotal = estimated.value();
    f.realTotal = real.value();
    f.differenceTotal = difference.value();
    return f;
}

QString Dashboard::title(CategoryType categoryType) {
    return categoryType == CategoryType::Expense ? QStringLiteral("Tableau de bord des dépenses")
                             : QStringLiteral("Tableau de bord des recettes");
}

QString Dashboard::period(const DashboardParams& p) {
    if (p.month >= 1 && p.month <= 12) {
        return QLocale(QLocale::French, QLocale::France).standaloneMonthName(p.month) + QLatin1Char(' ') +
               QString::number(p.year);
    }
    return QString::number(p.year);
}

QString Dashboard::html(const std::vector<DashboardRow>& rows, const DashboardParams& p,
                        const QString& currencySymbol) {
    const DashboardFigures f = figures(rows, p.categoryType);
    const QString black = font.arg(QStringLiteral("#000000"));
    const QString white = font.arg(QStringLiteral("#FFFFFF"));
    QString h;
    h += QStringLiteral("<HTML>\n");
    h += QStringLiteral(
        "<HEAD><title></title></HEAD><BODY bgcolor=\"#FFFFFF\" topmargin=\"0\" leftmargin=\"0\" "
        "marginheight=\"0\">\n");
    h += QStringLiteral("<table border=\"0\" width=\"100%\"><tr><td bgcolor=\"#0099FF\">") + white +
         QStringLiteral("<center><b>") +
         (title(p.categoryType) + QStringLiteral(" - ") + period(p)).toUpper().toHtmlEscaped() +
         QStringLiteral("</b></center></font></td></tr></table>\n");
    h += QStringLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"2\" width=\"100%\">\n<tr>");
    for (const char* caption : {"Titre", "Prévisions", "%", "Réel", "%", "Différence"}) {
        h += QStringLiteral("<td bgcolor=\"#DDDDDD\">") + black + QStringLiteral("<b><center>") +
             QString::fromUtf8(caption) + QStringLiteral("</center></b></font></td>");
    }
    h += QStringLiteral("</tr>\n");
    const QString cell = QStringLiteral("<td bgcolor=\"#EEEEEE\" align=\"right\">") + black;
    for (const DashboardRow& r : rows) {
        const QString indent =
            r.Level != 0 ? QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;") : QString();
        h += QStringLiteral("<tr><td bgcolor=\"#EEEEEE\">") + black + indent + r.Title.toHtmlEscaped() +
             QStringLiteral("</font>") + bar(r, p.categoryType) + QStringLiteral("</td>");
        h += cell + moneyCell(r.EstimatedValue, currencySymbol) + QStringLiteral("</font></td>");
        h += cell + percent(f.estimatedShare(r)) + QStringLiteral("</font></td>");
        h += cell + moneyCell(r.RealValue, currencySymbol) + QStringLiteral("</font></td>");
        h += cell + percent(f.realShare(r)) + QStringLiteral("</font></td>");
        h += cell + moneyCell(f.difference(r), currencySymbol) + QStringLiteral("</font></td></tr>\n");
    }
    double estimatedShares = 0, realShares = 0;
    for (const DashboardRow& r : rows) {
        estimatedShares += f.estimatedShare(r);
        realShares += f.realShare(r);
    }
    const QString total =
        QStringLiteral("<td bgcolor=\"#0066CC\" align=\"right\">") + white + QStringLiteral("<b>");
    const QString endTotal = QStringLiteral("</b></font></td>");
    h += QStringLiteral("<tr><td bgcolor=\"#0066CC\">") + white + QStringLiteral("<b>TOTAUX</b></font></td>");
    h += total + moneyCell(f.estimatedTotal, currencySymbol) + endTotal;
    h += total + percent(estimatedShares) + endTotal;
    h += total + moneyCell(f.realTotal, currencySymbol) + endTotal;
    h += total + percent(realShares) + endTotal;
    h += total + moneyCell(f.differenceTotal, currencySymbol) + endTotal + QStringLiteral("</tr>\n");
    h += QStringLiteral("</table><br>\n");
    h += QStringLiteral("</BODY></HTML>\n");
    return h;
}

QString Dashboard::csv(const std::vector<DashboardRow>& rows, const DashboardParams& p) {
    const DashboardFigures f = figures(rows, p.categoryType);
    auto field = [](QString s) {
        if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"'))) {
            s = QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        }
        return s;
    };
    QString out = QStringLiteral("Titre;Prévisions;% prévisions;Réel;% réel;Différence\r\n");
    for (const DashboardRow& r : rows) {
        out += QStringList{field(r.Title),
                           Format::amount(r.EstimatedValue),
                           Format::amount(f.estimatedShare(r)),
                           Format::amount(r.RealValue),
                           Format::amount(f.realShare(r)),
                           Format::amount(f.difference(r))}
                   .join(QLatin1Char(';')) +
               QStringLiteral("\r\n");
    }
    out += QStringList{QStringLiteral("TOTAUX"),
                       Format::amount(f.estimatedTotal),
                       QString(),
                       Format::amount(f.realTotal),
                       QString(),
                       Format::amount(f.differenceTotal)}
               .join(QLatin1Char(';')) +
           QStringLiteral("\r\n");
    return out;
}

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(bytes);
    return f.commit();
}

// The page the viewer shows is made again at every opening: it is written in place, without the
// sync to the disk that a file of the user's gets (a sync waits for the disk, each time, for a page
// nothing keeps).
bool writeShownPage(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    return written && f.error() == QFileDevice::NoError;
}

} // namespace

QString Dashboard::writePage(const DashboardParams& p) const {
    const QString path = paths_.htmlTemp() + QStringLiteral("index.htm");
    // The page declares no encoding: the byte-order mark tells a browser that opens a saved copy that
    // its accents and "€" are UTF-8, where it would otherwise guess.
    if (!writeShownPage(path, QByteArray("\xEF\xBB\xBF") + html(query(p), p, bank_.session().currencySymbol).toUtf8())) {
        return {};
    }
    return path;
}

bool Dashboard::writeCsv(const DashboardParams& p, const QString& path) const {
    return writeFile(path, QByteArray("\xEF\xBB\xBF") + csv(query(p), p).toUtf8());
}
