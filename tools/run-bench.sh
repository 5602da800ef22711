#!/usr/bin/env bash
# Runs every benchmark program of the build.
set -euo pipefail
build_dir=${1:-build}
found=0
for b in "$build_dir"/bin/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ "$found" -eq 1 ] || echo "no benchmark programs built"
