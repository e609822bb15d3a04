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
tarvel="$build/bin/tarvel"
for f in "$tarvel" "$build/lib/tarvel/TarvelCore.so" "$build/lib/tarvel/trvs.so"; do
  [[ -e "$f" ]] || { echo "objects_page: $f is not built" >&2; exit 1; }
done

here=$(cd "$(dirname "$0")" && pwd)
bench_name=objects_page
source "$here/bench_lib.sh"
require_tools wrk curl

# A site folder for one server: its port, and the [trvs] lines.
make_site() {
  local site="$work/$1" port=$2 trvs=$3
  mkdir -p "$site/conf" "$site/htdocs" "$site/logs"
  cp "$here/bench_page.trvs" "$site/htdocs/bench.trvs"
  printf '[Server]\nListen=127.0.0.1\nPort=%s\nDocumentRoot=htdocs\nErrorLog=logs/error.log\nAccessLog=\n' \
    "$port" >"$site/conf/httpd.conf"
  printf '[Extensions]\n.trvs=trvs\n%s' "$trvs" >>"$site/conf/httpd.conf"
  "$tarvel" --console --root "$site" 2>>"$site/logs/tarvel.out" &
  pids+=($!)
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
