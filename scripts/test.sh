#!/usr/bin/env bash
# Sets up, builds and runs every test suite: once with warnings as errors
# (then the format and clang-tidy checks), once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOPIT_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
# Formatting and clang-tidy's fault checks, on the build just made.
bash scripts/lint.sh build

# The browser build: the headless suites under node, the page in headless Chromium.
if [ "${POPIT_SKIP_WEB:-0}" != "1" ]; then
  POPIT_JOBS=$jobs bash scripts/web.sh
  (cd build-web && ctest --output-on-failure -j"$jobs")
fi

if [ "${POPIT_SKIP_SANITIZERS:-0}" != "1" ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPOPIT_WERROR=ON -DPOPIT_SANITIZE=ON -DPOPIT_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs")
fi
