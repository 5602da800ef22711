#!/usr/bin/env bash
# The README's pictures of a study: on the shipped data (spectrum at the calculator's start-up
# values), a seeded run of 10^7 histories drawn by phantomview (uncertainty map, band-averaged
# profiles with +-1 sigma bands, scatter-to-primary ratio at the film, slice maps), and a
# reference run (the generator of the run without arguments) of the same inputs compared with
# it. The runs go to BUILD_DIR/study-pictures; the pictures to docs/images/. Ends with an error
# when the comparison does not find the two runs in agreement.
set -euo pipefail
build_dir=${1:-build}
histories=${HISTORIES:-1e7}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/$build_dir/bin"
run="$root/$build_dir/study-pictures"
images="$root/docs/images"

rm -rf "$run"
mkdir -p "$run" "$images"
for f in "$root"/data/*; do
  case "$(basename "$f")" in
    README.md | CMakeLists.txt) ;;
    *) [ -f "$f" ] && cp "$f" "$run/" ;;
  esac
done
cd "$run"
"$bin/fluencalc" >/dev/null
"$bin/phantomrun" --seed 7 --histories "$histories" --result Study.dat --no-wait
"$bin/phantomrun" --histories "$histories" --result Reference.dat --no-wait
"$bin/phantomview" Study.dat --csv --tiff
status=0
"$bin/phantomview" Reference.dat --compare Study.dat || status=$?

for picture in Study-film Study-film-error Study-film-scatter-fraction Study-profiles \
  Study-slice-primary Study-slice-scatter Reference-vs-Study-profiles-difference \
  Reference-vs-Study-film-significance; do
  cp "$picture.png" "$images/"
done
echo "Pictures in $images; runs, CSV and TIFF files in $run"
if [ "$status" -ne 0 ]; then
  echo "error: the reference and the seeded run do not agree within their uncertainties" >&2
  exit "$status"
fi
