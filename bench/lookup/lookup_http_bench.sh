#!/usr/bin/env bash
# Lookups per second through HTTP: Tarvel answering with trvODBC, and with
# trvOracle through a data source, from a SQLite copy of the demo shop,
# beside Tarvel sending the very bytes of one answer as a static file (the
# server's own cost). Each runs as its own server with the extension on the
# location "/", so the whole path is the key. wrk, 16 connections,
# loopback only; the servers are stopped at the end.
#   lookup_http_bench [BUILD_DIR]      (LOOKUP_BENCH_SECONDS: seconds per run, 10)
set -euo pipefail
build=${1:-@LOOKUP_BENCH_BUILD_DIR@}
shop_sql=@LOOKUP_BENCH_SHOP_SQL@
seconds=${LOOKUP_BENCH_SECONDS:-10}
connections=16

bench_name=lookup_http_bench
source "@PROJECT_SOURCE_DIR@/bench/http/bench_lib.sh"
require_tools wrk curl sqlite3
[[ -x $build/bin/tarvel ]] || { say "skipped, $build/bin/tarvel is not built"; exit 0; }

# Measuring wrong answers fast proves nothing: check each URL's body first.
expect_body() {
  local body
  body=$(curl -s "$1")
  [[ $body == "$2" ]] || { say "$1 answered [$body], expected [$2]"; exit 1; }
}

shop=$work/shop.db
sqlite3 -bail "$shop" <"$shop_sql"
mkdir -p "$work/odbc"
printf '[SQLite3]\nDriver=libsqlite3odbc.so\n' >"$work/odbc/odbcinst.ini"
printf '[shop]\nDriver=SQLite3\nDatabase=%s\nNoCreat=1\n' "$shop" >"$work/odbc/odbc.ini"

# Starts a server in $work/NAME with the given sections; sets $port.
# (Not run in $(...): the server must stay this shell's child.)
start_server() {
  local name=$1 sections=$2 site
  port=$(free_port)
  site=$work/$name
  mkdir -p "$site/conf" "$site/htdocs" "$site/logs"
  printf 'Apple basket' >"$site/htdocs/abc"
  printf '[Server]\nListen=127.0.0.1\nPort=%s\nDocumentRoot=htdocs\nLogLevel=3\n%s' \
    "$port" "$sections" >"$site/conf/httpd.conf"
  (cd "$site" && ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini" \
    exec "$build/bin/tarvel" --console --root "$site" >"$site/server.log" 2>&1) &
  pids+=($!)
}

query="T=ITEMS&D=TEXT&I=CODE"
start_server odbc "[Locations]
/=trvODBC
[ODBC]
Driver=SQLite3
Database=$shop
NoCreat=1
"
odbc_url="http://127.0.0.1:$port/abc?$query"
start_server ora "[Locations]
/=trvOracle
[Oracle]
Database=shop
"
ora_url="http://127.0.0.1:$port/abc?$query"
start_server static ""
static_url="http://127.0.0.1:$port/abc"
for url in "$odbc_url" "$ora_url" "$static_url"; do
  wait_for "$url"
  expect_body "$url" "Apple basket"
done

say "one SQLite row by key, $connections connections, ${seconds} s each"
odbc_rps=$(measure "$odbc_url")
ora_rps=$(measure "$ora_url")
static_rps=$(measure "$static_url")
awk -v o="$odbc_rps" -v r="$ora_rps" -v s="$static_rps" 'BEGIN {
  printf "  Tarvel + trvODBC (lookup)    : %10.0f lookups/s\n", o
  printf "  Tarvel + trvOracle (lookup)  : %10.0f lookups/s\n", r
  printf "  Tarvel (same bytes, static)  : %10.0f requests/s\n", s
  printf "  ratio trvODBC / static       : %10.2f\n", o / s
  printf "  ratio trvOracle / static     : %10.2f\n", r / s
}'
