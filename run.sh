#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the programs in release mode and starts compte.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The three programs, so that `cmake --install build-release` finds everything it installs.
cmake --build build-release --target compte compte-cli LegacyImport
exec ./build-release/src/compte "$@"
