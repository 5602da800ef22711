#!/usr/bin/env bash
# The naming checks of .clang-tidy over every source file of the project that the build compiles
# (the compile commands of build directory $1), with the headers they include from the project.
# Each file is checked against the .clang-tidy of its own folder. Exits non-zero on any finding.
set -euo pipefail
build_dir=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v run-clang-tidy >/dev/null; then
  echo "error: run-clang-tidy is missing; install the Debian package clang-tidy" >&2
  exit 1
fi
folders='(bench|calculator|cli|common|data|engine|fluencalc|phantomview|qt|simulator|testing|tools)'
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# Project sources only: not the files the build generates (Qt's moc and resources).
run-clang-tidy -quiet -p "$root/$build_dir" -j "$(nproc)" -header-filter="^$root/$folders/" \
  "^$root/$folders/.*\.cpp$" >"$log" 2>&1 || status=$?
grep -v -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' \
  -e '^Use -header-filter' -e '^Running clang-tidy' -e '^clang-tidy-[0-9]* ' -e '^$' "$log" || true
if [ "$status" -eq 0 ]; then
  echo "clang-tidy: the names follow the house style"
fi
exit "$status"
