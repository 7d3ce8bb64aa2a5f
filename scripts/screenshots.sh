#!/usr/bin/env bash
# Takes the README's screenshots: every scene script in scripts/scenes/ is
# played in a 540 x 960 window under Xvfb, each in a fresh data folder, and
# the pictures it takes are put in docs/screenshots/; then the tour of
# scripts/scenes/languages/ once in each language, its pictures put in
# docs/screenshots/languages/ as LANGUAGE_NAME.png.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (a build with popit in it; a
# relative folder is taken from where the script is started)
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
# Any folder the caller names, relative or absolute, before leaving for the root.
[ -d "$build" ] && build=$(cd "$build" && pwd)
cd "$(dirname "$0")/.."
root=$PWD
out=docs/screenshots
[ -x "$build/popit" ] || { echo "screenshots: $build/popit is missing (build the game first)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing (scripts/setup.sh installs xvfb)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A fixed country, so the top ten shows the same row and flag on any machine.
printf '[local]\ncountry = "Norway"\n' >"$work/popit.toml"
mkdir -p "$out"
for scene in scripts/scenes/*.txt; do
  name=$(basename "$scene" .txt)
  mkdir -p "$work/$name"
  # Screenshots are written where the game runs; the sound card is SDL's
  # stand-in, so a machine without one takes the same pictures.
  (cd "$work/$name" && SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 540x960x24" \
    "$build/popit" --data-dir "$work/$name/data" --config "$work/popit.toml" --script "$root/$scene" \
    >"$work/$name.out")
  shots=("$work/$name"/*.png)
  [ -e "${shots[0]}" ] || { echo "screenshots: $scene took no screenshot"; exit 1; }
  mv "${shots[@]}" "$out/"
  echo "screenshots: $scene: ${#shots[@]}"
done

# The same few screens in the other languages, each asked for by the locale.
mkdir -p "$out/languages"
for locale in de_DE es_ES pt_BR fr_FR ru_RU tr_TR ar_EG hi_IN ja_JP ko_KR; do
  lang=${locale%_*}
  [ "$locale" = pt_BR ] && lang=pt_BR
  mkdir -p "$work/$lang"
  (cd "$work/$lang" && LC_ALL=$locale.UTF-8 LANGUAGE= SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    xvfb-run -a -s "-screen 0 540x960x24" "$build/popit" --data-dir "$work/$lang/data" --config "$work/popit.toml" \
    --script "$root/scripts/scenes/languages/tour.txt" >"$work/$lang.out" 2>&1)
  for shot in "$work/$lang"/*.png; do mv "$shot" "$out/languages/${lang}_$(basename "$shot")"; done
  echo "screenshots: $lang"
done
