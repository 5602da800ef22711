#!/usr/bin/env bash
# Seeds the working folder work/ from data/: every shipped data file is copied unless a file of
# that name is already there, so that files the user has edited in work/ are kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/work"
for f in "$root"/data/*; do
  name=$(basename "$f")
  case "$name" in
    README.md | CMakeLists.txt) continue ;;
  esac
  if [ -f "$f" ] && [ ! -e "$root/work/$name" ]; then
    cp "$f" "$root/work/$name"
  fi
done
