#!/bin/sh
# make check-slurm: runs a small ensemble of the example world as a Slurm job
# array on a one-node cluster that this script starts (munged, slurmctld,
# slurmd, all state in a scratch directory, no system file touched), checks
# that the collected outcomes, run in process by the tasks, equal those of
# the same ensemble run locally as worldsim programs,
# and stops every daemon it started by its process id. Needs root.
#
#   tools/checkSlurm.sh BUILD_DIR
set -eu
build=${1:-build}
ensemble=$(realpath "$build/worldsim-ensemble")
worldsim=$(realpath "$build/worldsim")
root=$(cd "$(dirname "$0")/.." && pwd)

fail() { echo "check-slurm: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root: it starts munged, slurmctld and slurmd"
for tool in sbatch sinfo slurmctld slurmd munged; do
  command -v $tool >/dev/null 2>&1 || [ -x /usr/sbin/$tool ] \
    || fail "$tool is missing: install the Debian packages 'slurm-wlm' and 'munge' (sudo apt-get install slurm-wlm munge)"
done

state=$(mktemp -d /tmp/worldsim-slurm.XXXXXX)
chmod 755 "$state"
stop_daemons() {
  for pidfile in "$state/d.pid" "$state/ctld.pid" "$state/munge/munged.pid"; do
    [ -s "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$state"
}
trap stop_daemons EXIT
trap 'exit 1' INT TERM

# munge, with its key, socket and files in the scratch directory
mkdir -p "$state/munge"
dd if=/dev/urandom of="$state/munge/munge.key" bs=1 count=1024 2>/dev/null
chown -R munge:munge "$state/munge"
chmod 755 "$state/munge"  # munged wants its socket directory searchable by all
chmod 400 "$state/munge/munge.key"
su -s /bin/sh munge -c "/usr/sbin/munged --socket=$state/munge/socket --key-file=$state/munge/munge.key \
  --pid-file=$state/munge/munged.pid --log-file=$state/munge/munged.log --seed-file=$state/munge/seed" \
  || { tail -n 20 "$state/munge/munged.log" >&2; fail "munged did not start"; }

host=$(hostname -s)
export SLURM_CONF="$state/slurm.conf"
cat > "$SLURM_CONF" <<CONF
ClusterName=worldsim-check
SlurmctldHost=$host
SlurmUser=root
AuthType=auth/munge
AuthInfo=socket=$state/munge/socket
CredType=cred/munge
StateSaveLocation=$state/state
SlurmdSpoolDir=$state/spool
SlurmctldPidFile=$state/ctld.pid
SlurmdPidFile=$state/d.pid
SlurmctldPort=6917
SlurmdPort=6918
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
NodeName=$host CPUs=4 State=UNKNOWN
PartitionName=debug Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
mkdir -p "$state/state" "$state/spool"
# The scratch directory goes when the check ends, so a daemon's log is
# shown, not named, when it fails.
/usr/sbin/slurmctld -f "$SLURM_CONF" -L "$state/ctld.log" \
  || { tail -n 20 "$state/ctld.log" >&2; fail "slurmctld did not start"; }
/usr/sbin/slurmd -f "$SLURM_CONF" -L "$state/d.log" \
  || { tail -n 20 "$state/d.log" >&2; fail "slurmd did not start"; }
for _ in $(seq 120); do
  sinfo -h -o %t 2>/dev/null | grep -q idle && break
  sleep 0.5
done
sinfo -h -o %t | grep -q idle || { tail -n 20 "$state/ctld.log" "$state/d.log" >&2; fail "the node did not come up"; }

# A small ensemble of the example world, on the cluster and locally. The
# job runs the site's set-up lines first, and its tasks run the design as
# the output directory keeps it: the design file is edited while the job
# waits, and the job is then submitted again into the same directory.
work="$state/work"
mkdir -p "$work"
sed "s|^world = .*|world = \"$root/examples/baseline\"|" "$root/tests/data/slurm/design.toml" > "$work/design.toml"
cp "$work/design.toml" "$work/design.original"
"$ensemble" run "$work/design.toml" "$work/local" --worldsim "$worldsim" -q
echo "touch \"$work/set-up-ran-\$SLURM_ARRAY_TASK_ID\"" > "$work/setup.sh"
# The tasks run the variants in process; the local run, as worldsim programs.
submitted=$("$ensemble" slurm "$work/design.toml" "$work/cluster" --tasks 3 --partition debug --time 00:10:00 \
  --setup "$work/setup.sh") || fail "the job array was not submitted"
! grep -q -- --worldsim "$work/cluster/slurm/job.sh" || fail "the tasks run worldsim programs"
job=$(echo "$submitted" | sed -n 's/^submitted job \([0-9]*\).*/\1/p')
[ -n "$job" ] || fail "no job number in: $submitted"
echo "# edited while the job waits" >> "$work/design.toml"
for _ in $(seq 240); do
  [ -z "$(squeue -h -j "$job" 2>/dev/null)" ] && break
  sleep 0.5
done
[ -z "$(squeue -h -j "$job" 2>/dev/null)" ] || fail "job $job did not end"
"$ensemble" collect "$work/cluster" > /dev/null || { cat "$work/cluster/slurm/"*.out >&2 2>/dev/null; fail "the job array failed"; }
sorted() { tail -n +2 "$1" | sort; }
sorted "$work/cluster/outcomes.csv" > "$work/cluster.sorted"
sorted "$work/local/outcomes.csv" > "$work/local.sorted"
cmp -s "$work/cluster.sorted" "$work/local.sorted" || fail "the cluster's outcomes differ from the local ones"
runs=$(tail -n +2 "$work/cluster/status.csv" | wc -l)
[ "$runs" -eq "$(tail -n +2 "$work/cluster/design.csv" | wc -l)" ] || fail "$runs runs recorded"
[ "$(ls "$work/cluster/parts" | wc -l)" -eq 3 ] || fail "not three parts"
[ "$(ls "$work"/set-up-ran-* 2>/dev/null | wc -l)" -eq 3 ] || fail "the set-up did not run in every task"
cp "$work/design.original" "$work/design.toml"
"$ensemble" slurm "$work/design.toml" "$work/cluster" --resume --tasks 3 --partition debug --time 00:10:00 --wait \
  > /dev/null || fail "the job submitted again failed"
[ "$(tail -n +2 "$work/cluster/status.csv" | wc -l)" -eq "$runs" ] || fail "the job submitted again recorded runs twice"
# A small robust search as one job on the node, equal to the same search
# run here.
sed "s|^world = .*|world = \"$root/examples/baseline\"|" "$root/tests/data/slurm/search.toml" > "$work/search.toml"
"$ensemble" search "$work/search.toml" "$work/search-local" -j 2 -q --no-charts || fail "the local search failed"
"$ensemble" search "$work/search.toml" "$work/search-cluster" --slurm --cpus-per-task 4 --partition debug \
  --time 00:10:00 --wait > /dev/null || { cat "$work/search-cluster/slurm/"*.out >&2 2>/dev/null; fail "the search job failed"; }
cmp -s "$work/search-cluster/evaluations.csv" "$work/search-local/evaluations.csv" \
  || fail "the search job's evaluations differ from the local ones"
echo "check-slurm: passed ($runs runs in 3 array tasks on a one-node cluster after a set-up, outcomes equal to a local run" \
  "though the design was edited while the job waited; submitted again, it added nothing; a search as one job equal to a" \
  "local one)"
