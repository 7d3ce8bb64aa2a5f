#!/usr/bin/env bash
# Runs fuzz targets of a build made with -DPOPIT_FUZZ=ON.
#   bash scripts/fuzz.sh BUILD [SECONDS] [NAME...]
# Each target starts from the corpus kept in fuzz/corpus/NAME and keeps what
# it finds in BUILD/fuzz-corpus/NAME; a crash leaves its input in
# BUILD/fuzz-artifacts/ and fails the run. Without names, every target runs.
# A target that reaches fewer than POPIT_FUZZ_MIN_COVERAGE code edges (100
# unless set) fails too: the code it calls was built without the fuzzer's
# coverage, so it explores blind.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: fuzz.sh BUILD [SECONDS] [NAME...]}" && pwd)"
seconds="${2:-60}"
shift $(( $# >= 2 ? 2 : 1 ))
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
status=0
for name in "${names[@]}"; do
  bin="$build/fuzz_$name"
  [ -x "$bin" ] || { echo "fuzz: $bin is missing (configure with -DPOPIT_FUZZ=ON)"; exit 2; }
  mkdir -p "$build/fuzz-corpus/$name" "$build/fuzz-artifacts" "$root/fuzz/corpus/$name"
  echo "fuzz: $name for ${seconds} s"
  if ! "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$name-" \
      "$build/fuzz-corpus/$name" "$root/fuzz/corpus/$name" 2>"$build/fuzz-artifacts/$name.log"; then
    tail -n 40 "$build/fuzz-artifacts/$name.log"
    echo "fuzz: $name found a fault; its input is in $build/fuzz-artifacts/"
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz-artifacts/$name.log" | tr '\n' ' '
    cov=$(grep -oE 'cov: [0-9]+' "$build/fuzz-artifacts/$name.log" | tail -n 1 | cut -d' ' -f2)
    echo "coverage: ${cov:-0} edges"
    if [ "${cov:-0}" -lt "${POPIT_FUZZ_MIN_COVERAGE:-100}" ]; then
      echo "fuzz: $name reached only ${cov:-0} code edges: is what it calls built with -fsanitize=fuzzer-no-link?"
      status=1
    fi
  fi
done
exit $status
