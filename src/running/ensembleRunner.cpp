#include "running/ensembleRunner.h"

#include <memory>

#include "running/modelEvaluator.h"
#include "running/worldsimEvaluator.h"

RunnerTotals runVariants(const Design& design, const std::vector<const Variant*>& variants, ResultWriter& writer,
                         const RunnerSettings& settings) {
  std::unique_ptr<Evaluator> evaluator;
  if (settings.worldsim.empty()) {
    evaluator = std::make_unique<ModelEvaluator>(design, settings.resultsDirectory);
  } else {
    evaluator = std::make_unique<WorldsimEvaluator>(design, settings.worldsim, settings.resultsDirectory);
  }
  PoolSettings pool;
  pool.jobs = settings.jobs;
  pool.timeLimit = settings.timeLimit;
  pool.progress = settings.progress;
  return runInWorkers(variants, *evaluator, writer, pool);
}
