// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "categories/Dashboard.h"

#include <memory>

class CommandHost;
class QWidget;
class THtmlView;
struct WindowContext;

// The four dashboards of the budget menu: expenses and income, general and detailed.
void installDashboardCommands(CommandHost& host);

// Writes the dashboard's page and opens the viewer over it (not yet shown); nullptr, after telling the
// user, when the page could not be written.
std::unique_ptr<THtmlView> makeDashboardView(WindowContext& ctx, QWidget* parent, const DashboardParams& p);
// The whole command: the year, month and account asked for, then the page shown; nothing when the
// question is cancelled.
void ShowDashboard(WindowContext& ctx, QWidget* parent, CategoryType categoryType, int level);
