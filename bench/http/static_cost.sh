#!/usr/bin/env bash
# What one static request costs Tarvel, independent of the machine's load:
#   - instructions (callgrind): the server runs under valgrind and answers
#     FEW, then MANY keep-alive requests for a 2 KB file on one connection;
#     the difference of the two totals divided by MANY - FEW leaves out
#     start-up and shut-down;
#   - system calls (strace -c -f): counted while wrk loads the server for a
#     few seconds with CONNECTIONS connections, divided by the requests wrk
#     completed.
#
#   bench/http/static_cost.sh BUILD_DIR [CONNECTIONS]
#
# Two things in the instruction count come from valgrind itself: a valgrind
# that does not know openat2 makes the document root fall back to resolving
# the real path (about 2,000 instructions more), and the HTTP library's
# clearing of the connection's memory after each request (rep stosb) counts
# one instruction per byte. The system call figures have neither.
#
# FEW and MANY default to 200 and 2200. Top functions are printed with
# TOP=N (callgrind_annotate, inclusive). Loopback only.
set -euo pipefail

build=$(cd "${1:?usage: static_cost.sh BUILD_DIR [CONNECTIONS]}" && pwd)
connections=${2:-32}
few=${FEW:-200}
many=${MANY:-2200}
seconds=3
tarvel="$build/bin/tarvel"
[[ -x "$tarvel" ]] || { echo "static_cost: $tarvel is not built" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
bench_name=static_cost
source "$here/bench_lib.sh"
require_tools valgrind strace wrk

make_static_site
port=$(free_port)
{ static_server_section "$port"; echo MaxConnectionsPerIP=0; } > "$work/conf/httpd.conf"
url="http://127.0.0.1:$port/file.html"

# Total instructions of a server run that answered COUNT requests.
instructions() {
  local out="$work/callgrind.$1" pid
  valgrind --tool=callgrind --callgrind-out-file="$out" "$tarvel" --console --root "$work" 2>/dev/null &
  pid=$!
  pids+=($pid)
  for _ in $(seq 300); do curl -s -o /dev/null "$url" && break; sleep 0.2; done
  python3 "$here/keepalive_requests.py" "$port" "$1" /file.html
  kill -TERM "$pid"
  wait "$pid" || true
  awk '/^summary:|^totals:/ { print $2; exit }' "$out"
}

a=$(instructions "$few")
b=$(instructions "$many")
echo "instructions per request: $(( (b - a) / (many - few) ))"
if [[ -n "${TOP:-}" ]]; then
  callgrind_annotate --inclusive=yes "$work/callgrind.$many" 2>/dev/null | head -$((TOP + 25))
fi

"$tarvel" --console --root "$work" 2>>"$work/logs/tarvel.out" &
pid=$!
pids+=($pid)
wait_for "$url"
wrk -t2 -c"$connections" -d1s "$url" >/dev/null
strace -c -f -q -o "$work/strace.txt" -p "$pid" &
tracer=$!
sleep 1
requests=$(wrk -t2 -c"$connections" -d"${seconds}s" "$url" | awk '/requests in/ { print $1 }')
kill -INT "$tracer"
wait "$tracer" || true
echo "system calls per request ($connections connections, $requests requests under strace):"
awk -v n="$requests" '$NF != "total" && $4 ~ /^[0-9]+$/ && NF >= 5 { printf "  %-16s %6.3f\n", $NF, $4 / n; s += $4 }
                      END { printf "  %-16s %6.3f\n", "all", s / n }' "$work/strace.txt"
