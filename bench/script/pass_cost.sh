#!/usr/bin/env bash
# Instructions per loop pass, counted by callgrind: each loop runs N and 2N
# passes, and the difference over N is the cost of one pass (start-up and
# compilation cancel out). Printed for the fast form and for the tree
# (webscript --tree).
#
#   bench/script/pass_cost.sh [path/to/webscript]
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
webscript="${1:-$here/../../build/release/bin/webscript}"
n="${PASSES:-50000}"
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

# name|loop with {N} in place of the pass count
loops=(
  "sum_mod|s := 0; for i := 1 to {N} do s := (s + i) mod 1000003; Send(s)"
  "count_if|c := 0; i := 0; while i < {N} do begin if i mod 3 = 0 then c := c + 1; i := i + 1 end; Send(c)"
  "array_2d|SetArray(a, INTEGER, 100, 100); s := 0; for k := 1 to {N} do s := s + a[k mod 100, 7]; Send(s)"
  "float|s := 0.0; for i := 1 to {N} do begin x := i * 0.001; s := s + (x * x - 2.5 * x) / (1.0 + x) end; Send(s)"
  "text|t := 0; for i := 1 to {N} do begin l := 'row ' + IntToStr(i); t := t + length(l) end; Send(t)"
)

count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$webscript" "$@" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

per_pass() {
  local text="$1"; shift
  local one two
  one=$(count "$@" <(echo "${text//\{N\}/$n}"))
  two=$(count "$@" <(echo "${text//\{N\}/$((2 * n))}"))
  echo $(((two - one) / n))
}

printf "%-10s %12s %12s\n" loop fast tree
for entry in "${loops[@]}"; do
  IFS='|' read -r name text <<<"$entry"
  printf "%-10s %12s %12s\n" "$name" "$(per_pass "$text")" "$(per_pass "$text" --tree)"
done
