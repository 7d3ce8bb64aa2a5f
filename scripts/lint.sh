#!/usr/bin/env bash
# Format and fault checks: clang-format over every C++ file, clang-tidy (the
# short list in .clang-tidy) over the game's and the server's sources.
# Usage: scripts/lint.sh BUILD_DIR   (a configured build with compile_commands.json)
# POPIT_FORMAT=1 rewrites the files instead of checking them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${POPIT_JOBS:-$(nproc)}

mapfile -t all < <(git ls-files '*.cpp' '*.h')
if [ "${POPIT_FORMAT:-0}" = "1" ]; then
  clang-format -i "${all[@]}"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run --Werror "${all[@]}" 2>"$report"; then
  head -40 "$report"
  echo "lint: files are not formatted; run POPIT_FORMAT=1 bash scripts/lint.sh"
  exit 1
fi

[ -f "$build/compile_commands.json" ] || { echo "lint: $build/compile_commands.json is missing"; exit 1; }
# Only what this build compiles: the browser's files belong to the web build.
git ls-files 'src/*.cpp' 'server/*.cpp' | while read -r f; do
  grep -q "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"
done |
  xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option 2>&1 |
  grep -v ' warnings\? generated\.$' > "$build/clang-tidy.log" || true
if grep -q 'error:\|warning:' "$build/clang-tidy.log"; then
  grep -A3 'error:\|warning:' "$build/clang-tidy.log" | head -80
  echo "lint: clang-tidy found faults (all of them in $build/clang-tidy.log)"
  exit 1
fi
echo "lint: formatted, and clang-tidy found nothing"
