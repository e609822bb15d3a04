#!/usr/bin/env bash
# Times the script workloads in workloads/ with bin/webscript beside the
# same programs in Lua 5.4, PHP 8 and Python 3, and prints each time with
# the ratio webscript / other (below 1: webscript is faster).
#
#   bench/script/compare.sh [path/to/webscript]
#
# Build webscript optimised first (cmake -DCMAKE_BUILD_TYPE=Release). Each
# program runs BENCH_RUNS times (default 3) and the best time counts; a run
# longer than BENCH_TIMEOUT seconds (default 60) is stopped and shown as
# ">N". A language whose interpreter is missing is skipped with a note.
# BENCH_WORKLOADS names the workloads to run (default: all of them).
set -u
here="$(cd "$(dirname "$0")" && pwd)"
webscript="${1:-${WEBSCRIPT:-$here/../../build/release/bin/webscript}}"
runs="${BENCH_RUNS:-3}"
limit="${BENCH_TIMEOUT:-60}"
read -r -a workloads <<<"${BENCH_WORKLOADS:-sum_mod count_pairs append array_fill sqrt_sum count_up sorted_find build_lines copy_pos grid_sum float_formula}"
# Workloads that use host objects run with the object libraries attached.
declare -A webscript_options=([sorted_find]=--objects)

if [[ ! -x "$webscript" ]]; then
  echo "webscript not found at $webscript; pass its path as the first argument" >&2
  exit 1
fi

# language name, command, file suffix
languages=("webscript|$webscript|ws" "lua|lua5.4|lua" "php|php|php" "python|python3|py")
declare -A available
for entry in "${languages[@]}"; do
  IFS='|' read -r name cmd _ <<<"$entry"
  if command -v "${cmd%% *}" >/dev/null 2>&1; then
    available[$name]=1
  else
    echo "note: $cmd not installed; $name is skipped"
  fi
done
has_sqrt=$(echo 'Send(Sqrt(4.0))' | "$webscript" - 2>/dev/null)
[[ "$has_sqrt" == "2" ]] || echo "note: this webscript has no Sqrt (utility library missing); sqrt_sum is skipped"

# Runs a program once: sets $elapsed to its wall time in seconds (">limit"
# when it ran out of time) and $result to its output.
time_once() {
  local start end
  start=$(date +%s.%N)
  result=$(timeout "$limit" "$@" 2>/dev/null)
  [[ $? == 124 ]] && { elapsed=">$limit"; return; }
  end=$(date +%s.%N)
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
}

ratio() {
  [[ "$1" == ">"* || "$2" == ">"* || -z "$1" || -z "$2" ]] && { echo "-"; return; }
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

printf "%-12s %10s %10s %10s %10s   %8s %8s %8s\n" workload webscript lua php python ws/lua ws/php ws/py
for w in "${workloads[@]}"; do
  if [[ "$w" == sqrt_sum && "$has_sqrt" != "2" ]]; then
    printf "%-12s %s\n" "$w" "(skipped: no Sqrt)"
    continue
  fi
  # Round after round, each language once a round, so that a slow spell
  # of the machine falls on all of them alike; the best time counts.
  declare -A times=() outputs=()
  for ((r = 0; r < runs; r++)); do
    for entry in "${languages[@]}"; do
      IFS='|' read -r name cmd suffix <<<"$entry"
      [[ -n "${available[$name]:-}" ]] || { times[$name]="-"; continue; }
      [[ "${times[$name]:-}" == ">"* ]] && continue
      options=""
      [[ "$name" == webscript ]] && options="${webscript_options[$w]:-}"
      time_once $cmd $options "$here/workloads/$w.$suffix"
      if [[ "$elapsed" == ">"* ]]; then times[$name]=$elapsed; continue; fi
      outputs[$name]=$result
      if [[ -z "${times[$name]:-}" ]] || awk -v t="$elapsed" -v b="${times[$name]}" 'BEGIN { exit !(t < b) }'; then
        times[$name]=$elapsed
      fi
    done
  done
  mismatch=""
  for name in lua php python; do
    [[ -n "${outputs[$name]+set}" && "${outputs[$name]}" != "${outputs[webscript]:-}" ]] &&
      mismatch+=" $name gave ${outputs[$name]} instead of ${outputs[webscript]:-nothing};"
  done
  printf "%-12s %10s %10s %10s %10s   %8s %8s %8s\n" "$w" "${times[webscript]}" "${times[lua]}" "${times[php]}" \
    "${times[python]}" "$(ratio "${times[webscript]}" "${times[lua]}")" "$(ratio "${times[webscript]}" "${times[php]}")" \
    "$(ratio "${times[webscript]}" "${times[python]}")"
  [[ -z "$mismatch" ]] || echo "  warning: results differ:$mismatch"
done
