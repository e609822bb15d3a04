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

here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-bench-deps.sh"
bench_name=compare_nginx
source "$here/bench_lib.sh"
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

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
$(nginx_user_line)
worker_processes auto;
daemon off;
pid $work/logs/nginx.pid;
error_log $work/logs/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
$(nginx_temp_paths "$work/logs")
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
wait_for "http://127.0.0.1:$tarvel_port/file.html"
wait_for "http://127.0.0.1:$nginx_port/file.html"

echo "2 KB static file, $connections connections, $threads wrk threads, ${seconds}s each, $(nproc) cores"
tarvel_rps=$(measure "http://127.0.0.1:$tarvel_port/file.html")
nginx_rps=$(measure "http://127.0.0.1:$nginx_port/file.html")
printf 'tarvel  %12.0f requests/s\n' "$tarvel_rps"
printf 'nginx   %12.0f requests/s\n' "$nginx_rps"
awk -v t="$tarvel_rps" -v n="$nginx_rps" 'BEGIN { printf "ratio   %12.2f (tarvel / nginx; target 0.50)\n", t / n }'
