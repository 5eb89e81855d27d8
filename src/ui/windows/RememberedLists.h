// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QLineEdit;
class QWidget;
struct WindowContext;

// The lists a folder remembers for its fields (titles, references, operation types, custom fields),
// one per column name of the combo lists.

// The list of column pops up under field; the item picked replaces the field's text. False when dismissed
// or when the list could not be read (said in an error box).
bool pickRememberedInto(WindowContext& ctx, QLineEdit* field, qint64 folder, const QString& column);
// The list of column in the list editor titled title, stored again on Ok. A database failure is said in
// an error box.
void editRemembered(WindowContext& ctx, QWidget* parent, const QString& title, qint64 folder,
                    const QString& column);
