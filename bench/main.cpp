// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

namespace {

std::map<std::string, std::vector<Run>>& registry() {
    static std::map<std::string, std::vector<Run>> r;
    return r;
}

double timeOnce(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

} // namespace

int add(const char* group, Run run) {
    registry()[group].push_back(std::move(run));
    return static_cast<int>(registry().size());
}

void report(const QString& name, double ratio, const QString& comment) {
    std::printf("%s %.2f  %s\n", name.toUtf8().constData(), ratio, comment.toUtf8().constData());
    std::fflush(stdout);
}

double medianOf(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double median(int samples, const std::function<void()>& f) {
    std::vector<double> v;
    for (int i = 0; i < std::max(1, samples); ++i) {
        v.push_back(timeOnce(f));
    }
    return medianOf(v);
}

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
            only.emplace_back(argv[i]);
        }
    }
    // The windows library is linked in; without a display the offscreen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    initShippedResources();
    for (const auto& [name, runs] : bench::registry()) {
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) {
            continue;
        }
        for (const bench::Run& run : runs) {
            run(options);
        }
    }
    return 0;
}
