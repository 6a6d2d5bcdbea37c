// worldsim: reads input.txt and inpop.txt from the working directory,
// simulates the years 1 to 102 and writes twelve report files there.

#include <cstdio>
#include <cstring>
#include <memory>

#include "model/runError.h"
#include "run/runFiles.h"
#include "run/yearlyCycle.h"

namespace {

// Answers --help and --version, refuses other arguments, and otherwise opens the run's files,
// simulates and closes them, passing a RunError to stopRun. This pointer lets the stop hook, which
// takes no arguments, reach the files; it stays null until main has made them.
RunFiles* openFiles = nullptr;

void flushOnStop() {
  if (openFiles != nullptr) flushRunFilesQuietly(*openFiles);
}

const char* const usage =
    "usage: worldsim [--help | --version]\n"
    "Run it in a directory holding input.txt and inpop.txt; it simulates the\n"
    "years 1 to 102 and writes FDI.txt, sup_dmnd.txt, gdp.txt, prices.txt,\n"
    "stocks.txt, welfare.txt, poprates.txt, pop_data.txt, investR.txt,\n"
    "investM.txt, investP.txt and migrants.txt into the same directory,\n"
    "replacing older ones. Progress lines go to standard output; a failure\n"
    "stops the run with \"Runtime error N\" on standard error and exit code N.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    // Options count only when alone: "--help x" has argc 3 and ends in the error below, naming
    // --help.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::puts("worldsim " WORLDSIM_VERSION);
      return 0;
    }
    std::fprintf(stderr, "worldsim: unexpected argument '%s' (usage: worldsim [--help | --version])\n",
                 argv[1]);
    return 64;
  }
  auto files = std::make_unique<RunFiles>();
  openFiles = files.get();
  setStopHook(flushOnStop);
  try {
    openRunFiles(*files);
    // Enabled after the files are opened and disabled before they are closed, so the stops cover
    // the simulation alone.
    enableArithmeticStops();
    runSimulation(*files);
    disableArithmeticStops();
    closeRunFiles(*files);
  } catch (const RunError& error) {
    stopRun(error);
  }
  std::fflush(stdout);
  return 0;
}
