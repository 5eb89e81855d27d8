// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// What the check exists to catch: a core file reaching for a widget. The Qt include folder is on the
// core's path, so this compiles; only the link can refuse it.
#include <QtWidgets/QLabel>

QString probeName();

void probeShow() {
    QLabel label(probeName());
    label.show();
}
