#!/usr/bin/env bash
# What ObjectLibraries=1 costs a script page that uses no object: two
# Tarvel servers serve the same page (bench_page.trvs: a parameter, a
# session counter, a 100-row table), one with the object libraries
# attached to its page engines and one without; wrk loads them in turns,
# ROUNDS times, and the best requests/s of each and their ratio are printed
# (target: within 0.95). Loopback only.
#
#   bench/http/objects_page.sh BUILD_DIR [SECONDS] [CONNECTIONS] [ROUNDS]
set -euo pipefail

build=$(cd "${1:?usage: objects_page.sh BUILD_DIR [SECONDS] [CONNECTIONS] [ROUNDS]}" && pwd)
seconds=${2:-5}
connections=${3:-32}
rounds=${4:-3}

here=$(cd "$(dirname "$0")" && pwd)
bench_name=objects_page
source "$here/bench_lib.sh"
require_script_server "$build"
require_tools wrk curl

make_site() {  # name port [trvs] lines
  start_script_site "$1" "$2" "$here/bench_page.trvs" bench.trvs "$3"
}

plain_port=$(free_port)
make_site plain "$plain_port" ""
objects_port=$(free_port)
make_site objects "$objects_port" $'[trvs]\nObjectLibraries=1\n'
plain_url="http://127.0.0.1:$plain_port/bench.trvs?name=Ada"
objects_url="http://127.0.0.1:$objects_port/bench.trvs?name=Ada"
wait_for "$plain_url"
wait_for "$objects_url"
[[ "$(curl -s "$plain_url")" == "$(curl -s "$objects_url")" ]] || { say "the two servers answer differently"; exit 1; }

best_plain=0 best_objects=0
for ((r = 0; r < rounds; r++)); do
  rps=$(measure "$plain_url")
  best_plain=$(awk -v a="$best_plain" -v b="$rps" 'BEGIN { print (b > a) ? b : a }')
  rps=$(measure "$objects_url")
  best_objects=$(awk -v a="$best_objects" -v b="$rps" 'BEGIN { print (b > a) ? b : a }')
done
echo "script page, $connections connections, ${seconds}s a run, best of $rounds rounds taking turns"
printf 'plain             %12.0f requests/s\n' "$best_plain"
printf 'ObjectLibraries=1 %12.0f requests/s\n' "$best_objects"
awk -v o="$best_objects" -v p="$best_plain" 'BEGIN { printf "ratio             %12.3f (objects / plain)\n", o / p }'
