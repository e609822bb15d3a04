#!/usr/bin/env bash
# Loads Tarvel with wrk (keep-alive connections) while the configuration is
# reloaded (SIGHUP) and the logs are reopened (SIGUSR1) over and over, and
# prints what the clients saw: requests, socket errors and non-2xx answers
# (target: none), and how many reloads and reopenings the server logged.
#
#   bench/http/reload_under_load.sh BUILD_DIR [SECONDS] [CONNECTIONS] [SIGNALS_PER_SECOND]
set -euo pipefail

build=$(cd "${1:?usage: reload_under_load.sh BUILD_DIR [SECONDS] [CONNECTIONS] [SIGNALS_PER_SECOND]}" && pwd)
seconds=${2:-10}
connections=${3:-32}
rate=${4:-4}
tarvel="$build/bin/tarvel"
[[ -x "$tarvel" ]] || { echo "reload_under_load: $tarvel is not built" >&2; exit 1; }

here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-bench-deps.sh"
bench_name=reload_under_load
source "$here/bench_lib.sh"
require_tools wrk

make_static_site
port=$(free_port)
cat > "$work/conf/httpd.conf" <<CONF
[Server]
Listen=127.0.0.1
Port=$port
ErrorLog=logs/error.log
AccessLog=logs/access.log
MaxConnectionsPerIP=0
CONF

"$tarvel" --console --root "$work" 2>>"$work/logs/tarvel.out" &
server=$!
pids+=($server)
wait_for "http://127.0.0.1:$port/file.html"

(
  end=$((SECONDS + seconds))
  n=0
  while ((SECONDS < end)); do
    sleep "$(awk "BEGIN { print 1 / $rate }")"
    if ((n % 2 == 0)); then kill -HUP "$server"; else kill -USR1 "$server"; fi
    n=$((n + 1))
  done
) &
signaller=$!
out=$(wrk -t2 -c"$connections" -d"${seconds}s" "http://127.0.0.1:$port/file.html")
wait "$signaller"

requests=$(awk '/requests in/ { print $1 }' <<<"$out")
socket_errors=$(awk -F'[ ,]+' '/Socket errors/ { print $5 + $7 + $9 + $11 }' <<<"$out")
non2xx=$(awk '/Non-2xx/ { print $NF }' <<<"$out")
say "$requests requests, ${socket_errors:-0} socket errors, ${non2xx:-0} non-2xx answers;" \
    "$(grep -c 'Configuration reloaded' "$work/logs/error.log") reloads," \
    "$(grep -c 'Log files reopened' "$work/logs/error.log") log reopenings in ${seconds}s with $connections connections"
