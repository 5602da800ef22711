#!/usr/bin/env bash
# The worked example, in a folder of its own: work/demo/ is created fresh from data/ (the user's
# files in work/ are never touched), then
#  1. fluencalc computes the spectrum at the calculator's start-up values into B_FLUEN.dat;
#  2. phantomrun simulates the phantom of Phantom.dat as a study does: a seeded run on every
#     core, with its progress line, writing the result file and its companion file;
#  3. phantomview prints the summary (the scatter-to-primary ratio at the film with its
#     standard error among it) and draws the pictures beside the result.
# The closing lines name the files and the console run without options, one command away.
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
echo
echo "== 1. The spectrum (fluencalc, the calculator's start-up values) =="
"$bin/fluencalc"
# The result file is named on line 6 of Phantom.dat (trailing blanks and a CR dropped).
result=$(sed -n '6{s/\r$//;s/[[:space:]]*$//;p}' Phantom.dat)
echo
echo "== 2. The simulation (phantomrun --seed 7 --no-wait: a seeded study run) =="
"$bin/phantomrun" --seed 7 --no-wait
if [ -z "$result" ] || [ ! -f "$result" ]; then
  echo "error: phantomrun left no result file '$result' in $demo" >&2
  exit 1
fi
echo
echo "== 3. The summary and the pictures (phantomview $result) =="
"$bin/phantomview" "$result"
rel=${demo#"$root"/}
cat <<NEXT

The example's files are in $rel: $result (the result file), ${result%.*}.h5 (its
companion file: standard errors, primary and scattered photons) and the pictures and summary
${result%.*}-*.png, ${result%.*}-summary.txt. Next:
  - the console run without options (banner, Enter, one line per energy bin):
      cd $rel && $bin/phantomrun
  - a longer study:     cd $rel && $bin/phantomrun --seed 8 --histories 1e7 --no-wait
  - options:            $bin/phantomrun --help, $bin/phantomview --help
NEXT
