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

RunnerTotals runVariants(const Design& design, VariantSource& variants, ResultWriter& writer,
                         const RunnerSettings& settings);

// The runs of a design from its `first` to its `last` (numbers 1 ..) that
// `finished` lacks, in the design's order, made as they are taken: held
// are the sampler's state and `finished`, a bit a run.
class RemainingRuns final : public VariantSource {
 public:
  RemainingRuns(const Design& design, long long first, long long last, const RunSet& finished);
  bool next(Variant& variant) override;
  long long size() const override { return size_; }

 private:
  VariantStream stream_;
  long long first_, last_;
  const RunSet& finished_;
  long long size_ = 0, given_ = 0;
};
