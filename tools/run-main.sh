#!/usr/bin/env bash
# The main job: seed the working folder work/ from data/ (files already there are kept), then
# open the calculator window fluenview-en there. Without a display the headless pipeline runs
# instead: fluencalc computes the spectrum at the calculator's start-up values, prints the beam
# and its figures, and the next steps are named.
set -euo pipefail
build_dir=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/seed-work.sh"
cd "$root/work"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/$build_dir/bin/fluenview-en"
fi
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the headless pipeline instead."
"$root/$build_dir/bin/fluencalc"
cat <<NEXT
The spectrum above is in $root/work/B_FLUEN.dat. Next steps:
  - another beam:      cd work && ../$build_dir/bin/fluencalc --kv 80 --al 2   (fluencalc --help)
  - simulate it:       cd work && printf '\n\n' | ../$build_dir/bin/phantomrun  (edit Phantom.dat first)
  - draw the result:   ../$build_dir/bin/phantomview work/Result.dat
  - the whole example: make demo (in work/demo/, your files in work/ are kept)
NEXT
