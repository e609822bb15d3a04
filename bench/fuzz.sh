#!/usr/bin/env bash
# Runs each libFuzzer harness for a given time: bench/fuzz.sh SECONDS [NAME...]
# Builds build/fuzz (clang) first. Each harness starts from its seed corpus
# in tests/fuzz/corpus/ (a copy: what it finds stays in the work folder);
# a crash leaves its input in the work folder and ends the script with 1.
set -euo pipefail
seconds=${1:?usage: fuzz.sh SECONDS [NAME...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEL_FUZZ=ON \
  -DTARVEL_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "$(nproc)" >/dev/null
names=("$@")
[[ ${#names[@]} -gt 0 ]] || names=($(ls "$root/tests/fuzz/corpus"))
work=$(mktemp -d)
status=0
for name in "${names[@]}"; do
  mkdir -p "$work/$name/corpus" "$work/$name/crashes"
  cp "$root/tests/fuzz/corpus/$name/"* "$work/$name/corpus/"
  if ! "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$name/crashes/" "$work/$name/corpus" >"$work/$name/log" 2>&1; then
    status=1
  fi
  runs=$(grep -o 'Done [0-9]* runs' "$work/$name/log" | tail -1 || true)
  echo "fuzz: $name: ${runs:-no summary} in ${seconds}s, $(ls "$work/$name/crashes" | wc -l) crash(es)," \
       "corpus $(ls "$work/$name/corpus" | wc -l) inputs"
done
echo "fuzz: logs, corpora and crashes in $work"
exit $status
