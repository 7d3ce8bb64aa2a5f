#!/usr/bin/env bash
# Installs the Debian packages that building and playing the game need: the
# compiler and CMake, the libraries the two programs link, the fonts, the
# country list and flags they read, gettext (the message catalogues), the
# icon drawer, and Mesa's OpenGL drivers. Nothing of the tests, the browser
# build or the checks (those are scripts/setup.sh's). Safe to run again:
# packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libharfbuzz-dev libfreetype-dev
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  libepoxy-dev libglm-dev libgl1-mesa-dri libegl-mesa0
  libsqlite3-dev libcurl4-openssl-dev libcurl3-gnutls ca-certificates
  nlohmann-json3-dev libstb-dev libtomlplusplus-dev libmicrohttpd-dev
  libsndfile1-dev libturbojpeg0-dev libdeflate-dev libglib2.0-dev
  libpq-dev libicu-dev
  iso-codes iso-flags-png-320x240 librsvg2-bin gettext
)
# The packages the caller adds (scripts/setup.sh: the tests' and checks').
packages+=("$@")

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
