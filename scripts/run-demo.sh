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
# Template includes are read relative to the current folder: serve from the site.
cd "$root/examples/site"
exec "$build/bin/tarvel" --console --root "$root/examples/site"
