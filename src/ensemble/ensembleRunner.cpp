/*
 * Hands the variants to runInWorkers together with a WorldsimEvaluator and a copy of the job
 * count, time limit and progress flag; the evaluator lives until that call returns.
 */
#include "ensemble/ensembleRunner.h"

#include <memory>

#include "ensemble/worldsimEvaluator.h"

RunnerTotals runVariants(const Design& design, const std::vector<const Variant*>& variants, ResultWriter& writer,
                         const RunnerSettings& settings) {
  std::unique_ptr<Evaluator> evaluator = std::make_unique<WorldsimEvaluator>(design, settings.worldsim);
  PoolSettings pool;
  pool.jobs = settings.jobs;
  pool.timeLimit = settings.timeLimit;
  pool.progress = settings.progress;
  return runInWorkers(variants, *evaluator, writer, pool);
}
