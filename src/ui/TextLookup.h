// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Every message and caption passes through here: "{CR}" becomes a line break.
QString textLookup(const QString& section, const QString& key, const QString& defaultText);
inline QString textLookup(const QString& defaultText) { return textLookup(QString(), QString(), defaultText); }
