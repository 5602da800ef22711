#!/usr/bin/env bash
# The README's Slurm recipe on a real, private, single-node Slurm cluster: munged, slurmctld and
# slurmd started here with their keys, sockets, ports, state and logs in a temporary folder; the
# README's job script submitted with sbatch exactly as it stands, the README's merge job after it;
# the merged result file must be byte for byte that of the same seeded run in one process.
#
# The recipe works in "$HOME/phantom": the jobs get HOME set to the temporary folder (sbatch
# passes the submitting environment on), so the script's lines run unchanged.
#
# Arguments: the phantomrun binary, the fixture folder, README.md. Needs root (the daemons run as
# root, with SlurmUser=root); skipped (status 77) where Slurm or munge is not installed or the
# test does not run as root. The daemons are stopped by their process ids, never by name.
set -euo pipefail
phantomrun=$(realpath "$1")
fixtures=$(realpath "$2")
readme=$(realpath "$3")
# Seconds to wait for the jobs; a cluster that has not run them by then fails the test.
limit=${SLURM_TEST_SECONDS:-300}

for tool in munged mungekey slurmctld slurmd sbatch squeue scontrol; do
  if ! PATH="$PATH:/usr/sbin:/sbin" command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (tools/install-deps.sh cluster installs Slurm and munge)"
    exit 77
  fi
done
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the private Slurm cluster runs its daemons as root, and this is not root"
  exit 77
fi
PATH="$PATH:/usr/sbin:/sbin"

top=$(mktemp -d)
chmod 700 "$top"
pids=()
stop_daemons() {
  # Last started, first stopped: slurmd, slurmctld, munged.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  done
}
show_logs() {
  for log in "$top"/log/*; do
    [ -s "$log" ] || continue
    echo "---- $(basename "$log") (last lines)"
    tail -n 25 "$log"
  done
}
finish() {
  status=$?
  [ "$status" -eq 0 ] || show_logs
  stop_daemons
  rm -rf "$top"
  exit "$status"
}
trap finish EXIT
trap 'exit 1' INT TERM

mkdir -p "$top"/{log,munge,state,spool,phantom}

# Two free TCP ports on this machine for the controller and the node daemon.
read -r ctld_port node_port < <(/usr/bin/python3 - <<'EOF'
import socket
s = [socket.socket() for _ in range(2)]
for x in s:
    x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])
EOF
)

# munge: its own key, socket, pid, seed and log.
mungekey --create --keyfile="$top/munge/munge.key" >/dev/null
chmod 400 "$top/munge/munge.key"
socket="$top/munge/munge.socket"
munged --foreground --force --key-file="$top/munge/munge.key" --socket="$socket" \
  --pid-file="$top/munge/munged.pid" --seed-file="$top/munge/munged.seed" \
  --log-file="$top/log/munged.log" >>"$top/log/munged.out" 2>&1 &
pids+=($!)

host=$(hostname -s)
conf="$top/slurm.conf"
cat >"$conf" <<EOF
ClusterName=phantomtest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$top/state
SlurmdSpoolDir=$top/spool/%n
SlurmctldPidFile=$top/slurmctld.pid
SlurmdPidFile=$top/slurmd.pid
SlurmctldLogFile=$top/log/slurmctld.log
SlurmdLogFile=$top/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
# The node is declared as the recipe's 16 tasks of 8 CPUs need it, whatever this machine has:
# the tasks then run side by side (phantomrun starts no more threads than its share has chunks).
SlurmdParameters=config_overrides
ReturnToService=2
MinJobAge=600
InactiveLimit=0
KillWait=5
NodeName=$host NodeAddr=127.0.0.1 CPUs=128 State=UNKNOWN
PartitionName=main Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF="$conf"

# munged must answer before the daemons ask it for credentials.
for _ in $(seq 100); do
  [ -S "$socket" ] && break
  sleep 0.1
done
[ -S "$socket" ] || { echo "munged did not open its socket"; exit 1; }

slurmctld -D -c -f "$conf" >>"$top/log/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$conf" -N "$host" >>"$top/log/slurmd.out" 2>&1 &
pids+=($!)

# The node is ready when the controller sees it idle.
ready=
for _ in $(seq 300); do
  if sinfo_state=$(scontrol show node "$host" 2>/dev/null) &&
    grep -q 'State=IDLE' <<<"$sinfo_state"; then
    ready=1
    break
  fi
  sleep 0.2
done
[ -n "$ready" ] || { echo "the node did not come up within 60 s"; exit 1; }

# The job folder: the fixture's inputs, with the result named as the recipe's merge expects and
# 19 chunks of histories so that each of the 16 tasks has a share.
work="$top/phantom"
cp "$fixtures"/{B_FLUEN.dat,Water.mix,Water.xfs,PbMus.dat} "$work"
sed -e '5s/.*/300000/' -e '6s/.*/Result.dat/' "$fixtures/Phantom.dat" >"$work/Phantom.dat"

# The README's job script, from its "#!/bin/sh" line to the blank line after it, and its merge
# command line.
awk '/^    #!\/bin\/sh$/ {on = 1} on && /^$/ {exit} on {sub(/^    /, ""); print}' "$readme" \
  >"$work/run.sh"
grep -q 'phantomrun --seed' "$work/run.sh" || { echo "no job script found in $readme"; exit 1; }
merge_line=$(grep -m1 '^    sbatch --dependency=afterok:<array job id>' "$readme" | sed 's/^    //')
[ -n "$merge_line" ] || { echo "no merge command found in $readme"; exit 1; }

export HOME="$top"
PATH="$(dirname "$phantomrun"):$PATH"
export PATH
cd "$work"
submitted=$(sbatch run.sh)
array_id=$(sed -n 's/^Submitted batch job \([0-9]*\)$/\1/p' <<<"$submitted")
[ -n "$array_id" ] || { echo "sbatch said: $submitted"; exit 1; }
merged=$(eval "${merge_line//<array job id>/$array_id}")
merge_id=$(sed -n 's/^Submitted batch job \([0-9]*\)$/\1/p' <<<"$merged")
[ -n "$merge_id" ] || { echo "sbatch said: $merged"; exit 1; }

waited=0
while [ -n "$(squeue -h -j "$array_id,$merge_id" 2>/dev/null)" ]; do
  if [ "$waited" -ge "$limit" ]; then
    echo "the jobs did not end within $limit s:"
    squeue -j "$array_id,$merge_id" || true
    exit 1
  fi
  sleep 1
  waited=$((waited + 1))
done

states=$(scontrol -o show job "$array_id" | grep -o 'JobState=[A-Z_]*' | sort | uniq -c)
merge_state=$(scontrol -o show job "$merge_id" | grep -o 'JobState=[A-Z_]*')
echo "array tasks: $(echo $states); merge: $merge_state"
tasks_done=$(scontrol -o show job "$array_id" | grep -c 'JobState=COMPLETED' || true)
if [ "$tasks_done" -ne 16 ] || [ "$merge_state" != JobState=COMPLETED ]; then
  for out in slurm-*.out; do
    [ -s "$out" ] && { echo "---- $out"; cat "$out"; }
  done
  exit 1
fi

# The same seeded run in one process.
"$phantomrun" --seed 7 --no-wait --result whole.dat </dev/null >/dev/null
cmp Result.dat whole.dat
test -s Result.h5
echo "the Slurm recipe gives the one-process result ($(ls Result.dat.part*-16.h5 | wc -l) parts)"
