#!/usr/bin/env bash
# The main job: seed the working folder work/ from data/ (files already there are kept),
# then compute the spectrum at the calculator's start-up values with fluencalc.
set -euo pipefail
build_dir=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/seed-work.sh"
cd "$root/work"
"$root/$build_dir/bin/fluencalc"
echo "Wrote $root/work/B_FLUEN.dat"
