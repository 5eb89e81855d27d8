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
# The server tests run on a throwaway PostgreSQL cluster made for this run and removed when ctest ends.
export CARTOVANEL_TEST_SERVER=1
../scripts/with-test-server ctest --output-on-failure -j "$(nproc)" "$@"
