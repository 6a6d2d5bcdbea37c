#!/usr/bin/env bash
# Rewrites the expected output of the example world, tests/data/baseline/expected/
# (the twelve reports and the console output), from a fresh run of the
# program. Run it only when a change of the model's results is intended, and
# review the differences before committing them.
#
# usage: tools/regenerateExpected.sh
# The program is $WORLDSIM, by default build/worldsim (build it with make).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
program="${WORLDSIM:-$root/build/worldsim}"
world="$root/examples/baseline"
expected="$root/tests/data/baseline/expected"
reports=(FDI.txt sup_dmnd.txt gdp.txt prices.txt stocks.txt welfare.txt
         poprates.txt pop_data.txt investR.txt investM.txt investP.txt migrants.txt)

if [[ ! -x "$program" ]]; then
  echo "no program at $program: run make first, or set WORLDSIM" >&2
  exit 2
fi
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/worldsim-expected-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cp "$world/input.txt" "$world/inpop.txt" "$scratch/"
if ! (cd "$scratch" && "$program" > console.txt 2> errors.txt); then
  echo "the example world did not complete; nothing was rewritten:" >&2
  cat "$scratch/errors.txt" >&2
  exit 1
fi

mkdir -p "$expected"
changed=0
for file in "${reports[@]}" console.txt; do
  if ! cmp -s "$scratch/$file" "$expected/$file"; then
    changed=$((changed + 1))
    echo "  changed: $file"
  fi
  cp "$scratch/$file" "$expected/$file"
done
echo "Rewrote the expected output in $expected ($changed of $(( ${#reports[@]} + 1 )) files changed)."
