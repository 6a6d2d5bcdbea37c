#!/bin/sh
# Part of make bench: the ensemble's throughput for the 1000-run Latin
# hypercube of examples/ensemble.toml, on one core and on all cores, with
# the machine's load before each, since other work on it slows both.
#
#   tools/benchEnsemble.sh BUILD_DIR [CORES]
set -eu
build=${1:-build}
cores=${2:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
ensemble="$build/worldsim-ensemble"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sed "s|^world = \"baseline\"|world = \"$root/examples/baseline\"|" "$root/examples/ensemble.toml" > "$scratch/design.toml"

now() { date +%s.%N; }
# The CPU seconds of this shell's finished children (`times` runs in this
# shell, its second line is the children's user and system time).
childSeconds() {
  times > "$scratch/times"
  tail -n 1 "$scratch/times" | sed 's/m/ /g; s/s//g' | awk '{ print $1 * 60 + $2 + $3 * 60 + $4 }'
}
# Runs the ensemble on $1 cores into $scratch/out-$1 and writes its runs per
# second and its CPU milliseconds a run (worldsim and the ensemble together)
# to $scratch/rate-$1.
measure() {
  childSeconds > "$scratch/cpu-before"
  start=$(now)
  "$ensemble" run "$scratch/design.toml" "$scratch/out-$1" -j "$1" -q
  end=$(now)
  runs=$(($(wc -l < "$scratch/out-$1/status.csv") - 1))
  childSeconds > "$scratch/cpu-after"
  echo "$runs $start $end $(cat "$scratch/cpu-before") $(cat "$scratch/cpu-after")" |
    awk '{ printf "%.1f runs/s (%.1f ms of CPU a run", $1 / ($3 - $2), 1000 * ($5 - $4) / $1 }' > "$scratch/rate-$1"
}

load() { cut -d' ' -f1 /proc/loadavg; }
load1=$(load)
measure 1
loadN=$(load)
measure "$cores"
echo "ensemble of examples/ensemble.toml (1000 runs, Latin hypercube):"
echo "  1 core:   $(cat "$scratch/rate-1"); load average $load1 before)"
echo "  $cores cores: $(cat "$scratch/rate-$cores"); load average $loadN before)"
cut -d' ' -f1 "$scratch/rate-1" "$scratch/rate-$cores" | tr '\n' ' ' |
  awk -v n="$cores" '{ printf "  %s cores give %.2f x %s x the one-core rate (the aim: at least 0.8; other load on the machine lowers it)\n", n, $2 / ($1 * n), n }'
