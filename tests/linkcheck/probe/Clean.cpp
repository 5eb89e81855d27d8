// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QString>

QString probeName() {
    return QStringLiteral("probe");
}
