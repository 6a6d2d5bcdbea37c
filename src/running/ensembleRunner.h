// Runs the variants of a design in worker processes, `jobs` at a time: by
// the model in process, or by a worldsim program given with --worldsim.
#pragma once

#include <filesystem>
#include <vector>

#include "designs/design.h"
#include "running/ensembleDirectory.h"
#include "designs/sampling.h"
#include "running/workerPool.h"

struct RunnerSettings {
  std::filesystem::path worldsim;  // the program each run starts; empty: the model in process
  std::filesystem::path resultsDirectory;  // where kept reports go (OUTDIR, or a part's)
  int jobs = 1;
  double timeLimit = 60;           // seconds per run
  bool progress = true;            // on standard error
};

RunnerTotals runVariants(const Design& design, const std::vector<const Variant*>& variants,
                         ResultWriter& writer, const RunnerSettings& settings);
