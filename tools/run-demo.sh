#!/usr/bin/env bash
# The worked example, in a folder of its own: work/demo/ is created fresh from data/ (the user's
# files in work/ are never touched), then fluencalc computes the spectrum at the calculator's
# start-up values, phantomrun simulates the phantom of Phantom.dat (its two Enter prompts
# answered from a pipe) and phantomview draws the result: PNG pictures, CSV files and a summary
# beside the result file.
set -euo pipefail
build_dir=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/$build_dir/bin"
demo="$root/work/demo"
rm -rf "$demo"
mkdir -p "$demo"
for f in "$root"/data/*; do
  case "$(basename "$f")" in
    README.md | CMakeLists.txt) continue ;;
  esac
  if [ -f "$f" ]; then
    cp "$f" "$demo/"
  fi
done
cd "$demo"
echo "The worked example runs in $demo (created fresh; work/ itself is left as it is)."
"$bin/fluencalc"
printf '\n\n' | "$bin/phantomrun"
# The result file is named on line 6 of Phantom.dat (trailing blanks and a CR dropped).
result=$(sed -n '6{s/\r$//;s/[[:space:]]*$//;p}' Phantom.dat)
if [ -z "$result" ] || [ ! -f "$result" ]; then
  echo "error: phantomrun left no result file '$result' in $demo" >&2
  exit 1
fi
"$bin/phantomview" "$result" --csv
echo "The pictures, CSV files and summary of the example are in $demo"
