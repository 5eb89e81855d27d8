// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"

#include <QApplication>
#include <QString>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

namespace {

// The benchmark runs, kept by group name. The map is a function-local static, so it is built on
// the first call: add() can run during static initialisation of another source file, whatever the
// order in which files are initialised. Being a sorted map, it makes --list and the main loop go
// through groups in name order, while the runs inside a group keep the order in which they were
// added.
std::map<std::string, std::vector<Run>>& registry() {
    static std::map<std::string, std::vector<Run>> r;
    return r;
}

// Wall-clock seconds for a single call of f, so waiting on the disk or another process counts too.
double timeOnce(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

} // namespace

// Each line's goal: the ratio over its floor it must not exceed (bench/README.md says why each).
double goalOf(const QString& name) {
    // Built on the first call and then only read. A new line needs its entry here under the exact
    // name given to report(), or it is printed without a goal.
    static const std::map<QString, double> goals = {
        {QStringLiteral("book_one_operation"), 1.5},
        {QStringLiteral("book_one_operation_writes"), 1.5},
        {QStringLiteral("recompute_balances"), 1.5},
        {QStringLiteral("open_folder_standing_orders"), 1.5},
        {QStringLiteral("export_qif"), 2.0},
        {QStringLiteral("export_text"), 2.0},
        {QStringLiteral("import_qif"), 1.6},
        {QStringLiteral("import_qif_duplicates"), 2.0},
        {QStringLiteral("import_text"), 1.6},
        {QStringLiteral("import_ofx"), 2.0},
        {QStringLiteral("import_rules"), 1.5},
        {QStringLiteral("cli_import_qif"), 1.6},
        {QStringLiteral("cli_import_memory"), 3.0},
        {QStringLiteral("cli_import_duplicates"), 2.0},
        {QStringLiteral("ledger_row_refresh"), 1.5},
        {QStringLiteral("legacy_import"), 2.0},
        {QStringLiteral("dashboard_year"), 2.0},
        {QStringLiteral("statement_report"), 2.0},
        {QStringLiteral("stats_charts"), 2.0},
        {QStringLiteral("book_entry_line"), 1.5},
        {QStringLiteral("check_one"), 1.5},
        {QStringLiteral("delete_one"), 1.5},
        {QStringLiteral("edit_amount"), 1.5},
        {QStringLiteral("book_middle"), 1.5},
        {QStringLiteral("check_middle"), 1.5},
        {QStringLiteral("delete_middle"), 1.5},
        {QStringLiteral("edit_middle"), 1.5},
        {QStringLiteral("book_start"), 1.5},
        {QStringLiteral("check_start"), 1.5},
        {QStringLiteral("delete_start"), 1.5},
        {QStringLiteral("edit_start"), 1.5},
        {QStringLiteral("filter_title_like"), 1.5},
        {QStringLiteral("search_title_like"), 1.5},
        {QStringLiteral("ledger_full_reload"), 1.3},
        {QStringLiteral("sort_header"), 1.2},
        {QStringLiteral("sort_toggle"), 0.2},
        {QStringLiteral("mini_chart"), 2.0},
        {QStringLiteral("open_folder"), 1.5},
        {QStringLiteral("ledger_memory"), 2.0},
        {QStringLiteral("start_to_window"), 1.15},
        {QStringLiteral("import_categories"), 2.0},
        {QStringLiteral("book_durable"), 4.0},
        {QStringLiteral("forecast_window_24_months"), 2.0},
        {QStringLiteral("forecast_main_window_open"), 1.05},
        {QStringLiteral("server_book_check_delete"), 1.5},
        {QStringLiteral("server_open_folder"), 2.0},
        {QStringLiteral("server_import"), 2.0},
        {QStringLiteral("undo_one"), 1.5},
        {QStringLiteral("redo_one"), 1.5},
        {QStringLiteral("reconcile_tick"), 1.5},
        {QStringLiteral("journal_booking_cost"), 1.15},
        {QStringLiteral("undo_import"), 2.0},
    };
    const auto it = goals.find(name);
    // 0 means "no goal", which report() tests with goal > 0, so a real goal has to be positive.
    return it == goals.end() ? 0 : it->second;
}

// Tasks that main() runs in place of the benchmarks when started with --child, built on first use
// like the registry.
std::map<std::string, Child>& children() {
    static std::map<std::string, Child> c;
    return c;
}

// A second task under the same name replaces the first. The int result lets a call initialise a
// namespace-scope variable, which is how a registration can run before main().
int addChild(const char* name, Child child) {
    children()[name] = std::move(child);
    return static_cast<int>(children().size());
}

// Adding to an existing group appends to it. The result counts groups, not runs, so it stays the
// same in that case.
int add(const char* group, Run run) {
    registry()[group].push_back(std::move(run));
    return static_cast<int>(registry().size());
}

// Prints one result line. For export_qif at 2.1 with the comment "x", the goal of 2.0 is exceeded
// and the line reads "export_qif 2.10  FAIL over its goal -- x (goal 2.00)".
void report(const QString& name, double ratio, const QString& comment) {
    QString text = comment;
    if (const double goal = goalOf(name); goal > 0) {
        text += QStringLiteral(" (goal %1)").arg(goal, 0, 'f', 2);
        // The unrounded ratio is compared: 1.504 against 1.5 fails although it prints as 1.50, and
        // a ratio equal to its goal passes. A comment that already starts with FAIL keeps its own
        // wording.
        if (ratio > goal && !text.startsWith(QLatin1String("FAIL"))) {
            text = QStringLiteral("FAIL over its goal -- ") + text;
        }
    }
    std::printf("%s %.2f  %s\n", name.toUtf8().constData(), ratio, text.toUtf8().constData());
    // Piped output is block-buffered, so without this flush a crash in a later run would lose the
    // lines already reported.
    std::fflush(stdout);
}

// Takes a copy because sorting reorders it. {5, 1, 3} gives 3; {4, 1, 3, 2} gives (2 + 3) / 2 =
// 2.5.
double medianOf(std::vector<double> v) {
    // With no values, the even branch would index before the start of the vector.
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double median(int samples, const std::function<void()>& f) {
    std::vector<double> v;
    // A count of zero or less still takes one sample.
    for (int i = 0; i < std::max(1, samples); ++i) {
        v.push_back(timeOnce(f));
    }
    return medianOf(v);
}

// The two functions alternate, a then b in each round, so a machine that slows down during the
// measure weighs on both. Each side gets its own median; the rounds are not compared pair by pair.
std::pair<double, double> medianPair(int samples, const std::function<void()>& a,
                                     const std::function<void()>& b) {
    std::vector<double> va, vb;
    for (int i = 0; i < std::max(1, samples); ++i) {
        va.push_back(timeOnce(a));
        vb.push_back(timeOnce(b));
    }
    return {medianOf(va), medianOf(vb)};
}

} // namespace bench

// The shipped files (report definitions, pages) are compiled into the static windows library; its
// resource initialiser is only linked in when named.
static void initShippedResources() { Q_INIT_RESOURCE(resources); }

int main(int argc, char** argv) {
    // Tested before options are parsed and before QApplication exists, so a child task starts
    // without either.
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        const auto it = bench::children().find(argv[2]);
        if (it == bench::children().end()) {
            std::fprintf(stderr, "compte-bench : pas de tâche %s\n", argv[2]);
            return 2;
        }
        // The call further down is not reached on this path.
        initShippedResources();
        // The task sees only what follows its name: "--child NAME a b" passes 2 and {a, b}. Its
        // result becomes the exit status.
        return it->second(argc - 3, argv + 3);
    }
    bench::Options options;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            options.quick = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage : compte-bench [--quick] [--list] [GROUPE...]\n"
                        "Chaque ligne : NOM RATIO  commentaire (notre temps / temps de référence).\n");
            return 0;
        } else if (std::strcmp(argv[i], "--list") == 0) {
            for (const auto& [name, runs] : bench::registry()) {
                std::printf("%s\n", name.c_str());
            }
            return 0;
        } else {
            // Anything that is not an option is a group name, compared in full with the registered
            // ones below.
            only.emplace_back(argv[i]);
        }
    }
    // The windows library is linked in; without a display the offscreen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Has to come before QApplication, which picks its platform plugin while being
        // constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    initShippedResources();
    for (const auto& [name, runs] : bench::registry()) {
        // No names given means every group runs. Names only filter: their order on the command
        // line does not change the order of the runs.
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) {
            continue;
        }
        for (const bench::Run& run : runs) {
            run(options);
        }
    }
    return 0;
}
