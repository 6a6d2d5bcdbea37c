#!/bin/sh
# The instructions (callgrind) of one whole run of the example world: the
# release program, and the same run through the run library inside a
# process (bench/libraryRun.cpp, linked as the Python module is). Then the
# run itself (the yearly cycle, reports written, start-up and reading left
# out) in the program, in the library, from Python (worldsim.run with
# reports_to) and in the ensemble runner's evaluator (bench/evaluatorRun.cpp,
# linked as worldsim-ensemble is: one run whose reports the design keeps),
# each against the program's. Each runs in a scratch
# copy of the world.
#
# usage: tools/benchInstructions.sh BUILD_DIRECTORY [WORLD_DIRECTORY]
set -eu
build=$(cd "${1:?usage: benchInstructions.sh BUILD_DIRECTORY [WORLD_DIRECTORY]}" && pwd)
world=$(cd "${2:-$(dirname "$0")/../examples/baseline}" && pwd)
if ! command -v valgrind >/dev/null 2>&1; then
  echo "instructions: valgrind is missing, so no instruction counts (install the Debian package valgrind)"
  exit 0
fi
# count [CALLGRIND_OPTION] COMMAND...: the instructions of COMMAND, in all
# its processes, run in a scratch copy of the world.
count() {
  option=--toggle-collect=main
  case $1 in --*) option=$1; shift ;; esac
  scratch=$(mktemp -d)
  cp "$world/input.txt" "$world/inpop.txt" "$scratch/"
  (cd "$scratch" && valgrind --tool=callgrind "$option" --callgrind-out-file="$scratch/callgrind.%p" "$@" \
     >/dev/null 2>"$scratch/valgrind.txt") || { echo "instructions: $* failed (see $scratch)" >&2; return 1; }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$scratch/valgrind.txt" | awk '{ n += $1 } END { print n }'
  rm -rf "$scratch"
}
millions() { echo "$1" | awk '{ printf "%6.2f M", $1 / 1e6 }'; }
ratio() { echo "$1 $2" | awk '{ printf "%5.3f", $1 / $2 }'; }

program=$(count --collect-atstart=yes "$build/worldsim")
library=$(count --collect-atstart=yes "$build/bench/bench_library_run")
printf 'instructions of one run of %s (callgrind)\n' "$(basename "$world")"
printf '  %-32s %s\n' "program (worldsim)" "$(millions "$program")"
printf '  %-32s %s\n' "run library, in-process" "$(millions "$library")"

cycle='--toggle-collect=runSimulation*'
program=$(count "$cycle" "$build/worldsim")
printf '  the yearly cycle alone, reports written:\n'
printf '  %-32s %s\n' "program" "$(millions "$program")"
library=$(count "$cycle" "$build/bench/bench_library_run")
printf '  %-32s %s  %s of the program\n' "run library" "$(millions "$library")" "$(ratio "$library" "$program")"
python=$(sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
if [ -d "$build/python/worldsim" ] && [ -n "$python" ]; then
  fromPython=$(PYTHONPATH="$build/python" count "$cycle" "$python" -c \
    'import worldsim; worldsim.run(".", variables="gdpPerHead", reports_to="reports")')
  printf '  %-32s %s  %s of the program\n' "Python (worldsim.run)" "$(millions "$fromPython")" "$(ratio "$fromPython" "$program")"
fi
design=$(mktemp -d)
cp "$world/input.txt" "$world/inpop.txt" "$design/"
cat > "$design/design.toml" <<TOML
world = "."
[sampling]
method = "random"
samples = 1
[run]
keep_reports = 1
[[factor]]
input = "world.depreciationRate"
change = "scale"
values = [1]
[[outcome]]
variable = "gdpPerHead"
country = "poor1"
year = 102
TOML
ensemble=$(count "$cycle" "$build/bench/bench_evaluator_run" "$design/design.toml" results)
printf '  %-32s %s  %s of the program\n' "ensemble runner (evaluator)" "$(millions "$ensemble")" "$(ratio "$ensemble" "$program")"
rm -rf "$design"
