#!/usr/bin/env bash
# Peak resident memory of phantomrun for a short and a long run on the shipped data: the run
# holds fixed tables and tallies and allocates nothing per photon, so the peak must not grow with
# the number of histories. The long run (10^8 histories) takes a minute or more.
# Usage: tools/measure-run-memory.sh [BUILD_DIR] [SHORT_HISTORIES] [LONG_HISTORIES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
short=${2:-1.0E6}
long=${3:-1.0E8}
bin="$(cd "$build" && pwd)/bin"
for program in fluencalc phantomrun; do
  [ -x "$bin/$program" ] || { echo "error: $bin/$program missing; run make build first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "error: /usr/bin/time missing (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp data/Water.mix data/Water.xfs data/PbMus.dat data/Mus-KV.dat "$work"/
cd "$work"
# B_FLUEN.dat at the calculator's start-up conditions (100 kV, constant potential).
"$bin/fluencalc" >/dev/null
for histories in "$short" "$long"; do
  printf '1.0\r\n10.0\r\n30.0\r\n100.0\r\n%s\r\nresult.txt\r\n' "$histories" >Phantom.dat
  /usr/bin/time -f '%M %e' -o time.txt "$bin/phantomrun" </dev/null >/dev/null
  read -r kb seconds <time.txt
  echo "phantomrun, $histories histories: peak resident memory $kb kB, $seconds s"
done
