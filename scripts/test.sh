#!/usr/bin/env bash
# Builds everything (the host build and the two Windows builds) and runs
# every test with CTest: the native unit tests and, under Wine in a 32-bit
# and a 64-bit prefix on a private X server that the test run starts, the
# Windows tests. Then the Windows builds with Clang in a second folder
# (<build>-clang), and the Wine tests against them; then the sanitized host
# build (see below). Arguments go to the first two ctest runs (e.g.
# -R e2e.Launch, -LE screenshots). VELMOR_BUILD_DIR picks the build folder
# (default: build), VELMOR_SANITIZE_BUILD_DIR the sanitized one (default:
# build-sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${VELMOR_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
(cd "$build" && ctest --output-on-failure -j2 "$@")

# The Windows builds again with Clang, in a second folder: the Wine tests
# (end-to-end and Windows test programs, both prefixes) run against its
# launcher, its launcher is built twice to the same bytes, and the static
# analysis (label lint) checks what Clang compiled. The unit tests and host
# tools do not depend on the Windows compiler and ran above; the release
# tests are for the launcher that ships, GCC's.
clang_build=$build-clang
cmake -S . -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_WINDOWS_COMPILER=clang
cmake --build "$clang_build" --target windows_tests
(cd "$clang_build" && ctest --output-on-failure -j2 -L '^(wine|build|lint)$' -LE 'screenshots|release' "$@")

# The host side once more, built by Clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (any report fails) and without the Windows
# programs: the unit tests, and a short run of every fuzz target (label fuzz).
sanitized=${VELMOR_SANITIZE_BUILD_DIR:-build-sanitize}
CC=clang CXX=clang++ cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMOR_SANITIZE=ON -DVELMOR_WINDOWS=OFF -DVELMOR_FUZZ=ON
cmake --build "$sanitized"
(cd "$sanitized" && ctest --output-on-failure -j2)

# To compare the tested launcher with a released one.
echo "SHA-256 of the launcher:"
sha256sum "$build/windows/bin/VelmorLauncher.exe"
