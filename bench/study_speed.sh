#!/usr/bin/env bash
# The speed figures of phantomrun's three ways of running, from rounds of bench_studies (shipped
# water and lead data, 80 kV spectrum, 10 cm water): every round runs each benchmark once, the
# rounds interleave them, and each figure is the fastest of its rounds (the one least disturbed
# by other work on the machine). Printed with their goals:
#   seeded 1 thread / reference run            (goal: at least 0.85)
#   reference run, histories per second        (goal: at least 3.6 M/s without the bookkeeping)
#   seeded 2 threads / seeded 1 thread         (goal: at least 1.85 on 2 idle cores)
#   reference with / without the bookkeeping   (at least 0.95: the bookkeeping costs at most 5 %)
#   a study on the general transport / seeded 1 thread, and ten regions / none (at least 0.91)
# Usage: bench/study_speed.sh [build dir] [rounds]. On a machine shared with other work the
# figures move from run to run: compare them within one run, with more rounds.
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for ((i = 1; i <= rounds; i++)); do
  "$build/bin/bench_studies" --benchmark_format=json >"$dir/round$i.json"
done
python3 - "$dir"/round*.json <<'PY'
import json, sys
best = {}
for path in sys.argv[1:]:
    for r in json.load(open(path))["benchmarks"]:
        name = r["run_name"].split("/real_time")[0]
        best[name] = max(best.get(name, 0.0), r["items_per_second"])
plain, recorded = best["BM_ReferencePlain"], best["BM_ReferenceRecorded"]
one, two = best["BM_Seeded/threads:1"], best["BM_Seeded/threads:2"]
print(f"fastest of {len(sys.argv) - 1} rounds, in M histories/s:")
for name, value in best.items():
    print(f"  {name:28s} {value / 1e6:8.3f}")
print(f"seeded 1 thread / reference run       {one / recorded:6.2f}  (goal >= 0.85)")
print(f"reference run without bookkeeping     {plain / 1e6:6.2f}  M/s (goal >= 3.6)")
print(f"seeded 2 threads / 1 thread           {two / one:6.2f}  (goal >= 1.85)")
print(f"reference with / without bookkeeping  {recorded / plain:6.2f}  (goal >= 0.95)")
general, regions = best["BM_StudyGeneral/regions:0"], best["BM_StudyGeneral/regions:10"]
print(f"general study / seeded 1 thread       {general / one:6.2f}")
print(f"ten regions / none                    {regions / general:6.2f}  (goal >= 0.91)")
PY
