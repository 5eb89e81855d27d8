// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TextLookup.h"

QString textLookup(const QString&, const QString&, const QString& defaultText) {
    QString s = defaultText;
    s.replace(QLatin1String("{CR}"), QLatin1String("\n"));
    return s;
}
