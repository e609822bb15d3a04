#!/usr/bin/env bash
# Loads Tarvel and nginx with wrk, each serving the same 2 KB static file
# from one temporary configuration, and prints requests/s of both and
# their ratio. Both servers run on loopback only and stop when the script
# ends.
#
#   bench/http/compare_nginx.sh BUILD_DIR [SECONDS] [CONNECTIONS]
#
# BUILD_DIR is an optimised build (make build-release gives build/release).
# wrk and nginx are installed with apt-get when missing.
set -euo pipefail

build=$(cd "${1:?usage: compare_nginx.sh BUILD_DIR [SECONDS] [CONNECTIONS]}" && pwd)
seconds=${2:-10}
connections=${3:-32}
threads=2
tarvel="$build/bin/tarvel"
[[ -x "$tarvel" ]] || { echo "compare_nginx: $tarvel is not built" >&2; exit 1; }

install_missing() {
  local missing=()
  command -v wrk >/dev/null || missing+=(wrk)
  command -v nginx >/dev/null || [[ -x /usr/sbin/nginx ]] || missing+=(nginx)
  [[ ${#missing[@]} -eq 0 ]] && return
  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "compare_nginx: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

free_port() {
  local port
  while true; do
    port=$((20000 + RANDOM % 20000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

wait_for_port() {
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "compare_nginx: nothing listens on port $1" >&2
  return 1
}

requests_per_second() {
  wrk -t"$threads" -c"$connections" -d1s "$1" >/dev/null  # warm-up
  wrk -t"$threads" -c"$connections" -d"${seconds}s" "$1" | awk '/^Requests\/sec:/ { print $2 }'
}

install_missing
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/conf" "$work/htdocs" "$work/logs"
head -c 2048 /dev/zero | tr '\0' 'x' > "$work/htdocs/file.html"
tarvel_port=$(free_port)
nginx_port=$(free_port)
cat > "$work/conf/httpd.conf" <<CONF
[Server]
Listen=127.0.0.1
Port=$tarvel_port
DocumentRoot=htdocs
ErrorLog=logs/error.log
AccessLog=
CONF
# The same file, no access log, one worker per core: nginx as a site would
# run it.
cat > "$work/conf/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/logs/nginx.pid;
error_log $work/logs/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/logs/body;
  proxy_temp_path $work/logs/proxy;
  fastcgi_temp_path $work/logs/fastcgi;
  uwsgi_temp_path $work/logs/uwsgi;
  scgi_temp_path $work/logs/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/htdocs;
  }
}
CONF

"$tarvel" --console --root "$work" 2>>"$work/logs/tarvel.out" &
pids+=($!)
"$nginx_bin" -c "$work/conf/nginx.conf" -e "$work/logs/nginx-error.log" &
pids+=($!)
wait_for_port "$tarvel_port"
wait_for_port "$nginx_port"

echo "2 KB static file, $connections connections, $threads wrk threads, ${seconds}s each, $(nproc) cores"
tarvel_rps=$(requests_per_second "http://127.0.0.1:$tarvel_port/file.html")
nginx_rps=$(requests_per_second "http://127.0.0.1:$nginx_port/file.html")
printf 'tarvel  %12.0f requests/s\n' "$tarvel_rps"
printf 'nginx   %12.0f requests/s\n' "$nginx_rps"
awk -v t="$tarvel_rps" -v n="$nginx_rps" 'BEGIN { printf "ratio   %12.2f (tarvel / nginx; target 0.50)\n", t / n }'
