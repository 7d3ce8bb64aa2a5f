#!/usr/bin/env bash
# The nightly package check, too long and too dependent on the network for
# the test command: builds the .deb, makes a fresh Debian 12 root with
# debootstrap (from the machine's own mirror), installs the package there as
# a user would (apt, with its Recommends), and runs both programs in it: the
# versions, a headless game that starts its own services, and popit-services
# started with no settings, answering on the loopback. It prints the space a
# default install takes, with and without Recommends. Needs root (debootstrap
# and chroot); downloads a root of some 300 MB each run.
# Usage: scripts/deb-root.sh [BUILD_DIR]   (default build-deb; the root goes in a temporary folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
[ "$(id -u)" -eq 0 ] || { echo "deb-root: run as root (debootstrap and chroot need it)"; exit 1; }
bash scripts/setup-play.sh dpkg-dev debootstrap

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPOPIT_TESTS=OFF -DPOPIT_BENCH=OFF >/dev/null
cmake --build "$build" -j"${POPIT_JOBS:-$(nproc)}"
rm -f "$build"/popit_*.deb
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/popit_*.deb)
echo "deb-root: $deb, $(du -k "$deb" | cut -f1) KiB"

# The first Debian mirror apt is set to use here.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -1)
[ -n "$mirror" ] || { echo "deb-root: no Debian mirror in apt's sources"; exit 1; }

root=$(mktemp -d)
chmod 755 "$root"  # apt in the root downloads as its own _apt user
cleanup() {
  for m in proc dev/pts dev sys; do mountpoint -q "$root/$m" && umount -l "$root/$m"; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
echo "deb-root: debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || { tail -20 "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t sysfs sys "$root/sys"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/popit.deb"
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games "$@"; }
in_root apt-get update -qq

# apt's own sum of what the install adds, asked without installing.
space() { in_root apt-get install --assume-no "$@" /tmp/popit.deb 2>/dev/null | sed -n 's/^After this operation, \(.*\) of additional disk space will be used\./\1/p'; }
echo "deb-root: a default install takes $(space) with Recommends, $(space --no-install-recommends) without"

in_root apt-get install -y -qq /tmp/popit.deb >/dev/null
in_root popit --version
in_root popit-services --version
in_root test -f /usr/share/doc/popit/copyright
in_root test -f /usr/share/man/man6/popit.6.gz
in_root test -f /usr/lib/systemd/system/popit-services.service

# A headless game to its first frame: the settings, the store and the local
# services it starts all come up in the fresh root.
in_root sh -c 'd=$(mktemp -d) && HOME=$d popit --headless --until-scene Game --frames 600 --data-dir "$d/data"'

# popit-services with no settings: it makes its codes and answers on the loopback.
in_root sh -c '
  d=$(mktemp -d)
  HOME=$d popit-services --data-dir "$d/lb" >"$d/out" 2>&1 &
  pid=$!
  for i in $(seq 50); do grep -q "listening on" "$d/out" && break; sleep 0.1; done
  head -1 "$d/out"
  test -s "$d/lb/services.toml"
  kill $pid
  wait $pid
'
echo "deb-root: the package installs and runs in a fresh Debian 12 root"
