// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestMain.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTest>

#include <cstring>
#include <utility>

namespace testsupport {

namespace {
std::vector<std::pair<const char*, Factory>>& registry() {
    static std::vector<std::pair<const char*, Factory>> r;
    return r;
}
} // namespace

int registerTest(const char* name, Factory f) {
    registry().emplace_back(name, std::move(f));
    return static_cast<int>(registry().size());
}

int runRegisteredTests(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Cartovanel"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QStandardPaths::setTestModeEnabled(true);

    // A first argument naming a registered class runs that class only; the rest goes to Qt Test.
    const char* only = nullptr;
    std::vector<char*> args(argv, argv + argc);
    if (argc > 1) {
        for (auto& [name, f] : registry()) {
            if (std::strcmp(argv[1], name) == 0) {
                only = name;
                args.erase(args.begin() + 1);
                break;
            }
        }
    }
    int failures = 0;
    for (auto& [name, factory] : registry()) {
        if (only && std::strcmp(only, name) != 0) {
            continue;
        }
        std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}

} // namespace testsupport
