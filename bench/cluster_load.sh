#!/usr/bin/env bash
# wrk's mix on the world's leaderboard (scripts/cluster.sh): 80 % top-ten reads,
# 20 % keyed adds, 64 kept-alive connections, for a bounded time.
# Usage: bench/cluster_load.sh [BUILD_DIR] [SECONDS] [INSTANCES] [--sqlite]
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
instances=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
bash "$here/../scripts/cluster.sh" "$instances" --build "$build" --env "$work/env" ${4:-} >"$work/out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 600); do [ -s "$work/env" ] && break; kill -0 "$pid" 2>/dev/null || { cat "$work/out"; exit 1; }; sleep 0.05; done
sleep 0.1
# shellcheck disable=SC1091
. "$work/env"
POPIT_PUBLIC=$POPIT_PUBLIC POPIT_PRIVATE=$POPIT_PRIVATE timeout $((seconds + 30)) \
  wrk -t4 -c64 -d"${seconds}s" --latency -s "$here/cluster_mixed.lua" "$POPIT_FRONT"
