// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reporting/ReportLayout.h"
#include "reporting/ReportRenderer.h"
#include "reporting/ReportSql.h"
#include "data/Values.h"

#include <QDate>
#include <QVariantMap>

#include <functional>

struct AppPaths;
class TDataModuleBank;
struct DashboardParams;

// What a report command asks for: the report (Reports/NAME.rpt and NAME.layout), the clauses it puts
// into the report's SQL, the values bound to their named parameters, and the engine's variables.
struct ReportRequest {
    QString name;
    QString title;
    ReportClauses clauses;
    QVariantMap binds; // ":account" -> 12 ...
    // The one account the report is about, whose currency its amounts are in (-1: the rows' own
    // CurrencySymbol field, else the currency the folder's accounts share).
    qint64 account = -1;
    int var1 = 0;
    // Rows given by the program instead of the report's SQL (the dashboards).
    std::function<ReportData()> rows;
    // Columns computed from the rows read (the RIB checks).
    std::function<void(ReportData&)> complete;
    // Writes the report's figures for a spreadsheet to a path (the dashboards); false when the file
    // could not be written.
    std::function<bool(const QString& path)> csv;
};

// The report engine: report files of the data root's Reports folder (the shipped ones are copied there
// when missing, and a copy there is the user's to change), the SQL completed and run with bound
// values, and the layout that draws the rows.
class Reports {
public:
    // The report files live under the paths' Reports folder.
    Reports(const TDataModuleBank& bank, const AppPaths& paths) : bank_(bank), paths_(paths) {}

    // The lines of Reports/NAME.rpt; throws ReportError when there is none.
    QStringList definition(const QString& name) const;
    ReportLayout layout(const QString& name) const;
    // The statement the request runs.
    QString sql(const ReportRequest& r) const;
    // The rows of the request (empty when there are none); throws DbError or ReportError.
    ReportData run(const ReportRequest& r) const;
    // The rows laid out with the request's variables.
    ReportRenderer render(const ReportRequest& r, ReportData data) const;

    // The reports of the print menu.
    static ReportRequest statement(qint64 account, const QDate& begin, const QDate& end);
    static ReportRequest automatic(qint64 folder, AutomaticKind kind);
    static ReportRequest schedule(qint64 folder);
    static ReportRequest chequeNote(qint64 account);
    static ReportRequest rib(qint64 account);
    ReportRequest dashboard(const DashboardParams& p) const;

    static const QString emptyText; // "Il n'y a pas d'enregistrements dans cette liste."

    // CURRENCYSYMBOL and the amounts' symbol: the account's for a report about one account, the one of
    // every row or of every account of the folder when they share one, else the program's own.
    QString currencySymbol(const ReportRequest& r, const ReportData& data) const;

private:
    // The file of the data root, copied from the shipped one when missing.
    QString file(const QString& name, const QString& suffix) const;

    const TDataModuleBank& bank_;
    const AppPaths& paths_;
};
