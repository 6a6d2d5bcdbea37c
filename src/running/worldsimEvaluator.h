// Variants run by a worldsim program (another build of the model, given
// with --worldsim): one process per run, in a scratch directory of its own
// whose data.csv gives the run's outcomes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "designs/design.h"
#include "running/ensembleDirectory.h"
#include "running/evaluator.h"
#include "designs/runOutcomes.h"

// The worldsim command line of one variant (without the program).
std::vector<std::string> worldsimArguments(const Design& design, const Variant& variant,
                                           const std::filesystem::path& runDirectory);

// The scratch directory of an ensemble's runs, removed by the destructor:
// under $TMPDIR when it is set (Slurm points it at a node's local disk),
// else in memory (/dev/shm), else under /tmp. Its name holds the runner's
// process id: making one also removes those of runners that no longer
// exist, which a SIGKILL left behind.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  pid_t owner_;
};

class WorldsimEvaluator final : public Evaluator {
 public:
  // The design's kept runs write into `resultsDirectory`/reports/run-N.
  WorldsimEvaluator(const Design& design, std::filesystem::path program, std::filesystem::path resultsDirectory);
  EvaluatedRun evaluate(const Variant& variant) override;

 private:
  const Design& design_;
  std::filesystem::path program_, resultsDirectory_;
  OutcomeReader reader_;
  ScratchDirectory scratch_;
  std::string data_;  // a run's data.csv, its storage reused
};
