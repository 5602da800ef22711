#!/usr/bin/env bash
# Installs the build with DESTDIR into a staging prefix under the build folder and runs every
# installed program from a fresh, empty folder, as a new user would after installing:
#  - fluencalc finds no Mus-KV.dat and says where the shipped copies are; with --data it
#    computes the start-up spectrum;
#  - phantomrun, with the shipped input files copied in and a short run, writes its result;
#  - phantomview draws the result;
#  - Debian's python3 imports the installed module, which finds the installed data by itself and
#    writes the same B_FLUEN.dat as fluencalc;
#  - the desktop entries start both windows (off screen) through the start wrapper, which seeds
#    the user's working folder without overwriting the user's own file;
#  - the documents folder holds the licence in Debian's machine-readable copyright format, with
#    the terms of LICENSE, and the validation report with every plot it shows.
set -euo pipefail
build=$1 bindir=$2 datadir=$3 wrapperdir=$4 mandir=$5 sharedir=$6 docdir=$7 version=$8
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
pythondir=${9:-}  # empty: the module is not built

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

stage=$build/staging
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
prefix=$stage/usr
bin=$prefix/$bindir
data=$prefix/$datadir

for f in "$bin"/{fluenview-en,fluenview-ja,fluencalc,phantomrun,phantomview} \
  "$prefix/$wrapperdir/fluenview-start" "$data"/{Mus-KV.dat,Water.mix,Water.xfs,PbMus.dat,Phantom.dat,Cu.ele} \
  "$prefix/$mandir"/man1/{fluencalc,phantomrun,phantomview}.1.gz \
  "$prefix/$docdir"/{README.md,LICENSE,copyright,docs/formats.md,docs/images,data/README.md} \
  "$prefix/$docdir"/docs/validation.md \
  "$prefix/$sharedir"/applications/fluenview-{en,ja}.desktop \
  ${pythondir:+"$prefix/$pythondir"/xray_toolset.pyi "$prefix/$pythondir"/xray_toolset.cpython-*.so}; do
  [ -e "$f" ] || fail "not installed: ${f#"$stage"}"
done
for edition in en ja; do
  grep -qx "Exec=/usr/$wrapperdir/fluenview-start $edition" \
    "$prefix/$sharedir/applications/fluenview-$edition.desktop" ||
    fail "fluenview-$edition.desktop does not start the wrapper"
done
for program in fluencalc phantomrun phantomview; do
  [ "$("$bin/$program" --version)" = "$program $version" ] || fail "$program --version"
  zcat "$prefix/$mandir/man1/$program.1.gz" | grep -q '^\.TH' || fail "man page of $program"
done
# phantomrun's page goes beyond --help: its input files, the study mode, the cluster recipes.
for section in 'INPUT FILES' 'STUDY MODE' 'SPLIT RUNS AND CLUSTERS'; do
  zcat "$prefix/$mandir/man1/phantomrun.1.gz" | grep -q "^\.SH \"$section\"" ||
    fail "man phantomrun lacks $section"
done

# The copyright file as Debian reads it (python3-debian, strict): every file under the licence
# of LICENSE, whose copyright line and terms it carries word for word.
/usr/bin/python3 - "$prefix/$docdir/copyright" "$source_dir/LICENSE" <<'EOF' ||
import re, sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    c = Copyright(f, strict=True)
licence = open(sys.argv[2], encoding="utf-8").read()
holder, terms = re.match(r"(?s).*?Copyright \(c\) ([^\n]+)\n\n(.+)", licence).groups()
assert c.header.known_format(), "not the machine-readable format"
every = c.find_files_paragraph("any/file.cpp")
assert every is not None and every.files == ("*",), "no paragraph for every file"
assert every.copyright == holder, every.copyright
name = every.license.synopsis
stated = [p.license for p in c.all_license_paragraphs() if p.license.synopsis == name]
assert name == "Expat" and len(stated) == 1, f"licence {name!r} not stated once"
assert stated[0].text.strip() == terms.strip(), "terms differ from LICENSE"
EOF
  fail "the installed copyright file"
# The validation report with every plot it shows.
report=$prefix/$docdir/docs/validation.md
plots=$(grep -o '](validation/[^)]*\.png)' "$report" | sed 's/^](//; s/)$//')
[ -n "$plots" ] || fail "the validation report shows no plot"
for plot in $plots; do
  [ -s "$prefix/$docdir/docs/$plot" ] || fail "not installed: docs/$plot of the validation report"
done

empty=$(mktemp -d "$build/first-run.XXXXXX")
trap 'rm -rf "$empty" "$stage"' EXIT
cd "$empty"

# fluencalc: nothing here yet; the message says where the shipped copies are.
if "$bin/fluencalc" >out.txt 2>err.txt; then fail "fluencalc ran without Mus-KV.dat"; fi
grep -q "the shipped copy is in $data" err.txt || fail "fluencalc: $(cat err.txt)"
"$bin/fluencalc" --data "$data" --kv 80 --filter Cu.ele:0.1 >out.txt ||
  fail "fluencalc --data"
grep -q '^Beam: 80 kV constant potential' out.txt || fail "fluencalc printed: $(cat out.txt)"
[ "$(wc -l <B_FLUEN.dat)" -eq 310 ] || fail "B_FLUEN.dat"

# phantomrun: first it names the missing file and the shipped copies, then a short run.
if printf '\n\n' | "$bin/phantomrun" >out.txt 2>err.txt; then fail "phantomrun without input"; fi
grep -q "looked for Water.mix in .*; the shipped copy is in $data" err.txt ||
  fail "phantomrun: $(cat err.txt)"
cp "$data"/{Water.mix,Water.xfs,PbMus.dat,Phantom.dat} .
sed -i '5s/.*/2.0E4/' Phantom.dat
printf '\n\n' | "$bin/phantomrun" >out.txt || fail "phantomrun: $(cat out.txt)"
grep -q '^Stop - Program terminated\.' out.txt || fail "phantomrun console"
[ "$(wc -l <Result.dat)" -eq 2214 ] || fail "Result.dat"

# A study from the installed examples, its materials from the shipped data folder.
examples=$(dirname "$data")/doc/xray-toolset/examples
[ -d "$examples" ] || examples=$(find "$prefix" -type d -name examples | head -n 1)
"$bin/phantomrun" --study "$examples/tg195-case2-mono.toml" --set run.histories=2000 \
  --result Tg.dat >out.txt 2>err.txt || fail "phantomrun --study: $(cat err.txt)"
grep -q '^VOI9 ' out.txt || fail "phantomrun --study printed: $(cat out.txt)"
[ -s Tg.h5 ] || fail "phantomrun --study wrote no companion file"

# phantomview draws it.
QT_QPA_PLATFORM=offscreen "$bin/phantomview" Result.dat >out.txt || fail "phantomview"
[ -s Result-film.png ] || fail "phantomview drew no film map"

# The Python module, as Debian's python3 finds it in dist-packages (here the staged one): the
# shipped data are found beside the installation, and the exchange file is fluencalc's.
[ -z "$pythondir" ] || PYTHONPATH=$prefix/$pythondir /usr/bin/python3 -c '
import xray_toolset as xt
assert xt.__version__ == "'"$version"'", xt.__version__
assert xt.shipped_data() == "'"$data"'", xt.shipped_data()
s = xt.Spectrum(kv=80).filter("Cu.ele", 0.1)
s.write_exchange("python.dat")
print(s.hvl("Al"))
' >out.txt 2>err.txt || fail "python3 -c import xray_toolset: $(cat err.txt)"
[ -z "$pythondir" ] || cmp -s python.dat B_FLUEN.dat || fail "the module wrote another B_FLUEN.dat than fluencalc"

# The windows from the menu: the wrapper seeds the working folder of a fresh user, keeps the
# user's own file and becomes the installed window, running in that folder (a window that ends
# at start, or never starts, fails the check).
export HOME=$empty/home
work=$HOME/Documents/xray-toolset
mkdir -p "$work"
echo "my own" >"$work/Phantom.dat"
for edition in en ja; do
  QT_QPA_PLATFORM=offscreen "$prefix/$wrapperdir/fluenview-start" "$edition" >/dev/null 2>&1 &
  pid=$!
  sleep 1
  running=$(readlink "/proc/$pid/exe" || true)
  folder=$(readlink "/proc/$pid/cwd" || true)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ "$running" = "$bin/fluenview-$edition" ] || fail "fluenview-$edition is not running ($running)"
  [ "$folder" = "$work" ] || fail "fluenview-$edition runs in '$folder', not in $work"
done
[ -f "$work/Mus-KV.dat" ] && [ -f "$work/Water.mix" ] || fail "working folder not seeded"
[ "$(cat "$work/Phantom.dat")" = "my own" ] || fail "the user's Phantom.dat was overwritten"
echo "staged install: every program and the Python module ran from an empty folder"
