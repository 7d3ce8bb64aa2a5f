#!/usr/bin/env bash
# popit-services under attack: normal requests' latency while 64 slow
# clients, 500 idle connections and 40 kept-alive clients misbehave at once;
# then the leaderboard's write-ahead log after 50,000 adds.
# Usage: bench/services_attack.sh [BUILD_DIR] [SECONDS] [ADDS]
set -euo pipefail
build=${1:-build}
seconds=${2:-20}
adds=${3:-50000}
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT
public=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
private=$(head -c 33 /dev/urandom | base64 | tr '+/' '-_')
printf '[leaderboard]\npublic_code = "%s"\nprivate_code = "%s"\n' "$public" "$private" > "$work/services.toml"
chmod 600 "$work/services.toml"
"$build/popit-services" --listen 127.0.0.1:0 --data-dir "$work/data" --config "$work/services.toml" > "$work/out" &
pid=$!
for _ in $(seq 100); do grep -q 'listening on' "$work/out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\)\/$/\1/p' "$work/out")
"$build/bench_services_attack" "$port" "$public" "$private" "$seconds" 64 500 40
"$build/bench_services_attack" "$port" "$public" "$private" --adds "$adds" &
adder=$!
largest=0
while kill -0 "$adder" 2>/dev/null; do
  size=$(stat -c %s "$work/data/leaderboard.sqlite-wal" 2>/dev/null || echo 0)
  [ "$size" -gt "$largest" ] && largest=$size
  sleep 0.02
done
wait "$adder"
wal=$(stat -c %s "$work/data/leaderboard.sqlite-wal" 2>/dev/null || echo 0)
db=$(stat -c %s "$work/data/leaderboard.sqlite")
echo "write-ahead log: at most $largest bytes during the adds, $wal after (database $db bytes)"
