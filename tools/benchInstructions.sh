#!/bin/sh
# The instructions (callgrind) of one whole run of the example world: the
# release program, and the same run through the run library inside a
# process (bench/libraryRun.cpp, linked as the tests are). Each runs in a
# scratch copy of the world.
#
# usage: tools/benchInstructions.sh BUILD_DIRECTORY [WORLD_DIRECTORY]
set -eu
build=$(cd "${1:?usage: benchInstructions.sh BUILD_DIRECTORY [WORLD_DIRECTORY]}" && pwd)
world=$(cd "${2:-$(dirname "$0")/../examples/baseline}" && pwd)
if ! command -v valgrind >/dev/null 2>&1; then
  echo "instructions: valgrind is missing, so no instruction counts (install the Debian package valgrind)"
  exit 0
fi
count() {
  scratch=$(mktemp -d)
  cp "$world/input.txt" "$world/inpop.txt" "$scratch/"
  (cd "$scratch" && valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" "$1" \
     >/dev/null 2>"$scratch/valgrind.txt") || { echo "instructions: $1 failed (see $scratch)" >&2; return 1; }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$scratch/valgrind.txt"
  rm -rf "$scratch"
}
program=$(count "$build/worldsim")
library=$(count "$build/bench/bench_library_run")
printf 'instructions of one run of %s (callgrind)\n' "$(basename "$world")"
printf '  %-24s %6.2f M\n' "program (worldsim)" "$(echo "$program" | awk '{print $1 / 1e6}')"
printf '  %-24s %6.2f M\n' "run library, in-process" "$(echo "$library" | awk '{print $1 / 1e6}')"
