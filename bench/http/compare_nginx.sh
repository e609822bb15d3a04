#!/usr/bin/env bash
# Loads Tarvel and nginx with wrk, each serving the same 2 KB static file
# from one temporary configuration, at several connection counts, and
# prints requests/s of both and their ratio; then holds IDLE idle
# keep-alive connections on each and prints the memory (RSS) that costs.
# Both servers run on loopback only and stop when the script ends.
#
#   bench/http/compare_nginx.sh BUILD_DIR [SECONDS] [CONNECTIONS...]
#
# BUILD_DIR is an optimised build (make build-release gives build/release).
# CONNECTIONS default to 32 256 1000 5000. The two servers take turns,
# ROUNDS times at each count (default 3, the first server alternating), and
# the medians are printed, so a change in the machine's load hits both
# alike; the load average is printed beside the figures. IDLE (default
# 10000) is the number of idle connections for the memory figure.
# Per-address limits and access logs are off on both sides.
# wrk and nginx are installed with apt-get when missing.
set -euo pipefail

build=$(cd "${1:?usage: compare_nginx.sh BUILD_DIR [SECONDS] [CONNECTIONS...]}" && pwd)
seconds=${2:-5}
shift $(( $# >= 2 ? 2 : $# ))
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(32 256 1000 5000)
rounds=${ROUNDS:-3}
idle=${IDLE:-10000}
threads=2
tarvel="$build/bin/tarvel"
[[ -x "$tarvel" ]] || { echo "compare_nginx: $tarvel is not built" >&2; exit 1; }

here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-bench-deps.sh"
bench_name=compare_nginx
connections=0
source "$here/bench_lib.sh"
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

# Every connection is a descriptor on both ends: wrk's, and the servers'.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || ulimit -n 20000

make_static_site
tarvel_port=$(free_port)
nginx_port=$(free_port)
{ static_server_section "$tarvel_port"; cat <<CONF; } > "$work/conf/httpd.conf"
MaxConnections=12000
MaxConnectionsPerIP=0
KeepAliveTimeout=120
HeaderTimeout=120
CONF
# The same file, no access log, one worker per core: nginx as a site would
# run it, with room for the connections asked of it.
cat > "$work/conf/nginx.conf" <<CONF
$(nginx_user_line)
worker_processes auto;
worker_rlimit_nofile 30000;
daemon off;
pid $work/logs/nginx.pid;
error_log $work/logs/nginx-error.log;
events { worker_connections 12000; }
http {
  access_log off;
  keepalive_timeout 120s;
  keepalive_requests 1000000;
$(nginx_temp_paths "$work/logs")
  server {
    listen 127.0.0.1:$nginx_port backlog=4096;
    root $work/htdocs;
  }
}
CONF

"$tarvel" --console --root "$work" 2>>"$work/logs/tarvel.out" &
tarvel_pid=$!
pids+=($tarvel_pid)
"$nginx_bin" -c "$work/conf/nginx.conf" -e "$work/logs/nginx-error.log" &
nginx_pid=$!
pids+=($nginx_pid)
wait_for "http://127.0.0.1:$tarvel_port/file.html"
wait_for "http://127.0.0.1:$nginx_port/file.html"

# "requests/s socket-errors" of one wrk run after a one-second warm-up;
# fails on any answer that was not 2xx.
run() {
  local out
  wrk -t$threads -c"$2" -d1s "$1" >/dev/null
  out=$(wrk -t$threads -c"$2" -d"${seconds}s" "$1")
  if grep -q "Non-2xx" <<<"$out"; then say "errors while measuring $1:"; echo "$out"; exit 1; fi
  awk '/^Requests\/sec:/ { rps = $2 }
       /Socket errors:/ { gsub(",", ""); errors = $4 + $6 + $8 + $10 }
       END { print rps, errors + 0 }' <<<"$out"
}


echo "2 KB static file, wrk $threads threads, ${seconds}s per run, $rounds rounds per count taking turns, $(nproc) cores"
echo "load before: $(uptime | sed 's/.*load average: //')"
printf '%12s %14s %14s %7s %14s %14s\n' connections "tarvel req/s" "nginx req/s" ratio "tarvel errors" "nginx errors"
for c in "${counts[@]}"; do
  t_rps=() n_rps=() t_err=0 n_err=0
  for ((r = 1; r <= rounds; r++)); do
    order=(tarvel nginx)
    ((r % 2 == 0)) && order=(nginx tarvel)
    for side in "${order[@]}"; do
      port_var=${side}_port
      read -r rps errors < <(run "http://127.0.0.1:${!port_var}/file.html" "$c")
      if [[ $side == tarvel ]]; then t_rps+=("$rps"); t_err=$((t_err + errors)); else n_rps+=("$rps"); n_err=$((n_err + errors)); fi
    done
  done
  t=$(printf '%s\n' "${t_rps[@]}" | median)
  n=$(printf '%s\n' "${n_rps[@]}" | median)
  awk -v c="$c" -v t="$t" -v n="$n" -v te="$t_err" -v ne="$n_err" \
    'BEGIN { printf "%12d %14.0f %14.0f %7.2f %14d %14d\n", c, t, n, t / n, te, ne }'
  echo "             tarvel runs: ${t_rps[*]}; nginx runs: ${n_rps[*]}"
done
echo "load after: $(uptime | sed 's/.*load average: //')"

# Resident memory in kilobytes of a process and its children.
rss_kb() { ps -o rss= -p "$1" --ppid "$1" | awk '{ s += $1 } END { print s }'; }

# Holds $idle idle keep-alive connections on PORT and prints the RSS of PID
# (with its children) before and while they are held.
idle_memory() {
  local name=$1 port=$2 pid=$3 before during ready closed
  before=$(rss_kb "$pid")
  coproc IDLE_CLIENTS { python3 "$here/idle_clients.py" "$port" "$idle" /file.html; }
  read -r _ ready <&"${IDLE_CLIENTS[0]}"
  sleep 1
  during=$(rss_kb "$pid")
  exec {IDLE_CLIENTS[1]}>&-
  read -r _ closed <&"${IDLE_CLIENTS[0]}"
  wait "$IDLE_CLIENTS_PID" 2>/dev/null || true
  awk -v n="$name" -v i="$ready" -v b="$before" -v d="$during" -v c="$closed" \
    'BEGIN { printf "%-7s %6d idle connections answered and held: RSS %.1f MB before, %.1f MB with them (%d closed by the server meanwhile)\n", n, i, b / 1024, d / 1024, c }'
}
idle_memory tarvel "$tarvel_port" "$tarvel_pid"
idle_memory nginx "$nginx_port" "$nginx_pid"
