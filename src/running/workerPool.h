// The runner's worker processes, forked from it once the design and the
// world are read: each takes variants over a socket, runs them with the
// evaluator and sends back their records, which the runner writes. A run
// over its time limit is ended by killing its worker (recorded `timeout`),
// a worker that dies in a run is recorded `crashed`; either is replaced by
// a fresh fork. Workers die with the runner and hold no descriptor of its.
#pragma once

#include <string>
#include <vector>

#include "running/ensembleDirectory.h"
#include "running/evaluator.h"
#include "designs/sampling.h"

struct PoolSettings {
  int jobs = 1;            // workers
  double timeLimit = 60;   // seconds per run
  bool progress = true;    // on standard error
};

struct RunnerTotals {
  long long done = 0;     // runs recorded
  long long failed = 0;   // of them, not completed
  bool interrupted = false;
  std::string error;      // why the ensemble stopped early, when it did for a fault
  double seconds = 0;     // wall-clock
};

// Runs `variants` in `settings.jobs` workers and records each in `writer`
// as it finishes. SIGINT, SIGTERM and SIGHUP stop it cleanly: the runs
// under way are killed and left unrecorded, every finished one is kept.
RunnerTotals runInWorkers(const std::vector<const Variant*>& variants, Evaluator& evaluator, ResultWriter& writer,
                          const PoolSettings& settings);
