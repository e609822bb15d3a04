#!/usr/bin/env bash
# What sessions in Redis cost: the session-counter script page served by
# one Tarvel with memory sessions, one with Redis sessions, and two with
# Redis sessions behind nginx, loaded with wrk in one run; every request of
# a run carries the same session cookie, so each one reads and writes the
# session. Prints requests/s and p99 latency of each, and the Redis
# server's throughput as a share of the memory server's (target: at least
# 0.70). Redis, the servers and nginx run on loopback and stop at the end.
#
#   bench/http/sessions_redis.sh BUILD_DIR [SECONDS] [CONNECTIONS]
set -euo pipefail

build=$(cd "${1:?usage: sessions_redis.sh BUILD_DIR [SECONDS] [CONNECTIONS]}" && pwd)
seconds=${2:-10}
connections=${3:-32}

here=$(cd "$(dirname "$0")" && pwd)
bench_name=sessions_redis
source "$here/bench_lib.sh"
require_script_server "$build"
require_tools wrk curl nginx redis-server
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

redis_socket="$work/redis.sock"
redis-server --port 0 --unixsocket "$redis_socket" --save "" --appendonly no --dir "$work" \
  --logfile "$work/redis.log" &
pids+=($!)

make_site() {  # name port [Sessions] lines
  start_script_site "$1" "$2" "$here/session_counter.trvs" count.trvs $'[Sessions]\n'"$3"
}

redis_lines=$'Store=redis\nRedis=unix:'"$redis_socket"
memory_port=$(free_port); make_site memory "$memory_port" "Store=memory"
redis_port=$(free_port); make_site redis "$redis_port" "$redis_lines"
second_port=$(free_port); make_site second "$second_port" "$redis_lines"
nginx_port=$(free_port)
cat >"$work/nginx.conf" <<CONF
$(nginx_user_line)
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
$(nginx_temp_paths "$work")
  upstream tarvel {
    server 127.0.0.1:$redis_port;
    server 127.0.0.1:$second_port;
    keepalive 64;
  }
  server {
    listen 127.0.0.1:$nginx_port;
    location / {
      proxy_pass http://tarvel;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
    }
  }
}
CONF
"$nginx_bin" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
pids+=($!)

# A session of each store's own, opened by a first request.
session_of() {
  curl -s -D - -o /dev/null "$1" | sed -n 's/^[Ss]et-[Cc]ookie: \(TarvelSession=[0-9a-f]*\).*/\1/p'
}
for port in "$memory_port" "$redis_port" "$second_port" "$nginx_port"; do wait_for "http://127.0.0.1:$port/count.trvs"; done
memory_cookie=$(session_of "http://127.0.0.1:$memory_port/count.trvs")
redis_cookie=$(session_of "http://127.0.0.1:$redis_port/count.trvs")
[[ -n "$memory_cookie" && -n "$redis_cookie" ]] || { say "no session cookie was issued"; exit 1; }

# The three setups take turns, ROUNDS times (default 3), since the
# machine's speed drifts; each line shows the median of its rounds.
rounds=${ROUNDS:-3}
run() {  # name url cookie
  local result rps p99
  result=$(measure_with_p99 "$2" -H "Cookie: $3")
  read -r rps p99 <<<"$result"
  echo "$rps" >>"$work/rps_$1"
  echo "$p99" >>"$work/p99_$1"
}
echo "session-counter page, $connections connections, ${seconds}s a run, $rounds rounds, $(nproc) cores shared by everything"
for _ in $(seq "$rounds"); do
  run memory "http://127.0.0.1:$memory_port/count.trvs" "$memory_cookie"
  run redis "http://127.0.0.1:$redis_port/count.trvs" "$redis_cookie"
  run pair "http://127.0.0.1:$nginx_port/count.trvs" "$redis_cookie"
done
for setup in "memory:1 server, memory sessions" "redis:1 server, Redis sessions" "pair:2 servers + nginx, Redis"; do
  printf '%-32s %10.0f requests/s   p99 %8.2f ms   (rounds: %s)\n' "${setup#*:}" \
    "$(median <"$work/rps_${setup%%:*}")" "$(median <"$work/p99_${setup%%:*}")" "$(paste -sd' ' "$work/rps_${setup%%:*}")"
done
awk -v r="$(median <"$work/rps_redis")" -v m="$(median <"$work/rps_memory")" \
  'BEGIN { printf "Redis / memory, one server      %10.2f (target: at least 0.70)\n", r / m }'
