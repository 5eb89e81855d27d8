// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Several Qt Test classes make one executable per subsystem: each registers itself with
// CARTOVANEL_TEST(Class) and the shared main() runs them all (a class name on the command line runs
// only that class).
namespace testsupport {

using Factory = std::function<std::unique_ptr<QObject>()>;
int registerTest(const char* name, Factory f);
// Runs the registered classes under the application object the caller made: a QCoreApplication for
// the core's tests (tests/support/main/CoreMain.cpp), a QApplication for the windows' tests.
int runRegisteredTests(int argc, char** argv);

} // namespace testsupport

#define CARTOVANEL_TEST(Class)                                                                           \
    static const int cartovanel_registered_##Class =                                                     \
        testsupport::registerTest(#Class, [] { return std::unique_ptr<QObject>(new Class); });

namespace testsupport {

// The child control of a window by its objectName; a missing control ends the test run with its
// name, rather than a crash on a null pointer.
template <class T> T* named(const QObject& parent, const char* objectName) {
    T* c = parent.findChild<T*>(QLatin1String(objectName));
    if (!c) {
        qFatal("no control named %s", objectName);
    }
    return c;
}
template <class T> T* named(const QObject* parent, const char* objectName) {
    if (!parent) {
        qFatal("no window to look for %s in", objectName);
    }
    return named<T>(*parent, objectName);
}

// The same for a dialog script, which must not end the run: nullptr (with a warning naming the control)
// when the window or the control is missing, so that the script can close the dialog and the test's
// own checks fail.
template <class T> T* child(const QObject* parent, const QString& objectName) {
    T* c = parent ? parent->findChild<T*>(objectName) : nullptr;
    if (!c) {
        qWarning("no control named %s", qPrintable(objectName));
    }
    return c;
}
template <class T> T* child(const QObject* parent, const char* objectName) {
    return child<T>(parent, QLatin1String(objectName));
}

} // namespace testsupport
