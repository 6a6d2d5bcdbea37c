#!/usr/bin/env bash
# Checks the example world (or another world in the same layout):
#   1. the eighteen age shares of every country in inpop.txt add up to 1;
#   2. the world is not on the edge of an arithmetic fault: the program is run
#      on RUNS copies in which every value is multiplied by its own random
#      factor between 1/SPREAD and SPREAD (evenly spread on a log scale, made
#      by tools/stress.py), and the outcomes are tallied. Copies that do not
#      complete are kept and listed.
#
# usage: tools/checkExampleWorld.sh [RUNS [SEED [SPREAD [WORLD_DIR]]]]
#        defaults: 50 runs, seed 1, spread 1.25, examples/baseline
# The program is $WORLDSIM, by default build/worldsim (build it with make);
# the copies need python3.
# Exit code 0 when the shares add up and every copy completed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-50}"
seed="${2:-1}"
spread="${3:-1.25}"
world="${4:-$root/examples/baseline}"
program="${WORLDSIM:-$root/build/worldsim}"

if [[ ! -x "$program" ]]; then
  echo "no program at $program: run make first, or set WORLDSIM" >&2
  exit 2
fi
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
for file in input.txt inpop.txt; do
  [[ -f "$world/$file" ]] || { echo "no $world/$file" >&2; exit 2; }
done

status=0

# 1. Age shares: line 7 of every seven-line section holds the eighteen shares.
echo "Age shares of $world/inpop.txt:"
if ! tr -d '\r' < "$world/inpop.txt" | awk '
  NR % 7 == 1 { name = $1; sub(/:$/, "", name) }
  NR % 7 == 0 {
    sum = 0
    for (i = 1; i <= 18; i++) sum += $i
    ok = (sum - 1 < 1e-9 && 1 - sum < 1e-9)
    printf "  %-8s %.9f %s\n", name, sum, ok ? "ok" : "DOES NOT ADD UP TO 1"
    if (!ok) bad = 1
  }
  END { exit bad }'; then
  status=1
fi

# 2. Perturbed copies, made and run by the stress script; here every copy
# must complete. Copies that do not are kept in the scratch directory.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/worldsim-perturb-XXXXXX")"
low="$(awk -v s="$spread" 'BEGIN { printf "%.17g", 1 / s }')"
if python3 "$root/tools/stress.py" --program "$program" --world "$world" \
     --copies "$runs" --seed "$seed" --low "$low" --high "$spread" \
     --time-limit 120 --workdir "$scratch" --complete; then
  rm -rf "$scratch"
else
  status=1
fi
exit $status
