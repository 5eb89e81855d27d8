// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestMain.h"

#include <QCoreApplication>

// The core's tests run without a GUI application: a core that needs one fails here.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return testsupport::runRegisteredTests(argc, argv);
}
