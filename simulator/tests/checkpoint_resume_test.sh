#!/usr/bin/env bash
# Long seeded runs on the real program: killed (SIGKILL) at random moments and resumed from their
# checkpoints, stopped by SIGINT and SIGTERM, and stopped at a target precision, they give the
# bytes of a run never interrupted, whatever the threads. Arguments: the phantomrun binary, the
# fixture folder. KILL_SEED repeats a failing sequence of kill times.
set -euo pipefail
phantomrun=$(realpath "$1")
fixtures=$(realpath "$2")
seed=${KILL_SEED:-$((RANDOM * 32768 + RANDOM))}
RANDOM=$seed
echo "kill times from KILL_SEED=$seed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$fixtures"/{B_FLUEN.dat,Water.mix,Water.xfs,PbMus.dat,Phantom.dat} "$work"
cd "$work"

# 400000 histories: 25 chunks, each a checkpoint with --checkpoint 0.
run=(--seed 11 --no-wait --histories 400000)
"$phantomrun" "${run[@]}" --threads 2 --result whole.dat </dev/null >whole.out 2>/dev/null
closing() { sed -n 's/.*histories in [0-9.]* s); //p' "$1"; }

# A random pause of 0.05 to 1 s.
pause() { sleep "$(printf '0.%02d' $((5 + RANDOM % 95)))"; }
threads() { echo $((1 + RANDOM % 2)); }

# Kills at random moments, each start resuming the last checkpoint (or starting afresh when
# none was written yet), then a last start to the end. Each start is a subshell that becomes
# phantomrun (exec), so that the kill reaches the program.
check=killed.dat.checkpoint
start() {
  if [ -f "$check" ]; then
    exec "$phantomrun" resume "$check" --threads "$(threads)" </dev/null >"$1" 2>>log
  else
    exec "$phantomrun" "${run[@]}" --threads "$(threads)" --checkpoint 0 --result killed.dat \
      </dev/null >"$1" 2>>log
  fi
}
for kill in 1 2 3 4 5; do
  (start /dev/null) &
  pid=$!
  # The first kill may come before any checkpoint; the others after one exists (a slow machine
  # or a sanitizer build would otherwise never get that far).
  if [ "$kill" -gt 1 ]; then
    for _ in $(seq 600); do
      [ -f "$check" ] || ! kill -0 "$pid" 2>/dev/null && break
      sleep 0.05
    done
  fi
  pause
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
(start killed.out)
cmp whole.dat killed.dat
[ "$(closing whole.out)" = "$(closing killed.out)" ]
if [ -e "$check" ]; then
  echo "the checkpoint of a finished run is left behind"
  exit 1
fi
echo "five kills ($(grep -c 'resuming in' log || true) starts resumed a checkpoint, the last at" \
  "$(sed -n 's/.*resuming in .* at \([0-9]*\) histories/\1/p' log | tail -n 1) histories):" \
  "the result of the uninterrupted run"

# SIGINT and SIGTERM: a checkpoint at the next chunk boundary, how to resume, status 128 + n.
# A run long enough to be caught in its loop on a fast machine (about 180 chunks); the signal
# comes once its first checkpoint shows that the loop has started.
long=(--seed 11 --no-wait --histories 3000000)
"$phantomrun" "${long[@]}" --threads 2 --result long.dat </dev/null >/dev/null 2>/dev/null
# The moment at which a run of the long kind is in its loop: its first checkpoint is there.
wait_for_checkpoint() {
  for _ in $(seq 600); do
    [ -f "$1" ] || ! kill -0 "$2" 2>/dev/null && return 0
    sleep 0.02
  done
}
for signal in INT TERM; do
  rm -f stopped.dat stopped.dat.checkpoint
  "$phantomrun" "${long[@]}" --threads 2 --checkpoint 0 --result stopped.dat </dev/null \
    >/dev/null 2>stop.err &
  pid=$!
  wait_for_checkpoint stopped.dat.checkpoint "$pid"
  kill -"$signal" "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  if [ "$status" -eq 0 ]; then
    echo "the run ended before SIG$signal; nothing to resume"
    continue
  fi
  expected=$([ "$signal" = INT ] && echo 130 || echo 143)
  [ "$status" -eq "$expected" ] || { echo "SIG$signal: status $status"; cat stop.err; exit 1; }
  grep -q "continue with: phantomrun resume stopped.dat.checkpoint" stop.err
  [ ! -e stopped.dat ]
  "$phantomrun" resume stopped.dat.checkpoint --threads 1 </dev/null >/dev/null 2>>log
  cmp long.dat stopped.dat
done

# A second SIGINT ends at once and leaves the last checkpoint whole.
rm -f twice.dat twice.dat.checkpoint
"$phantomrun" "${long[@]}" --threads 2 --checkpoint 0 --result twice.dat </dev/null \
  >/dev/null 2>/dev/null &
pid=$!
wait_for_checkpoint twice.dat.checkpoint "$pid"
kill -INT "$pid" 2>/dev/null || true
kill -INT "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
[ "$status" -eq 130 ] || [ "$status" -eq 0 ] || { echo "second SIGINT: status $status"; exit 1; }
if [ -f twice.dat.checkpoint ]; then
  "$phantomrun" resume twice.dat.checkpoint </dev/null >/dev/null 2>>log
  cmp long.dat twice.dat
fi

# A target: the same stop on 1 and 2 threads, and after a kill and a resume.
target=(--seed 11 --no-wait --histories 2000000 --target spr_film_open=3%)
"$phantomrun" "${target[@]}" --threads 1 --result t1.dat </dev/null >t1.out 2>/dev/null
"$phantomrun" "${target[@]}" --threads 2 --result t2.dat </dev/null >t2.out 2>/dev/null
cmp t1.dat t2.dat
grep -q "target 3% reached after" t1.out
"$phantomrun" "${target[@]}" --threads 2 --checkpoint 0 --result tk.dat </dev/null \
  >/dev/null 2>/dev/null &
pid=$!
sleep 0.2
kill -KILL "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [ -f tk.dat.checkpoint ]; then
  "$phantomrun" resume tk.dat.checkpoint </dev/null >tk.out 2>>log
  cmp t1.dat tk.dat
  [ "$(closing t1.out)" = "$(closing tk.out)" ]
fi
echo "checkpoints, interrupts and targets give the uninterrupted result"
