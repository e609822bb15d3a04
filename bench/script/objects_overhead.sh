#!/usr/bin/env bash
# What attaching the object libraries costs a script that uses no object:
# times each workload in workloads/ with bin/webscript alone and with
# --objects (the object bridge installed and the engine attached, as
# ObjectLibraries=1 does for pages), the two taking turns, and prints the
# best time of each with the ratio objects / plain (target: within 1.05).
#
#   bench/script/objects_overhead.sh [path/to/webscript]
#
# BENCH_RUNS rounds (default 5); build webscript optimised first.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
webscript="${1:-${WEBSCRIPT:-$here/../../build/release/bin/webscript}}"
runs="${BENCH_RUNS:-5}"
workloads=(sum_mod count_pairs append array_fill sqrt_sum count_up)

if [[ ! -x "$webscript" ]]; then
  echo "webscript not found at $webscript; pass its path as the first argument" >&2
  exit 1
fi

# Sets $elapsed to the wall time of one run and $result to its output.
time_once() {
  local start end
  start=$(date +%s.%N)
  result=$("$@" 2>&1)
  end=$(date +%s.%N)
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
}

best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

printf "%-12s %10s %10s %8s\n" workload plain objects ratio
for w in "${workloads[@]}"; do
  file="$here/workloads/$w.ws"
  plain="" objects="" expected=""
  for ((r = 0; r < runs; r++)); do
    time_once "$webscript" "$file"
    plain=$(best "$plain" "$elapsed")
    expected="$result"
    time_once "$webscript" --objects "$file"
    objects=$(best "$objects" "$elapsed")
    if [[ "$result" != "$expected" ]]; then
      echo "$w: the two runs printed different results" >&2
      exit 1
    fi
  done
  printf "%-12s %10s %10s %8s\n" "$w" "$plain" "$objects" \
    "$(awk -v a="$objects" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')"
done
