#!/usr/bin/env bash
# The world's leaderboard on this machine, for tests and benches: PostgreSQL
# in a temporary folder (as an unprivileged user: "nobody" when run as root),
# N popit-services instances over it and the HAProxy front of deploy/ on
# loopback. Prints the front's address and, in the file it names, everything
# a client needs; stops it all on exit, Ctrl-C or SIGTERM.
#
#   scripts/cluster.sh N [--build DIR] [--port PORT] [--sqlite] [--env FILE]
#
#   --build DIR   where popit-services was built (default build)
#   --port PORT   the front's loopback port (default: a free one)
#   --sqlite      one instance on its own SQLite file instead of PostgreSQL
#   --env FILE    also write the settings below to FILE (for a bench's script)
#   POPIT_RATE=N  each client address's requests a second (default 1000000:
#                 every client here is this machine)
#   POPIT_CLUSTER_DIR=DIR  where its temporary folder goes, the database's
#                 files with it (default /tmp; a disk of its own for a bench)
#   POPIT_CPUS_DATABASE, POPIT_CPUS_FRONT=LIST, POPIT_CPUS_INSTANCES="LIST ..."
#                 pin PostgreSQL, the front and instance 1, 2... to those
#                 cores (taskset -c lists), as if each had a machine of its own
#
# The settings file (shell syntax): POPIT_FRONT (the front's URL),
# POPIT_FRONT6 (the same on IPv6's loopback; empty without IPv6),
# POPIT_PUBLIC and POPIT_PRIVATE (the codes), POPIT_DATABASE, POPIT_PGHOST
# (the socket folder), POPIT_PGDATA, POPIT_PGUSER (who runs PostgreSQL),
# POPIT_INSTANCES (URL of each instance) and POPIT_PIDS (their processes).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

usage() { sed -n '7,20p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
[ $# -ge 1 ] || usage
count=$1
shift
[[ "$count" =~ ^[1-9][0-9]?$ ]] || { echo "cluster: N must be 1 to 99, not \"$count\"" >&2; exit 2; }
build=build
port=""
sqlite=0
envfile=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=${2:?}; shift 2 ;;
    --port) port=${2:?}; shift 2 ;;
    --sqlite) sqlite=1; shift ;;
    --env) envfile=${2:?}; shift 2 ;;
    *) usage ;;
  esac
done
[ "$sqlite" = 0 ] || [ "$count" = 1 ] || { echo "cluster: --sqlite runs one instance (each would have its own file)" >&2; exit 2; }
services="$build/popit-services"
[ -x "$services" ] || { echo "cluster: $services is missing; build it first" >&2; exit 1; }
command -v haproxy >/dev/null || { echo "cluster: haproxy is missing (scripts/setup.sh installs it)" >&2; exit 1; }
pgbin=""
if [ "$sqlite" = 0 ]; then
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
  [ -x "$pgbin/postgres" ] || { echo "cluster: PostgreSQL is missing (scripts/setup.sh installs it)" >&2; exit 1; }
fi

work=$(mktemp -d "${POPIT_CLUSTER_DIR:-/tmp}/popit-cluster.XXXXXX")
chmod 755 "$work"
pids=()
pg_started=0
runas=()
pguser=$(id -un)
if [ "$(id -u)" = 0 ]; then
  # PostgreSQL will not run as root.
  pguser=nobody
  runas=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi

# pin_to LIST: the words that put a command on those cores only, in $pin
# (none when LIST is empty). taskset execs the command, so a process started
# in the background with them is still $!.
pin_to() {
  pin=()
  [ -z "$1" ] || pin=(taskset -c "$1")
}
# The cores of instance I: the I-th list of POPIT_CPUS_INSTANCES.
instance_cpus() { echo "${POPIT_CPUS_INSTANCES:-}" | awk -v i="$1" '{ print $i }'; }
[ -z "${POPIT_CPUS_DATABASE:-}${POPIT_CPUS_FRONT:-}${POPIT_CPUS_INSTANCES:-}" ] || command -v taskset >/dev/null ||
  { echo "cluster: taskset is missing (util-linux)" >&2; exit 1; }

stop() {
  trap - EXIT INT TERM
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$pg_started" = 1 ]; then
    "${runas[@]}" "$pgbin/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

public=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
private=$(head -c 33 /dev/urandom | base64 | tr '+/' '-_')
database=""
if [ "$sqlite" = 0 ]; then
  mkdir -p "$work/pg" "$work/sock"
  [ "$pguser" = "$(id -un)" ] || chown "$pguser" "$work/pg" "$work/sock"
  "${runas[@]}" "$pgbin/initdb" -D "$work/pg" -U popit -A trust -E UTF8 --no-locale -N >"$work/initdb.log" 2>&1 ||
    { cat "$work/initdb.log" >&2; exit 1; }
  pin_to "${POPIT_CPUS_DATABASE:-}"
  "${pin[@]}" "${runas[@]}" "$pgbin/pg_ctl" -D "$work/pg" -l "$work/sock/postgres.log" -w -o \
    "-c listen_addresses='' -k $work/sock -c max_connections=200" start >/dev/null ||
    { cat "$work/sock/postgres.log" >&2; exit 1; }
  pg_started=1
  "$pgbin/createdb" -h "$work/sock" -U popit popit
  database="postgresql:///popit?host=$work/sock&user=popit"
fi

{
  echo "[leaderboard]"
  echo "public_code = \"$public\""
  echo "private_code = \"$private\""
  [ -z "$database" ] || echo "database = \"$database\""
  # The front names each client; every client here is this machine, so the
  # per-address rate is out of the way of a load.
  echo 'trusted_proxy = "127.0.0.1"'
  echo "requests_per_second = ${POPIT_RATE:-1000000}"
  echo "requests_burst = ${POPIT_RATE:-1000000}"
} >"$work/services.toml"
chmod 600 "$work/services.toml"

# How often instance I has said it is listening.
starts_of() { cat "$work/i$1.log" 2>/dev/null | grep -c 'listening on' || true; }

# start_instance I ADDRESS STARTS: instance I on ADDRESS that has started
# STARTS times before; its
# URL in $url, its process last in pids (or at index I-1 for a restart).
start_instance() {
  pin_to "$(instance_cpus "$1")"
  "${pin[@]}" "$services" --listen "$2" --data-dir "$work/i$1" --config "$work/services.toml" \
    --idle-timeout 65000 --max-per-address 1000 >>"$work/i$1.log" 2>&1 &
  local pid=$!
  url=""
  for _ in $(seq 200); do
    if [ "$(starts_of "$1")" -gt "$3" ]; then
      url=$(sed -n 's/.*listening on \(http:[^ ]*\)\/$/\1/p' "$work/i$1.log" | tail -1)
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ "${#pids[@]}" -ge "$1" ]; then pids[$(($1 - 1))]=$pid; else pids+=("$pid"); fi
  [ -n "$url" ]
}

# Ports below the range the kernel gives clients' own ports: a client that
# keeps connecting to a port nothing listens on (its instance killed) can be
# given that port as its own and connect to itself, and then the instance
# could not listen there again.
low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
pick_port() { echo $((low - 12000 + RANDOM % 12000)); }

instances=()
servers=""
for i in $(seq "$count"); do
  started=0
  for _ in $(seq 10); do
    if start_instance "$i" "127.0.0.1:$(pick_port)" "$(starts_of "$i")"; then
      started=1
      break
    fi
    wait "${pids[$((i - 1))]}" 2>/dev/null || true
  done
  [ "$started" = 1 ] || { echo "cluster: instance $i did not start:" >&2; cat "$work/i$i.log" >&2; exit 1; }
  instances+=("$url")
  servers+="    server s$i ${url#http://}\n"
done

# Whether this machine has IPv6's loopback address (::1).
ipv6=0
grep -qs '^00000000000000000000000000000001 ' /proc/net/if_inet6 && ipv6=1
# deploy/haproxy.cfg on loopback: its binds (IPv6's on ::1, or none where
# the machine has no IPv6), servers and stats socket replaced, and a line
# logged for a request only when it went wrong (a line for every request,
# written to the log file as it comes, costs the front much of its time
# under a load).
front_config() {
  local v6="s|^\( *\)bind :::.*|\1bind [::1]:$1 v6only|"
  [ "$ipv6" = 1 ] || v6='/^ *bind :::/d'
  sed -e "$v6" -e "/^ *bind \[/!s|^\( *\)bind .*|\1bind 127.0.0.1:$1|" \
    -e "s|^\( *\)stats socket [^ ]*|\1stats socket $work/admin.sock|" \
    -e '/^ *server /d' \
    -e 's|^\( *\)option httplog$|&\n\1option dontlog-normal|' \
    -e "/^ *default-server /a\\
$servers" "$here/deploy/haproxy.cfg" | sed '/^$/N;/^\n$/D' >"$work/haproxy.cfg"
}
started=0
for _ in $(seq 20); do
  p=${port:-$(pick_port)}
  front_config "$p"
  # The same limits as deployed, but for the connections: this shell's open-file limit may be low.
  pin_to "${POPIT_CPUS_FRONT:-}"
  "${pin[@]}" haproxy -db -n 4000 -f "$work/haproxy.cfg" >"$work/front.log" 2>&1 &
  front=$!
  ok=0
  for _ in $(seq 100); do
    kill -0 "$front" 2>/dev/null || break
    if [ -S "$work/admin.sock" ] && (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then ok=1; break; fi
    sleep 0.05
  done
  if [ "$ok" = 1 ]; then
    pids+=("$front")
    started=1
    break
  fi
  kill "$front" 2>/dev/null || true
  wait "$front" 2>/dev/null || true
  [ -z "$port" ] || break
done
[ "$started" = 1 ] || { echo "cluster: the front did not start:" >&2; cat "$work/front.log" >&2; exit 1; }

settings="POPIT_FRONT=http://127.0.0.1:$p
POPIT_FRONT6=$([ "$ipv6" = 0 ] || echo "http://[::1]:$p")
POPIT_PUBLIC=$public
POPIT_PRIVATE=$private
POPIT_DATABASE='$database'
POPIT_PGHOST=$([ "$sqlite" = 1 ] || echo "$work/sock")
POPIT_PGDATA=$([ "$sqlite" = 1 ] || echo "$work/pg")
POPIT_PGUSER=$pguser
POPIT_INSTANCES='${instances[*]}'
POPIT_PIDS='${pids[*]:0:$count}'"
[ -z "$envfile" ] || echo "$settings" >"$envfile"
echo "cluster: front http://127.0.0.1:$p/$([ "$ipv6" = 0 ] || echo " and http://[::1]:$p/") over $count instance(s) (${instances[*]}), database ${database:-SQLite}"
echo "cluster: logs in $work; Ctrl-C stops it all"
# Runs until a signal comes. A part that ends (a bench may kill one on
# purpose) is started again a second later, as the systemd units do.
while true; do
  for i in $(seq "$count"); do
    if ! kill -0 "${pids[$((i - 1))]}" 2>/dev/null; then
      wait "${pids[$((i - 1))]}" 2>/dev/null || true
      echo "cluster: instance $i ended; starting it again" >&2
      sleep 1
      start_instance "$i" "${instances[$((i - 1))]#http://}" "$(starts_of "$i")" || echo "cluster: instance $i did not start again" >&2
    fi
  done
  if ! kill -0 "${pids[$count]}" 2>/dev/null; then
    wait "${pids[$count]}" 2>/dev/null || true
    echo "cluster: the front ended; starting it again" >&2
    sleep 1
    pin_to "${POPIT_CPUS_FRONT:-}"
    "${pin[@]}" haproxy -db -n 4000 -f "$work/haproxy.cfg" >>"$work/front.log" 2>&1 &
    pids[$count]=$!
  fi
  sleep 0.2 &
  wait $! || true
done
