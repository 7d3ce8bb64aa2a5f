#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need: what
# scripts/setup-play.sh installs to build and play, and the tests' and
# checks' own: the test and benchmark libraries, clang with its sanitizer
# runtime, clang-format and clang-tidy, Xvfb for a real window, zenity (the
# file dialog where no desktop portal runs), dbus-daemon (the portal test's
# bus), wrk, PostgreSQL and HAProxy (the cluster tests), the desktop-file and
# AppStream validators, dpkg-dev (cpack's .deb), lintian and devscripts
# (hardening-check), the browser build's emscripten and fonttools, and the
# three engines the page is tested in: Chromium, Firefox ESR and WebKitGTK
# (its WebDriver and MiniBrowser), and valgrind (callgrind counts the
# benchmarks' instructions a frame). Safe to run again: packages already
# present are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

test_packages=(
  git clang-format clang-tidy clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth mesa-utils zenity wrk dbus-daemon
  desktop-file-utils appstream dpkg-dev lintian devscripts
  emscripten tcl fonttools chromium firefox-esr webkit2gtk-driver
  postgresql haproxy util-linux valgrind
)
exec bash scripts/setup-play.sh "${test_packages[@]}"
