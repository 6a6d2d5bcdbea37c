// Runs the variants of a design as worldsim processes, `jobs` at a time,
// each in a scratch directory of its own that is removed once its outcomes
// are recorded. Ctrl-C (SIGINT), SIGTERM and SIGHUP stop it cleanly: the
// runs under way are killed and left unrecorded, every finished one is kept.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ensemble/design.h"
#include "ensemble/ensembleDirectory.h"
#include "ensemble/sampling.h"

struct RunnerSettings {
  std::filesystem::path worldsim;  // the program
  int jobs = 1;
  double timeLimit = 60;           // seconds per run
  std::filesystem::path scratch;   // where the runs' directories go
  bool progress = true;            // on standard error
};

struct RunnerTotals {
  long long done = 0;     // runs recorded
  long long failed = 0;   // of them, not completed
  bool interrupted = false;
  std::string error;      // why the ensemble stopped early, when it did for a fault
  double seconds = 0;     // wall-clock
};

RunnerTotals runVariants(const Design& design, const std::vector<const Variant*>& variants,
                         ResultWriter& writer, const RunnerSettings& settings);

// The worldsim command line of one variant (without the program).
std::vector<std::string> worldsimArguments(const Design& design, const Variant& variant,
                                           const std::filesystem::path& runDirectory);
