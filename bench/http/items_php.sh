#!/usr/bin/env bash
# The demo site's items page (examples/site/htdocs/items.trvs: a query on a
# SQLite database through ODBC with a bound LIKE parameter, 100 rows into an
# HTML table) on Tarvel, beside nginx with php-fpm serving the same table
# from the same database file through PDO SQLite. wrk loads the two in
# turns, ROUNDS times; the median requests/s of each and their ratio are
# printed (target: at least 2). Loopback only; everything stops when the
# script ends.
#
#   bench/http/items_php.sh BUILD_DIR [SECONDS] [CONNECTIONS] [ROUNDS]
#
# BUILD_DIR is an optimised build (make build-release gives build/release).
# wrk, nginx, php-fpm and PHP's SQLite driver are installed by
# scripts/install-bench-deps.sh when missing. PHP opens the database on
# each request, as a PHP site does; Tarvel's page modules keep their
# connections. PHP runs with Debian's php-fpm defaults (opcache on) and a
# static pool of PHP_CHILDREN workers (default: twice the cores).
set -euo pipefail

build=$(cd "${1:?usage: items_php.sh BUILD_DIR [SECONDS] [CONNECTIONS] [ROUNDS]}" && pwd)
seconds=${2:-5}
connections=${3:-32}
rounds=${4:-3}
children=${PHP_CHILDREN:-$(($(nproc) * 2))}

here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
"$source_root/scripts/install-bench-deps.sh"
bench_name=items_php
source "$here/bench_lib.sh"
require_script_server "$build"
require_tools wrk curl sqlite3 nginx
require_php_fpm
chmod 755 "$work"

# The database: the demo's ITEMS table with 100 rows.
mkdir -p "$work/site/data" "$work/odbc" "$work/php" "$work/logs"
sqlite3 -bail "$work/site/data/shop.db" <<'SQL'
CREATE TABLE ITEMS (CODE VARCHAR(20) PRIMARY KEY, TEXT VARCHAR(200) NOT NULL, PRICE DOUBLE PRECISION,
                    STOCK INTEGER, ADDED TIMESTAMP, NOTE VARCHAR(200));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
INSERT INTO ITEMS SELECT printf('C%03d', i), printf('Item %d, <boxed> & wrapped', i), i * 1.25, i % 17,
                         '2024-03-04 09:30:00', NULL FROM n;
SQL
chmod 755 "$work/site" "$work/site/data"
chmod 644 "$work/site/data/shop.db"

# Tarvel: the demo page as it ships, its query on [Databases].
cp "$source_root/examples/site/conf/odbcinst.ini" "$work/odbc/odbcinst.ini"
: >"$work/odbc/odbc.ini"
export ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini"
tarvel_port=$(free_port)
start_script_site site "$tarvel_port" "$source_root/examples/site/htdocs/items.trvs" items.trvs \
  $'[trvs]\nObjectLibraries=1\n[Databases]\nshop=Driver=SQLite3;Database=$root/data/shop.db;NoCreat=1'

# PHP: the same statement, bound the same way, and the same HTML.
cat >"$work/php/items.php" <<'PAGE'
<?php
$q = $_GET['q'] ?? '';
$db = new PDO('sqlite:' . getenv('ITEMS_DB'));
$db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
$st = $db->prepare('SELECT CODE, TEXT, PRICE, STOCK FROM ITEMS WHERE TEXT LIKE :pattern ORDER BY CODE');
$st->execute([':pattern' => '%' . $q . '%']);
$rows = $st->fetchAll(PDO::FETCH_NUM);
$n = count($rows);
?><!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <title>Items</title>
  <link rel="stylesheet" href="/style.css">
</head>
<body>
  <h1>Items</h1>
  <form action="/items.php"><input name="q" value="<?= htmlspecialchars($q, ENT_COMPAT) ?>"> <button>Search</button></form>
  <p><?= $n ?> item<?= $n != 1 ? 's' : '' ?> found.</p>
  <table>
    <tr><th>Code</th><th>Item</th><th>Price</th><th>Stock</th></tr>
<?php foreach ($rows as $r) { ?>    <tr><td><?= $r[0] ?></td><td><?= htmlspecialchars($r[1], ENT_NOQUOTES) ?></td><td><?= $r[2] ?></td><td><?= $r[3] ?></td></tr>
<?php } ?>  </table>
  <p><a href="/">Back to the start page</a></p>
</body>
</html>
PAGE

nginx_port=$(free_port)
start_php_site "$work/php" "$work/php" "$nginx_port" items "env[ITEMS_DB] = $work/site/data/shop.db"

tarvel_url="http://127.0.0.1:$tarvel_port/items.trvs?q="
php_url="http://127.0.0.1:$nginx_port/items.php?q="
wait_for "$tarvel_url"
wait_for "$php_url"
tarvel_page=$(curl -s "$tarvel_url")
php_page=$(curl -s "$php_url")
for side in tarvel php; do
  page_var="${side}_page"
  grep -q "<p>100 items found.</p>" <<<"${!page_var}" || { say "$side does not list the 100 items:"; echo "${!page_var}" | head -20; exit 1; }
done
# Both answer the same table (Tarvel ends each script block's output with CR LF).
if ! diff <(tr -d '\r' <<<"$tarvel_page" | grep '<tr>') <(grep '<tr>' <<<"$php_page") >/dev/null; then
  say "the two tables differ:"; diff <(tr -d '\r' <<<"$tarvel_page" | grep '<tr>') <(grep '<tr>' <<<"$php_page") | head; exit 1
fi

tarvel_runs=() php_runs=()
for ((r = 0; r < rounds; r++)); do
  add_measured tarvel_runs measure "$tarvel_url"
  add_measured php_runs measure "$php_url"
done
tarvel_rps=$(printf '%s\n' "${tarvel_runs[@]}" | median)
php_rps=$(printf '%s\n' "${php_runs[@]}" | median)
echo "items page: 100 rows from SQLite, bound LIKE parameter; $connections connections, 2 wrk threads," \
  "${seconds}s per run, $rounds rounds in turns, $(nproc) cores, $children PHP workers; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "page size: tarvel ${#tarvel_page} bytes, php ${#php_page} bytes"
echo "runs: tarvel ${tarvel_runs[*]}; nginx+php-fpm ${php_runs[*]}"
printf 'tarvel          %12.0f requests/s (median)\n' "$tarvel_rps"
printf 'nginx+php-fpm   %12.0f requests/s (median)\n' "$php_rps"
awk -v t="$tarvel_rps" -v p="$php_rps" \
  'BEGIN { printf "ratio           %12.2f (tarvel / nginx+php-fpm; target 2.00)\n", t / p }'
