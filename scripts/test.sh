#!/usr/bin/env bash
# Builds both builds (host and Windows) and runs every test: the native unit
# tests and, under Wine in a 32-bit and a 64-bit prefix, the Windows tests.
# VELMOR_BUILD_DIR picks the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${VELMOR_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
cd "$build"
xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j2 "$@"
