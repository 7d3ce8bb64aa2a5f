#!/usr/bin/env bash
# wrk's mix on the world's leaderboard (scripts/cluster.sh): 80 % top-ten reads,
# 20 % keyed adds, 64 kept-alive connections, for a bounded time; the adds'
# and the top ten's rates and times at the end.
# Usage: bench/cluster_load.sh [BUILD_DIR] [SECONDS] [INSTANCES] [--sqlite] [--pinned] [--direct]
#
# --pinned gives each part cores of its own, as if each had a machine: instance
# I always the same core (1: 0, 2: 1, 3: 2, 4: 3), PostgreSQL 4-6, the front
# 7-10 and wrk 11-14 (a machine with 15 cores or more), all at a raised
# priority (nice -10, so root's) so that other work on the machine keeps off
# their cores. POPIT_CPUS_WRK and the POPIT_CPUS_* of scripts/cluster.sh move
# them. --direct leaves the front out: the connections are split among the
# instances, one wrk each, to measure the instances and the database alone.
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
instances=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cluster_flags=()
cluster_nice=()
wrk_pin=()
direct=0
for mode in "${@:4}"; do
  case "$mode" in
    --pinned)
      export POPIT_CPUS_INSTANCES=${POPIT_CPUS_INSTANCES:-0 1 2 3}
      export POPIT_CPUS_DATABASE=${POPIT_CPUS_DATABASE:-4-6}
      export POPIT_CPUS_FRONT=${POPIT_CPUS_FRONT:-7-10}
      wrk_pin=(nice -n -10 taskset -c "${POPIT_CPUS_WRK:-11-14}")
      cluster_nice=(nice -n -10)
      ;;
    --sqlite) cluster_flags=(--sqlite) ;;
    --direct) direct=1 ;;
    *) echo "cluster_load: unknown flag $mode" >&2; exit 2 ;;
  esac
done
"${cluster_nice[@]}" bash "$here/../scripts/cluster.sh" "$instances" --build "$build" --env "$work/env" "${cluster_flags[@]}" >"$work/out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 600); do [ -s "$work/env" ] && break; kill -0 "$pid" 2>/dev/null || { cat "$work/out"; exit 1; }; sleep 0.05; done
sleep 0.1
# shellcheck disable=SC1091
. "$work/env"
export POPIT_PUBLIC POPIT_PRIVATE
# Two seconds to warm up (connections made, the database's pages read), then the measured run.
timeout 30 "${wrk_pin[@]}" wrk -t64 -c64 -d2s -s "$here/cluster_mixed.lua" "$POPIT_FRONT" >/dev/null
echo "cluster_load: $instances instance(s) ${*:4}; this machine's load average: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$direct" = 0 ]; then
  timeout $((seconds + 30)) "${wrk_pin[@]}" wrk -t64 -c64 -d"${seconds}s" --latency -s "$here/cluster_mixed.lua" "$POPIT_FRONT"
  exit 0
fi
# --direct: the front left out, the 64 connections split among the
# instances, one wrk each (on the front's cores and wrk's).
[ "${#wrk_pin[@]}" = 0 ] || wrk_pin=(nice -n -10 taskset -c "${POPIT_CPUS_FRONT},${POPIT_CPUS_WRK:-11-14}")
read -r -a urls <<<"$POPIT_INSTANCES"
each=$((64 / ${#urls[@]}))
for i in "${!urls[@]}"; do
  timeout $((seconds + 30)) "${wrk_pin[@]}" wrk -t"$each" -c"$each" -d"${seconds}s" -s "$here/cluster_mixed.lua" \
    "${urls[$i]}" >"$work/wrk$i" 2>&1 &
done
wait_for=$(jobs -p | grep -v "^$pid\$" || true)
for job in $wait_for; do wait "$job" || true; done
for i in "${!urls[@]}"; do
  echo "instance $((i + 1)), $each connections:"
  grep -E '^(status|adds|top ten)' "$work/wrk$i"
done
awk '/^adds:/ { sum += $3 } END { printf "adds a second, all instances: %.0f\n", sum }' "$work"/wrk*
