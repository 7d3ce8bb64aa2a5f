#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang-format clang-tidy clang-14 libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
  libepoxy-dev libglm-dev
  libsqlite3-dev libcurl4-openssl-dev ca-certificates
  nlohmann-json3-dev libstb-dev libcpp-httplib-dev libtomlplusplus-dev libmicrohttpd-dev
  libpq-dev postgresql libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth mesa-utils libgl1-mesa-dri libegl-mesa0
  zenity
  libsndfile1-dev libturbojpeg0-dev libdeflate-dev
  wrk iso-codes iso-flags-png-320x240
  librsvg2-bin desktop-file-utils appstream
  emscripten dpkg-dev tcl fonttools chromium
  haproxy util-linux
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
