#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and the address and
# undefined-behaviour sanitizers, then runs every test offscreen.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCARTOVANEL_WERROR=ON -DCARTOVANEL_SANITIZE=ON >/dev/null
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-test
ctest --output-on-failure -j "$(nproc)" "$@"
cd ..
# A short fuzz smoke of every reader on the team's seed files (scripts/fuzz runs longer).
if [ $# -eq 0 ] && [ -x build-test/fuzz/fuzz_qif ]; then
    FUZZ_BUILD=build-test/fuzz scripts/fuzz "${CARTOVANEL_FUZZ_SECONDS:-8}"
fi
