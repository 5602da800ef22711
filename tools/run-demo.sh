#!/usr/bin/env bash
# The worked example: in work/ (seeded from data/, files already there are kept) compute the
# spectrum at the calculator's start-up values with fluencalc, simulate the phantom of
# Phantom.dat with phantomrun (its two Enter prompts answered from a pipe), and draw the result
# with phantomview: PNG pictures, CSV files and a summary beside the result file.
set -euo pipefail
build_dir=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/$build_dir/bin"
"$root/tools/seed-work.sh"
cd "$root/work"
"$bin/fluencalc"
echo "Wrote $root/work/B_FLUEN.dat"
printf '\n\n' | "$bin/phantomrun"
# The result file is named on line 6 of Phantom.dat (trailing blanks and a CR dropped).
result=$(sed -n '6{s/\r$//;s/[[:space:]]*$//;p}' Phantom.dat)
if [ -z "$result" ] || [ ! -f "$result" ]; then
  echo "error: phantomrun left no result file '$result' in $root/work" >&2
  exit 1
fi
"$bin/phantomview" "$result" --csv
