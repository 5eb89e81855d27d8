// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

class QWidget;
struct WindowContext;

// The folder's suggestions of assignment rules, in one list to tick: the ticked ones become rules, the
// others are dismissed for good; cancelled, they are proposed again later. Offered after an import and
// from the rules' window. Whether a rule was made or a suggestion dismissed. quietWhenNone: nothing is
// said when there is no suggestion (after an import). among: only these titles (the ones an import just
// left without a category).
bool OfferRuleSuggestions(WindowContext& ctx, QWidget* parent, bool quietWhenNone, const QStringList* among = nullptr);
