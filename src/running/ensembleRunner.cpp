/*
 * Chooses the evaluator, hands variants, evaluator and writer to the worker pool, and makes the
 * run list of a resume by walking the design's whole sequence and passing over what is finished.
 */
#include "running/ensembleRunner.h"

#include <memory>

#include "running/modelEvaluator.h"
#include "running/worldsimEvaluator.h"

RunnerTotals runVariants(const Design& design, VariantSource& variants, ResultWriter& writer,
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

RemainingRuns::RemainingRuns(const Design& design, long long first, long long last, const RunSet& finished)
    : stream_(design, UnitPoints::dropped), first_(first), last_(last), finished_(finished) {
  // Counted up front from `finished`, which is kept by reference and so must outlive this object.
  // With first 1, last 5 and runs 2 and 5 finished, size_ is 3.
  for (long long run = first; run <= last; ++run)
    if (!finished.contains(run)) ++size_;
}

bool RemainingRuns::next(Variant& variant) {
  // Ends after the last missing run without sampling the rest of the design.
  if (given_ == size_) return false;
  while (stream_.next(variant)) {
    if (variant.run > last_) return false;
    if (variant.run >= first_ && !finished_.contains(variant.run)) {
      ++given_;
      return true;
    }
  }
  return false;
}
