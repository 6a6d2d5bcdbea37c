// The runner's worker processes, forked from it once the design and the
// world are read: each takes variants over a socket (the variants
// themselves, so that the runner holds only those under way), runs them
// with the evaluator and sends back their records, which the runner
// writes. A run over its time limit is ended by killing its worker
// (recorded `timeout`), a worker that dies in a run is recorded `crashed`;
// either is replaced by a fresh fork. Workers die with the runner and hold
// no descriptor of its.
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

// The variants to run, taken one at a time as workers are free, so that
// only those under way are held.
class VariantSource {
 public:
  virtual ~VariantSource() = default;
  // The next variant into `variant`; false when none is left.
  virtual bool next(Variant& variant) = 0;
  // How many it gives in all.
  virtual long long size() const = 0;
};

// The variants of a list held elsewhere.
class HeldVariants final : public VariantSource {
 public:
  explicit HeldVariants(const std::vector<const Variant*>& variants) : variants_(variants) {}
  bool next(Variant& variant) override {
    if (next_ == variants_.size()) return false;
    variant = *variants_[next_++];
    return true;
  }
  long long size() const override { return static_cast<long long>(variants_.size()); }

 private:
  const std::vector<const Variant*>& variants_;
  std::size_t next_ = 0;
};

// Runs the variants of `variants` in `settings.jobs` workers, each sent to
// a worker as it is free, and records each in `writer` as it finishes.
// SIGINT, SIGTERM and SIGHUP stop it cleanly: the runs under way are killed
// and left unrecorded, every finished one is kept.
RunnerTotals runInWorkers(VariantSource& variants, Evaluator& evaluator, ResultWriter& writer,
                          const PoolSettings& settings);
RunnerTotals runInWorkers(const std::vector<const Variant*>& variants, Evaluator& evaluator, ResultWriter& writer,
                          const PoolSettings& settings);
