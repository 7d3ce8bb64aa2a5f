#!/usr/bin/env bash
# Sets up, builds and runs every test suite: once with warnings as errors
# (then the format and clang-tidy checks), once with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, where the fuzz targets
# also run for POPIT_FUZZ_SECONDS each (20 unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# Tests and benchmarks on, whatever an earlier scripts/play.sh configured.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOPIT_WERROR=ON -DPOPIT_TESTS=ON -DPOPIT_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
# Formatting and clang-tidy's fault checks, on the build just made.
bash scripts/lint.sh build

if [ "${POPIT_SKIP_SANITIZERS:-0}" != "1" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPOPIT_WERROR=ON -DPOPIT_SANITIZE=ON \
    -DPOPIT_FUZZ=ON -DPOPIT_FUZZ_SECONDS="${POPIT_FUZZ_SECONDS:-20}" -DPOPIT_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs")
fi

# The browser build: the headless suites under node, the page in headless
# Chromium, and a player's short way in Firefox ESR and WebKitGTK under Xvfb
# (POPIT_SKIP_WEB=1 skips it).
if [ "${POPIT_SKIP_WEB:-0}" != "1" ]; then
  POPIT_JOBS=$jobs bash scripts/web.sh
  (cd build-web && ctest --output-on-failure -j"$jobs" -E "^web_(firefox|webkit)$")
  # The other engines' short way runs in a real window under Xvfb; on a loaded
  # machine a tap there is sometimes lost (being looked into), so each gets
  # up to three tries.
  (cd build-web && ctest --output-on-failure -j"$jobs" -R "^web_(firefox|webkit)$" --repeat until-pass:3)
else
  echo "web: the browser build is skipped (POPIT_SKIP_WEB=1)"
fi
