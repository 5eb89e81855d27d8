// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Exchange.h"

#include <functional>
#include <optional>

class QWidget;
struct WindowContext;

// What the windows and menu commands of the import share: the answers asked of the user, the gauge and
// the closing message.
namespace ExchangeFlow {

using Planner = std::function<Exchange::ImportPlan(Values::DateOrder)>;

// Plans the file (asking the order of day and month when the file leaves it open), asks whether the
// operations already in the account are to be skipped when some are found, stores the rest into the
// current account behind the gauge, and tells the outcome. The result, or nullopt when nothing was
// stored (refused, cancelled or failed: all said to the user).
std::optional<Exchange::ImportResult> runImport(WindowContext& ctx, QWidget* parent, const Planner& planner);

// Runs an export behind the gauge "Exportation en cours ..."; failures and cancels are told here.
std::optional<Exchange::ExportResult>
runExport(WindowContext& ctx, QWidget* parent,
          const std::function<Exchange::ExportResult(const Exchange::Progress&)>& body);

// A chosen path without an extension gets the default one.
QString withExtension(const QString& path, const QString& extension);

} // namespace ExchangeFlow
