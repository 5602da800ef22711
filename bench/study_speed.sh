#!/usr/bin/env bash
# The speed ratios of studies, measured in one run of bench_studies (medians of repetitions):
#   seeded 2 threads / seeded 1 thread        (goal: at least 1.7 on 2 cores)
#   seeded 2 threads / reference run          (goal: at least 1.3)
#   reference run with bookkeeping / without  (the cost of the companion file's bookkeeping)
# Usage: bench/study_speed.sh [build dir] [repetitions]. On a machine shared with other work the
# figures move from run to run; repeat and compare within one run.
set -euo pipefail
build=${1:-build}
repetitions=${2:-5}
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bin/bench_studies" --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$json"
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
rate = {r["run_name"].split("/real_time")[0]: r["items_per_second"]
        for r in runs if r.get("aggregate_name") == "median"}
plain, recorded = rate["BM_ReferencePlain"], rate["BM_ReferenceRecorded"]
one, two = rate["BM_Seeded/threads:1"], rate["BM_Seeded/threads:2"]
for name, value in rate.items():
    print(f"{name:28s} {value / 1e6:8.3f} M histories/s")
print(f"seeded 2 threads / 1 thread       {two / one:6.2f}  (goal >= 1.7)")
print(f"seeded 2 threads / reference run  {two / recorded:6.2f}  (goal >= 1.3)")
print(f"seeded 1 thread / reference run   {one / recorded:6.2f}")
print(f"reference with / without bookkeeping {recorded / plain:6.3f}  (>= 0.95: at most 5 % slower)")
PY
