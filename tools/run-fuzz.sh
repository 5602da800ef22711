#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for SECONDS seconds each, JOBS targets at a time,
# starting from the committed seed corpus. New inputs go to BUILD/corpus/<target>, findings to
# BUILD/findings/<target>/. Prints the executions per target and in total; exits non-zero when
# any target reported a finding.
# Usage: run-fuzz.sh BUILD_DIR SECONDS [JOBS] [TARGET...]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
seconds=${2:?seconds per target}
jobs=${3:-1}
shift 3 || shift $#
list="$build/fuzz_targets.txt"
[ -f "$list" ] || { echo "error: $list missing; build with -DXRAY_FUZZ=ON first" >&2; exit 1; }

logs="$build/fuzz-logs"
mkdir -p "$logs"
rm -f "$logs"/*.summary
run_one() {
  local name=$1 binary=$2 seeds=$3 flags=$4
  local corpus="$build/corpus/$name" findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  # Each run in a fresh temporary directory, so that nothing a reader might open by its bare name
  # is found by accident.
  local scratch
  scratch=$(mktemp -d)
  local status=0
  # shellcheck disable=SC2086
  (cd "$scratch" && "$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
     -rss_limit_mb=2048 -artifact_prefix="$findings/" $flags "$corpus" "$seeds") \
    >"$logs/$name.log" 2>&1 || status=$?
  rm -rf "$scratch"
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' || echo 0)
  if [ "$status" -ne 0 ]; then
    echo "$name: FINDING after $runs executions (exit $status); see $logs/$name.log and $findings/"
  else
    echo "$name: $runs executions, no finding"
  fi
  return "$status"
}

selected=("$@")
pids=()
names=()
failed=0
while IFS=$'\t' read -r name binary seeds flags; do
  [ -n "$name" ] || continue
  if [ ${#selected[@]} -gt 0 ] && [[ ! " ${selected[*]} " == *" $name "* ]]; then
    continue
  fi
  run_one "$name" "$binary" "$seeds" "$flags" >"$logs/$name.summary" &
  pids+=($!)
  names+=("$name")
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    cat "$logs/${names[0]}.summary"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done <"$list"
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed=1
  cat "$logs/${names[$i]}.summary"
done

total=0
for f in "$logs"/*.summary; do
  n=$(grep -o '[0-9]* executions' "$f" | grep -o '[0-9]*' || true)
  n=${n:-$(grep -o 'after [0-9]*' "$f" | grep -o '[0-9]*' || echo 0)}
  total=$((total + n))
done
echo "total: $total executions"
exit "$failed"
