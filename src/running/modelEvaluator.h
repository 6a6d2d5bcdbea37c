// Variants run by the model in the worker process itself: each variant's
// world made in memory from the base world read once, run through the run
// library with only the observer of the values the design keeps; no
// report, console or file, but for the runs whose reports the design keeps.
#pragma once

#include <filesystem>

#include "designs/design.h"
#include "running/ensembleDirectory.h"
#include "running/evaluator.h"
#include "designs/keptValues.h"
#include "designs/variantWorld.h"

class ModelEvaluator : public Evaluator {
 public:
  // Reads the world and the scenario files (throws RunError or
  // ScenarioError when one cannot be read). The reports of the design's
  // kept runs go into `resultsDirectory`/reports/run-N.
  ModelEvaluator(const Design& design, std::filesystem::path resultsDirectory);
  EvaluatedRun evaluate(const Variant& variant) override;

 protected:
  // The changes that make `variant`'s world: by default the design's
  // scenario files' and one for each of its factors.
  virtual std::vector<Change> changesOf(const Variant& variant) const { return worlds_.changesOf(variant); }
  const VariantWorlds& worlds() const { return worlds_; }

 private:
  // How the run ended; what it keeps into `kept` when it completed.
  RunResult run(const Variant& variant, KeptOfRun& kept);

  const Design& design_;
  std::filesystem::path resultsDirectory_;
  VariantWorlds worlds_;
  KeptValues kept_;
};
