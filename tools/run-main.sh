#!/usr/bin/env bash
# The main job: seed the working folder work/ from data/ (files already there are kept), then
# open the calculator window fluenview-en there. Without a display the worked example runs
# instead (tools/run-demo.sh, in work/demo/): the spectrum, a seeded study run with its progress
# line, the summary with the scatter-to-primary ratio and its standard error, the pictures.
set -euo pipefail
build_dir=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/seed-work.sh"
cd "$root/work"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/$build_dir/bin/fluenview-en"
fi
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the calculator window cannot open;"
echo "running the worked example on the command line instead."
echo
"$root/tools/run-demo.sh" "$build_dir"
cat <<NEXT
  - your own working folder, with the data files: cd work && ../$build_dir/bin/fluencalc --kv 80 --al 2
  - the calculator window: make run on a machine with a display
NEXT
