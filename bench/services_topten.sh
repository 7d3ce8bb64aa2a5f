#!/usr/bin/env bash
# The top ten of an old, large board while one client reads the whole list
# over and over: wrk's latency distribution of the top-ten reads, with the
# rows in the SQLite file or in PostgreSQL (started here in a temporary
# folder, as nobody when run as root).
# Usage: bench/services_topten.sh [BUILD_DIR] [sqlite|postgresql] [ROWS] [SECONDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
backend=${2:-sqlite}
rows=${3:-100000}
seconds=${4:-10}
pgbin=/usr/lib/postgresql/15/bin
work=$(mktemp -d)
chmod 755 "$work"
pid=""
reader=""
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null || true
  [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  if [ -d "$work/pg" ]; then as_owner "$pgbin/pg_ctl" -D "$work/pg" -m immediate stop > /dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi
}

public=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
private=$(head -c 33 /dev/urandom | base64 | tr '+/' '-_')
{
  printf '[leaderboard]\npublic_code = "%s"\nprivate_code = "%s"\n' "$public" "$private"
  printf 'requests_per_second = 1000000\nrequests_burst = 1000000\n'
} > "$work/services.toml"

if [ "$backend" = postgresql ]; then
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$work"
  as_owner "$pgbin/initdb" -D "$work/pg" -U popit --auth=trust --no-sync -E UTF8 --locale=C > /dev/null
  as_owner "$pgbin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -o "-k $work -c listen_addresses=" -w start > /dev/null
  "$pgbin/createdb" -h "$work" -U popit popit
  printf 'database = "postgresql:///popit?host=%s&user=popit"\n' "$work" >> "$work/services.toml"
fi

start() {
  "$build/popit-services" --listen 127.0.0.1:0 --data-dir "$work/data" --config "$work/services.toml" > "$work/out" 2>&1 &
  pid=$!
  for _ in $(seq 200); do grep -q 'listening on' "$work/out" 2>/dev/null && break; sleep 0.05; done
  url=$(sed -n 's/.*listening on \(.*\)\/$/\1/p' "$work/out")
  [ -n "$url" ] || { cat "$work/out"; exit 1; }
}
stop() { kill "$pid"; wait "$pid" || true; pid=""; }

# A first start makes the schema; then the rows of an old board go in
# behind the service's back, as a board from before the country names would
# have them, and the service reads them at its next start.
start
stop
seed="WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
      INSERT INTO scores (name, score) SELECT 'Player ' || i, i % 100000 FROM n;"
if [ "$backend" = postgresql ]; then
  "$pgbin/psql" -X -q -h "$work" -U popit -d popit -c "$seed"
else
  sqlite3 "$work/data/leaderboard.sqlite" "$seed"
fi
start
echo "$backend, $(curl -s "$url/lb/$public/pipe" | wc -l) rows; one client reads the whole list in a loop"

( while true; do curl -s -o /dev/null "$url/lb/$public/pipe"; done ) &
reader=$!
printf 'request = function() return wrk.format("GET", "/lb/%s/pipe/0/10") end\n' "$public" > "$work/topten.lua"
timeout $((seconds + 30)) wrk -t2 -c8 -d"${seconds}s" --latency -s "$work/topten.lua" "$url"
