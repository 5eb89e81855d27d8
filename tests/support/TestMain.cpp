#include "support/TestMain.h"

#include <QApplication>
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

} // namespace testsupport

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cartovanel"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QStandardPaths::setTestModeEnabled(true);

    // A first argument naming a registered class runs that class only; the rest goes to Qt Test.
    const char* only = nullptr;
    std::vector<char*> args(argv, argv + argc);
    if (argc > 1) {
        for (auto& [name, f] : testsupport::registry()) {
            if (std::strcmp(argv[1], name) == 0) {
                only = name;
                args.erase(args.begin() + 1);
                break;
            }
        }
    }
    int failures = 0;
    for (auto& [name, factory] : testsupport::registry()) {
        if (only && std::strcmp(only, name) != 0) {
            continue;
        }
        std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}
