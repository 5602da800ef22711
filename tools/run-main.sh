#!/usr/bin/env bash
# The main job: seed the working folder work/ from data/ (files already there are kept),
# then compute the spectrum at the calculator's start-up values with fluencalc.
set -euo pipefail
build_dir=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/work"
for f in "$root"/data/*; do
  case "$(basename "$f")" in
    README.md|CMakeLists.txt) continue ;;
  esac
  [ -f "$f" ] && cp -n "$f" "$root/work/"
done
cd "$root/work"
"$root/$build_dir/bin/fluencalc"
echo "Wrote $root/work/B_FLUEN.dat"
