#!/usr/bin/env bash
# Load, attack and soak figures for one Tarvel build, on loopback:
#   1. 1,000 keep-alive connections for SECONDS against a static file;
#   2. 200 slowloris sockets and 200 slow bodies while wrk measures a
#      normal client (its p99 latency), and how many of the slow sockets
#      the server closed;
#   3. REQUESTS requests each to a static file, a script page without and
#      with a session cookie, a template page and a lookup, with the
#      server's RSS before and after each.
# Every phase reports its errors (target 0).
#
#   bench/http/attack_soak.sh BUILD_DIR [SECONDS] [REQUESTS]
#
# BUILD_DIR is an optimised build (make build-release gives build/release).
set -euo pipefail

build=$(cd "${1:?usage: attack_soak.sh BUILD_DIR [SECONDS] [REQUESTS]}" && pwd)
seconds=${2:-60}
requests=${3:-1000000}
connections=1000
tarvel="$build/bin/tarvel"
[[ -x "$tarvel" ]] || { echo "attack_soak: $tarvel is not built" >&2; exit 1; }

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bench_name=attack_soak
source "$here/bench_lib.sh"
require_tools wrk sqlite3 python3 curl

make_static_site
mkdir -p "$work/data"
echo '<p><%= 6 * 7 %></p>' > "$work/htdocs/plain.trvs"
echo '<% SetSessionVar('"'n'"', '"'1'"') %><p>kept</p>' > "$work/htdocs/session.trvs"
cp "$root/examples/site/htdocs/"*.tpl "$work/htdocs/" 2>/dev/null || true
echo '<p>template</p>' > "$work/htdocs/page.tpl"
sqlite3 -bail "$work/data/shop.db" < "$root/examples/site/data/shop.sql"
port=$(free_port)
{ static_server_section "$port"; cat <<CONF; } > "$work/conf/httpd.conf"
LogLevel=4
MaxConnections=2048
MaxConnectionsPerIP=2048
[Extensions]
.trvs=trvs
.tpl=TRVTags
[Locations]
/lookup/=trvODBC
[trvs]
Timeout=30
[Lookups]
Tables=ITEMS
Columns=CODE, TEXT
[ODBC]
Driver=SQLite3
Database=\$root/data/shop.db
NoCreat=1
CONF
ulimit -n 8192 2>/dev/null || true
"$tarvel" --console --root "$work" >"$work/logs/console.log" 2>&1 &
server=$!
pids+=("$server")
base="http://127.0.0.1:$port"
wait_for "$base/file.html"

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$server/status"; }
# The machine is shared: each phase's figures stand beside the load average.
load() { cut -d' ' -f1-3 /proc/loadavg; }
# wrk's counts: "<requests> <errors> <non-2xx> <p99>", the errors with their
# kinds (connect/read/write/timeout) when there are any.
wrk_figures() {
  awk '/requests in/ { r = $1 }
       /Socket errors/ { e = $4 + $6 + $8 + $10
                         if (e) e = e "(connect/read/write/timeout=" ($4 + 0) "/" ($6 + 0) "/" ($8 + 0) "/" ($10 + 0) ")" }
       /Non-2xx/ { n = $5 } /^ *99%/ { p = $2 } END { print r + 0, (e ? e : 0), n + 0, p }' <<<"$1"
}

say "1. $connections keep-alive connections for ${seconds}s (static file)"
out=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency "$base/file.html")
read -r r e n p <<<"$(wrk_figures "$out")"
say "   requests $r, socket errors $e, non-2xx $n, p99 $p (load $(load))"

say "2. 200 slowloris + 200 slow bodies while a normal client is measured for ${seconds}s"
python3 "$here/slow_clients.py" headers "$port" 200 "$seconds" 1 >"$work/slow_headers" &
slow_headers=$!
python3 "$here/slow_clients.py" bodies "$port" 200 "$seconds" 1 >"$work/slow_bodies" &
slow_bodies=$!
sleep 3
out=$(wrk -t2 -c8 -d"$((seconds - 5))s" --latency "$base/file.html")
wait "$slow_headers" "$slow_bodies"
read -r r e n p <<<"$(wrk_figures "$out")"
say "   normal client: requests $r, socket errors $e, non-2xx $n, p99 $p (load $(load))"
say "   slow sockets closed by the server: headers $(cat "$work/slow_headers"), bodies $(cat "$work/slow_bodies")"
say "   [warn] lines naming a peer: $(grep -c 'closed: request not complete' "$work/logs/error.log" || true)"

# wrk runs for a time, not a count: the time that REQUESTS take at the rate
# of a two-second probe (the count actually made is printed).
duration_for() {
  local probe
  probe=$(wrk -t2 -c32 -d2s "$@" | awk '/requests in/ { print $1 }')
  echo $(( requests / (probe / 2 + 1) + 1 ))
}
cookie=$(curl -s -D - -o /dev/null "$base/session.trvs" | awk -F'[ ;]' 'tolower($1) == "set-cookie:" { print $2 }')
say "3. $requests requests each, RSS in kB before and after"
for target in file.html plain.trvs session.trvs page.tpl "lookup/abc?T=ITEMS&D=TEXT&I=CODE"; do
  header=()
  [[ $target == session.trvs ]] && header=(-H "Cookie: $cookie")
  duration=$(duration_for "${header[@]}" "$base/$target")
  before=$(rss)
  out=$(wrk -t2 -c32 -d"${duration}s" "${header[@]}" --latency "$base/$target")
  after=$(rss)
  read -r r e n p <<<"$(wrk_figures "$out")"
  growth=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.1f", (b - a) * 100 / a }')
  say "   /$target: requests $r, socket errors $e, non-2xx $n, p99 $p, RSS $before -> $after (${growth} %) (load $(load))"
done
