// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reporting/Reports.h"

#include <memory>

class CommandHost;
class QWidget;
class TFreeReportPrintViewer;
struct WindowContext;

// The print menu: the statement, the dashboards, the standing orders, the schedule, the cheque deposit
// slip and the bank identity statement.
void installReportCommands(CommandHost& host);

// Runs the report and opens its preview (not yet shown). nullptr when there is nothing to show: no row
// ("Il n'y a pas d'enregistrements dans cette liste.") or a report that could not be made, both told.
std::unique_ptr<TFreeReportPrintViewer> makeReportViewer(WindowContext& ctx, QWidget* parent,
                                                         const ReportRequest& request);
// The whole command: the report run, then its preview shown modally.
void PrintReport(WindowContext& ctx, QWidget* parent, const ReportRequest& request);
