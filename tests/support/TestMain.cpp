// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestMain.h"

#include "data/AppError.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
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

namespace {
// Qt Test lets an exception out of a test function end the run; the error's detail (the driver's own
// words) is what says why, so it is printed before the run ends.
[[noreturn]] void printUncaught() {
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const AppError& error) {
            std::fprintf(stderr, "uncaught error: %s\n  detail: %s\n", qPrintable(error.text()),
                         qPrintable(error.detail()));
        } catch (...) {
        }
    }
    std::abort();
}
} // namespace

int runRegisteredTests(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Cartovanel"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QStandardPaths::setTestModeEnabled(true);
    std::set_terminate(printUncaught);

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
