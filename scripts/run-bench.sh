#!/usr/bin/env bash
# Runs every benchmark program of an optimised build tree: run-bench.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: run-bench.sh BUILD_DIR}
found=0
for b in "$build"/bench/*; do
  [[ -x "$b" && -f "$b" ]] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[[ $found -eq 1 ]] || echo "run-bench: no benchmark programs built"
