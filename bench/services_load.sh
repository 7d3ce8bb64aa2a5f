#!/usr/bin/env bash
# Load on popit-services over loopback: half adds, half lists, for a bounded
# time, with wrk's latency distribution.
# Usage: [POPIT_DELAY_MS=4] [POPIT_BATCH_MS=0] bench/services_load.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
public=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
private=$(head -c 33 /dev/urandom | base64 | tr '+/' '-_')
printf '[leaderboard]\npublic_code = "%s"\nprivate_code = "%s"\nrequests_per_second = 1000000\nrequests_burst = 1000000\nbatch_ms = %s\n' "$public" "$private" "${POPIT_BATCH_MS:-0}" > "$work/services.toml"
chmod 600 "$work/services.toml"
"$build/popit-services" --listen 127.0.0.1:0 --data-dir "$work/data" --config "$work/services.toml" > "$work/out" &
pid=$!
for _ in $(seq 100); do grep -q 'listening on' "$work/out" 2>/dev/null && break; sleep 0.05; done
url=$(sed -n 's/.*listening on \(.*\)\/$/\1/p' "$work/out")
POPIT_DELAY_MS=${POPIT_DELAY_MS:-0} POPIT_PUBLIC=$public POPIT_PRIVATE=$private timeout $((seconds + 30)) \
  wrk -t2 -c8 -d"${seconds}s" --latency -s "$here/services_mixed.lua" "$url"
