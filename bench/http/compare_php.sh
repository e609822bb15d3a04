#!/usr/bin/env bash
# Loads Tarvel serving a script page and nginx with php-fpm serving the
# same page in PHP, with wrk, in one run, and prints requests/s of both and
# their ratio. The page greets by a request parameter, counts visits in a
# session variable and builds a 100-row table in a loop. A second Tarvel
# compiles the page on every request ([trvs] CompiledPages=0), to show what
# keeping compiled pages gains. The servers take turns for ROUNDS rounds
# (default 3) and the medians are compared. All run on loopback only and
# stop when the script ends.
#
#   bench/http/compare_php.sh BUILD_DIR [SECONDS] [CONNECTIONS]
#
# BUILD_DIR is an optimised build (make build-release gives build/release)
# with bin/tarvel, TarvelCore and trvs built. wrk, nginx and php-fpm are
# installed by scripts/install-bench-deps.sh when missing.
#
# Every request of a run carries one session cookie, fetched before the
# run, so all connections count in one session: Tarvel holds the session's
# lock for each single read or write, and the PHP page closes its session
# right after counting (session_write_close), as a PHP site under load
# would. BENCH_SESSION=new measures requests that carry no cookie, so each
# starts a session of its own. PHP runs with Debian's php-fpm defaults (opcache on) and a static
# pool of PHP_CHILDREN workers (default: twice the cores).
set -euo pipefail

build=$(cd "${1:?usage: compare_php.sh BUILD_DIR [SECONDS] [CONNECTIONS]}" && pwd)
seconds=${2:-10}
connections=${3:-32}
threads=2
children=${PHP_CHILDREN:-$(($(nproc) * 2))}
tarvel="$build/bin/tarvel"
for f in "$tarvel" "$build/lib/tarvel/TarvelCore.so" "$build/lib/tarvel/trvs.so"; do
  [[ -e "$f" ]] || { echo "compare_php: $f is not built" >&2; exit 1; }
done

# "Cookie: NAME=VALUE" of a new session on the server at URL.
session_cookie() {
  curl -s -D - -o /dev/null "$1" | awk -F'[:;] *' 'tolower($1) == "set-cookie" { print "Cookie: " $2; exit }'
}

# Requests per second of one wrk run, as measure does, with every request
# in one session (BENCH_SESSION=new: every request starts a new one).
measure_in_session() {
  local cookie out
  cookie=$(session_cookie "$1")
  [[ -n "$cookie" ]] || { say "$1 started no session"; exit 1; }
  [[ "${BENCH_SESSION:-shared}" != new ]] || cookie="X-No-Session: 1"
  wrk -t"$threads" -c"$connections" -d1s -H "$cookie" "$1" >/dev/null
  out=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" -H "$cookie" "$1")
  if grep -q "Non-2xx" <<<"$out"; then say "errors while measuring $1:" >&2; echo "$out" >&2; exit 1; fi
  awk '/^Requests\/sec:/ { print $2 }' <<<"$out"
}

here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-bench-deps.sh"
bench_name=compare_php
source "$here/bench_lib.sh"
require_php_fpm
chmod 755 "$work"

rounds=${ROUNDS:-3}
mkdir -p "$work/conf" "$work/htdocs" "$work/logs" "$work/sessions"
tarvel_port=$(free_port)
nginx_port=$(free_port)

cp "$here/bench_page.trvs" "$work/htdocs/bench.trvs"

cat > "$work/htdocs/bench.php" <<'PAGE'
<?php
session_start();
$visits = ($_SESSION['visits'] ?? 0) + 1;
$_SESSION['visits'] = $visits;
session_write_close();
$name = htmlspecialchars($_GET['name'] ?? '', ENT_QUOTES);
?><!DOCTYPE html>
<html><head><title>Bench</title></head><body>
<h1>Hello, <?= $name ?>!</h1>
<p>Visit number <?= $visits ?>.</p>
<table>
<?php for ($i = 1; $i <= 100; $i++) { ?><tr><td><?= $i ?></td><td><?= $i * $i ?></td><td>row <?= $i ?> for <?= $name ?></td></tr>
<?php } ?></table>
</body></html>
PAGE

# ROOT PORT COMPILED_PAGES: a Tarvel server root serving the work folder's
# pages.
tarvel_root() {
  mkdir -p "$1/conf" "$1/logs"
  cat > "$1/conf/httpd.conf" <<CONF
[Server]
Listen=127.0.0.1
Port=$2
DocumentRoot=$work/htdocs
ErrorLog=logs/error.log
AccessLog=
[Extensions]
.trvs=trvs
[trvs]
CompiledPages=$3
CONF
}
tarvel_root "$work" "$tarvel_port" 8
compiling_port=$(free_port)
tarvel_root "$work/compiling" "$compiling_port" 0

"$tarvel" --console --root "$work" 2>>"$work/logs/tarvel.out" &
pids+=($!)
"$tarvel" --console --root "$work/compiling" 2>>"$work/logs/tarvel-compiling.out" &
pids+=($!)
start_php_site "$work/conf" "$work/htdocs" "$nginx_port" bench \
  $'php_admin_value[session.save_path] = '"$work/sessions"$'\nphp_admin_value[session.use_strict_mode] = 1'
tarvel_url="http://127.0.0.1:$tarvel_port/bench.trvs?name=Ada"
php_url="http://127.0.0.1:$nginx_port/bench.php?name=Ada"
compiling_url="http://127.0.0.1:$compiling_port/bench.trvs?name=Ada"
wait_for "$tarvel_url"
wait_for "$compiling_url"
wait_for "$php_url"
tarvel_bytes=$(curl -s "$tarvel_url" | wc -c)
php_bytes=$(curl -s "$php_url" | wc -c)
echo "script page: parameter, session counter, 100-row table; $connections connections," \
  "$threads wrk threads, ${seconds}s each, $rounds rounds, $(nproc) cores, $children PHP workers"
echo "page size: tarvel $tarvel_bytes bytes, php $php_bytes bytes; load: $(cut -d' ' -f1-3 /proc/loadavg)"

tarvel_runs=() compiling_runs=() php_runs=()
for round in $(seq "$rounds"); do
  add_measured tarvel_runs measure_in_session "$tarvel_url"
  add_measured compiling_runs measure_in_session "$compiling_url"
  add_measured php_runs measure_in_session "$php_url"
  printf 'round %d: tarvel %.0f, tarvel compiling %.0f, nginx+php-fpm %.0f requests/s\n' \
    "$round" "${tarvel_runs[-1]}" "${compiling_runs[-1]}" "${php_runs[-1]}"
done
tarvel_rps=$(printf '%s\n' "${tarvel_runs[@]}" | median)
compiling_rps=$(printf '%s\n' "${compiling_runs[@]}" | median)
php_rps=$(printf '%s\n' "${php_runs[@]}" | median)
printf 'tarvel             %12.0f requests/s (median)\n' "$tarvel_rps"
printf 'tarvel compiling   %12.0f requests/s (median; CompiledPages=0)\n' "$compiling_rps"
printf 'nginx+php-fpm      %12.0f requests/s (median)\n' "$php_rps"
awk -v t="$tarvel_rps" -v c="$compiling_rps" -v p="$php_rps" 'BEGIN {
  printf "ratio              %12.2f (tarvel / nginx+php-fpm; target 8.00)\n", t / p
  printf "compiled pages     %12.2f (tarvel / tarvel compiling)\n", t / c }'
