// One whole run of a world through the run library inside this process,
// reading input.txt and inpop.txt of the working directory and writing the
// twelve reports there, as `worldsim` would: the in-process run whose
// instructions `make bench` counts beside the program's. Exit code 0 when
// the run completes, else its error number.
#include <cstdio>

#include "run/runWorld.h"

int main() {
  const RunOutcome outcome = runWorldIn(".", RunOutput{.reportDirectory = "."});
  if (outcome.completed()) return 0;
  std::fprintf(stderr, "%s\n", stopLine(*outcome.stop).c_str());
  return outcome.stop->number;
}
