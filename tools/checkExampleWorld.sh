#!/usr/bin/env bash
# Checks the example world (or another world in the same layout):
#   1. the eighteen age shares of every country in inpop.txt add up to 1;
#   2. the world is not on the edge of an arithmetic fault: the program is run
#      on RUNS copies in which every value is multiplied by its own random
#      factor between 1/SPREAD and SPREAD (evenly spread on a log scale), and
#      the outcomes are tallied. Copies that do not complete are kept and
#      listed.
#
# usage: tools/checkExampleWorld.sh [RUNS [SEED [SPREAD [WORLD_DIR]]]]
#        defaults: 50 runs, seed 1, spread 1.25, examples/baseline
# The program is $WORLDSIM, by default build/worldsim (build it with make).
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

# 2. Perturbed copies. Which tokens of which lines are values follows the
# layout of the files: in input.txt the world lines 1-4, 6, 7 and lines 2-5 of
# each six-line country section; in inpop.txt lines 5-7 of each seven-line
# section (all values of a line stand on that line, as in the example).
perturb() {  # perturb FILE KIND RUN_SEED > perturbed copy
  tr -d '\r' < "$1" | awk -v kind="$2" -v runSeed="$3" -v spread="$spread" '
    BEGIN { srand(runSeed); span = log(spread) }
    function values(n) {
      if (kind == "input") {
        if (n <= 8) return (n == 1 || n == 2 || n == 3) ? 3 : n == 4 ? 2 : n == 6 ? 3 : n == 7 ? 1 : 0
        k = (n - 9) % 6
        return k == 1 ? 6 : k == 2 ? 2 : (k == 3 || k == 4) ? 3 : 0
      }
      k = (n - 1) % 7
      return k == 4 ? 7 : k == 5 ? 12 : k == 6 ? 18 : 0
    }
    {
      n = values(NR)
      if (n == 0) { printf "%s\r\n", $0; next }
      line = ""
      for (i = 1; i <= n; i++) line = line sprintf("%.10g ", $i * exp((2 * rand() - 1) * span))
      printf "%s perturbed\r\n", line
    }'
}

scratch="$(mktemp -d "${TMPDIR:-/tmp}/worldsim-perturb-XXXXXX")"
declare -A tally=()
kept=()
echo "Running $runs perturbed copies (seed $seed, factors 1/$spread to $spread):"
for ((run = 1; run <= runs; run++)); do
  dir="$scratch/run$run"
  mkdir "$dir"
  runSeed=$((seed * 100000 + run))
  perturb "$world/input.txt" input "$runSeed" > "$dir/input.txt"
  perturb "$world/inpop.txt" inpop "$((runSeed + 50000))" > "$dir/inpop.txt"
  set +e
  (cd "$dir" && timeout 120 "$program" > console.txt 2> errors.txt)
  code=$?
  set -e
  # The error numbers 200-207 lie above 128: look for the message first.
  if [[ $code -eq 0 ]]; then
    outcome="completed"
  elif grep -q "^Runtime error $code: " "$dir/errors.txt"; then
    outcome="stopped with $code"
  elif [[ $code -eq 124 ]]; then
    outcome="timed out"
  elif [[ $code -gt 128 ]]; then
    outcome="killed by signal $((code - 128))"
  else
    outcome="exit $code without its message"
  fi
  tally["$outcome"]=$(( ${tally["$outcome"]:-0} + 1 ))
  if [[ $code -eq 0 ]]; then
    rm -rf "$dir"
  else
    kept+=("$dir: $(head -n 1 "$dir/errors.txt")")
    status=1
  fi
done
for outcome in "${!tally[@]}"; do
  printf "  %-32s %d\n" "$outcome" "${tally[$outcome]}"
done
if [[ ${#kept[@]} -gt 0 ]]; then
  echo "Copies that did not complete (kept):"
  printf "  %s\n" "${kept[@]}"
else
  rmdir "$scratch"
fi
exit $status
