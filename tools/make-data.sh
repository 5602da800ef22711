#!/usr/bin/env bash
# Regenerates the physics data files of data/ from Debian's xraylib. Not part of the
# build: the generated files are committed. Runs with Debian's system Python, which
# sees the python3-xraylib package (another interpreter on PATH may not).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
python=/usr/bin/python3

if ! dpkg-query -W -f='${Status}' python3-xraylib 2>/dev/null | grep -q 'install ok installed'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "error: python3-xraylib is missing and this is not root; install it with apt-get" >&2
    exit 1
  fi
  echo "Installing python3-xraylib"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends python3-xraylib </dev/null
fi

"$python" "$root/tools/datagen/make_data.py" "$root/data"
echo "Regenerated the data files in $root/data with xraylib $("$python" -c 'import xraylib; print(xraylib.__version__)')"
