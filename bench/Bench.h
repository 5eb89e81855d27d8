// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/Config.h"

#include <QString>

#include <functional>
#include <vector>

// compte-bench: each measurement is our time over a reference time measured in the same run, printed
// as one line "NAME RATIO  comment". Benchmarks register themselves from their own .cpp file:
//
//     static const int registered = bench::add("ledger", [](const bench::Options& o) { ... });
namespace bench {

struct Options {
    bool quick = false; // the whole --quick run stays under two minutes
};

using Run = std::function<void(const Options&)>;

// Adds a group of measurements; groups run in name order. Returns a value for a static initialiser.
int add(const char* group, Run run);

// A job run in a fresh process of this program ("compte-bench --child NAME ARGS..."), for the lines
// that time a start from exec. It makes its own application object and returns the exit code.
using Child = std::function<int(int argc, char** argv)>;
int addChild(const char* name, Child child);

// Prints one result line and flushes it. A line with a goal (goalOf) says it, and says FAIL when its
// ratio is over it, as a line whose check failed does.
void report(const QString& name, double ratio, const QString& comment);
// The ratio a line must not exceed, 0 for a name without one.
double goalOf(const QString& name);

// The median of timings already taken (0 for none).
double medianOf(std::vector<double> v);

// Seconds taken by f, the median of `samples` runs.
double median(int samples, const std::function<void()>& f);

// The medians of two jobs timed in alternation (a, b, a, b, ...), so that cache and disk state weigh
// on both alike. Returns {median of a, median of b}.
std::pair<double, double> medianPair(int samples, const std::function<void()>& a,
                                     const std::function<void()>& b);

// The main window opens maximised on a first start; a bench sizes it itself (and saves compte.ini,
// which the window reads again), so that its lines draw the same grid from one run to the next,
// whatever the screen.
inline void placeWindow(CompteIni& ini, int width, int height) {
    ini.Left = 0;
    ini.Top = 0;
    ini.Width = width;
    ini.Height = height;
    ini.Maximized = false;
}

} // namespace bench
