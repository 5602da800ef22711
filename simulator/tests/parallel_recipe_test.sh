#!/usr/bin/env bash
# The README's recipe for one machine: a seeded run split into four processes by GNU parallel and
# merged gives the same result file as the run in one process; then the README's Python example
# reads the companion file. Arguments: the phantomrun binary, the fixture folder, README.md.
set -euo pipefail
phantomrun=$1
fixtures=$2
readme=$3

if ! command -v parallel >/dev/null; then
  echo "GNU parallel is not installed (tools/install-deps.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$fixtures"/{B_FLUEN.dat,Water.mix,Water.xfs,PbMus.dat,Phantom.dat} "$work"
cd "$work"
PATH="$(dirname "$phantomrun"):$PATH"
export PATH

# 60000 histories: four chunks, one per process.
parallel --will-cite phantomrun --seed 7 --no-wait --threads 1 --histories 60000 --part {}/4 \
  ::: 1 2 3 4 </dev/null
phantomrun merge result.txt.part*-4.h5
phantomrun --seed 7 --no-wait --histories 60000 --result whole.txt </dev/null
cmp result.txt whole.txt
test -s result.h5

python=/usr/bin/python3
if [ -x "$python" ] && "$python" -c 'import h5py' 2>/dev/null; then
  # The README's example, on this run's companion file.
  sed -n '/^```python$/,/^```$/p' "$readme" | sed '1d;$d' | sed 's/"Result.h5"/"result.h5"/' \
    >example.py
  test -s example.py
  "$python" example.py
else
  echo "no h5py: the README's example is not run"
fi
echo "the parallel recipe gives the one-process result"
