#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds with warnings as errors and the address and
# undefined-behaviour sanitizers, then runs every test offscreen.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps
# Every file names its licence and copyright (scripts/spdx-headers writes the lines a new source lacks,
# .reuse/dep5 covers the data files). reuse reads the file list from git; a tree without it skips this.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  reuse lint --quiet || { reuse lint | sed -n '/^# MISSING/,/^# SUMMARY/p'; exit 1; }
fi
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCARTOVANEL_WERROR=ON -DCARTOVANEL_SANITIZE=ON >/dev/null
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-test
# The server tests run on a throwaway PostgreSQL cluster made for this run and removed when ctest ends.
# The core's tests labelled both then run a second time on that cluster, each fixture's database a
# fresh one there (CARTOVANEL_TEST_BACKEND=server).
export CARTOVANEL_TEST_SERVER=1
../scripts/with-test-server bash -c '
  ctest --output-on-failure -j "$(nproc)" "$@" &&
  CARTOVANEL_TEST_BACKEND=server ctest --output-on-failure -j "$(nproc)" -L both "$@"
' ctest-both "$@"
cd ..
# A short fuzz smoke of every reader on the team's seed files (scripts/fuzz runs longer).
if [ $# -eq 0 ] && [ -x build-test/fuzz/fuzz_qif ]; then
    FUZZ_BUILD=build-test/fuzz scripts/fuzz "${CARTOVANEL_FUZZ_SECONDS:-8}"
fi
