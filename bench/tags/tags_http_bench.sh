#!/usr/bin/env bash
# Template pages per second through HTTP: Tarvel with TRVTags answering a
# 10 KB template with 50 tags, beside nginx sending the very bytes that
# page produced as a static file. wrk, 32 connections, loopback only; both
# servers are stopped at the end.
#   tags_http_bench [BUILD_DIR]      (TAGS_BENCH_SECONDS: seconds per run, 10)
set -euo pipefail
build=${1:-@TAGS_BENCH_BUILD_DIR@}
page=@TAGS_BENCH_SOURCE_DIR@/bench_page.tpl
seconds=${TAGS_BENCH_SECONDS:-10}
connections=32

bench_name=tags_http_bench
source "@PROJECT_SOURCE_DIR@/bench/http/bench_lib.sh"
require_tools wrk nginx curl
[[ -x $build/bin/tarvel ]] || { say "skipped, $build/bin/tarvel is not built"; exit 0; }

tarvel_port=$(free_port)
mkdir -p "$work/tarvel/conf" "$work/tarvel/htdocs" "$work/tarvel/logs"
cp "$page" "$work/tarvel/htdocs/page.tpl"
cat >"$work/tarvel/conf/httpd.conf" <<CONF
[Server]
Listen=127.0.0.1
Port=$tarvel_port
DocumentRoot=htdocs
LogLevel=3
[Extensions]
.tpl=TRVTags
CONF
(cd "$work/tarvel" && exec "$build/bin/tarvel" --console --root "$work/tarvel" >/dev/null 2>&1) &
pids+=($!)
tarvel_url="http://127.0.0.1:$tarvel_port/page.tpl"
wait_for "$tarvel_url"

nginx_port=$(free_port)
mkdir -p "$work/nginx/htdocs" "$work/nginx/temp"
curl -sf -o "$work/nginx/htdocs/page.html" "$tarvel_url"
# The same bytes as a static file of Tarvel's too, to tell the template
# work from the server's own cost.
cp "$work/nginx/htdocs/page.html" "$work/tarvel/htdocs/page.html"
cat >"$work/nginx/nginx.conf" <<CONF
$(nginx_user_line)
daemon off;
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  default_type text/html;
$(nginx_temp_paths "$work/nginx/temp")
  server { listen 127.0.0.1:$nginx_port; root $work/nginx/htdocs; }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
pids+=($!)
nginx_url="http://127.0.0.1:$nginx_port/page.html"
wait_for "$nginx_url"

bytes=$(wc -c <"$work/nginx/htdocs/page.html")
say "$(wc -c <"$page")-byte template with 50 tags -> $bytes-byte page, $connections connections, ${seconds} s each"
tarvel_rps=$(measure "$tarvel_url")
static_rps=$(measure "http://127.0.0.1:$tarvel_port/page.html")
nginx_rps=$(measure "$nginx_url")
awk -v t="$tarvel_rps" -v s="$static_rps" -v n="$nginx_rps" 'BEGIN {
  printf "  Tarvel + TRVTags (template)  : %10.0f pages/s\n", t
  printf "  Tarvel (same bytes, static)  : %10.0f pages/s\n", s
  printf "  nginx (same bytes, static)   : %10.0f pages/s\n", n
  printf "  ratio template / nginx       : %10.2f\n", t / n
  printf "  ratio template / Tarvel file : %10.2f\n", t / s
}'
