#!/usr/bin/env bash
# Sets up what building and playing need (scripts/setup-play.sh), builds the
# two programs without the tests and benchmarks, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-play.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOPIT_TESTS=OFF -DPOPIT_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target popit popit-services
exec ./build/popit "$@"
