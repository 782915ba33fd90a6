#!/usr/bin/env bash
# Builds everything (the host build and the two Windows builds) and runs
# every test with CTest: the native unit tests and, under Wine in a 32-bit
# and a 64-bit prefix on a private X server that the test run starts, the
# Windows tests. Arguments go to ctest (e.g. -R e2e.Launch, -LE screenshots).
# VELMOR_BUILD_DIR picks the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${VELMOR_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
(cd "$build" && ctest --output-on-failure -j2 "$@")
# To compare the tested launcher with a released one.
echo "SHA-256 of the launcher:"
sha256sum "$build/windows/bin/VelmorLauncher.exe"
