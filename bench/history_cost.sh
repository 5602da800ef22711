#!/usr/bin/env bash
# Instructions per history by part of the transport, for the three ways phantomrun runs: the
# reference generator's transport alone (plain), with the per-history bookkeeping of the
# companion file (recorded), and a seeded run on one thread. callgrind counts the instructions,
# so the figures do not depend on what else the machine is doing; bench/history_cost.py charges
# them to the parts. Usage: bench/history_cost.sh [build dir] [histories]
set -euo pipefail
build=${1:-build}
histories=${2:-200000}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for mode in plain recorded seeded; do
  # The program prints the number of histories the spectrum's bins really get.
  line=$(valgrind --tool=callgrind --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$dir/$mode.out" "$build/bin/history_cost" "$mode" "$histories" 2>/dev/null)
  count=$(echo "$line" | sed -n 's/^[a-z]*: \([0-9]*\) histories.*/\1/p')
  echo "== $mode ($count histories)"
  python3 "$here/history_cost.py" "$dir/$mode.out" "$count"
done
