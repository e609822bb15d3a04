#!/usr/bin/env bash
# Serves the demo site from an optimised build tree: run-demo.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: run-demo.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ! -x "$build/bin/tarvel" ]]; then
  echo "run-demo: $build/bin/tarvel is not built yet; the host program and core engine are still missing."
  echo "run-demo: built so far:"; ls "$build/lib/tarvel" 2>/dev/null | sed 's/^/  /'
  exit 0
fi
build=$(cd "$build" && pwd)
site="$root/examples/site"
# The lookup demo reads a SQLite database built afresh from its SQL text,
# through a private unixODBC configuration (data source "shop").
rm -f "$site/data/shop.db"
sqlite3 -bail "$site/data/shop.db" < "$site/data/shop.sql"
export ODBCSYSINI="$site/conf" ODBCINI="$site/conf/odbc.ini"
# Template includes and the data source's database are found relative to the
# current folder: serve from the site.
cd "$site"
exec "$build/bin/tarvel" --console --root "$site"
