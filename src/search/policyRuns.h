// The policies of a search run by the model: each policy in every scenario,
// the runs of a batch of policies together in the ensembles' worker pool
// (time limit and crash isolation included) and recorded as they finish in
// the search's runs/ directory, then each policy's objectives and
// constraints as statistics over its scenarios.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "designs/sampling.h"
#include "running/workerPool.h"
#include "search/evolve.h"
#include "search/searchDesign.h"

// A search stopped by SIGINT, SIGTERM or SIGHUP; the runs finished are kept.
struct SearchInterrupted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct EvaluatedPolicy {
  long long number = 0;             // 1, 2, ... in the order evaluated
  int generation = 0;
  std::vector<double> point;        // in the unit cube of the decisions
  std::vector<double> decisions;    // by decisionNames
  std::vector<double> objectives;   // in their own units and sense; NaN without a value
  std::vector<double> constraints;
  int failedRuns = 0;               // scenarios whose run did not complete
  bool feasible = true;             // every constraint met and every objective a number
  std::vector<double> fitness;      // what the algorithm minimised
};

// The scenarios of a design: its uncertainties' sampled points (one point
// of no values when it has none).
std::vector<Variant> scenarioPoints(const SearchDesign& design);

// The decisions a point of the unit cube stands for, by decisionNames.
std::vector<double> decisionsAt(const SearchDesign& design, const std::vector<double>& point);

// The runs of policies in every scenario, recorded in a runs/ directory as
// the ensembles record theirs; policy N's run in scenario s (from 0) is run
// (N - 1) S + s + 1. Runs found recorded there are not made again.
class PolicyRunner {
 public:
  // `runDesign` as runDesignOf gives it, perhaps with [data] variables;
  // `mostPolicies` bounds the policies it may be asked to run.
  PolicyRunner(const SearchDesign& design, Design runDesign, std::filesystem::path runsDirectory, PoolSettings pool,
               long long mostPolicies);
  ~PolicyRunner();

  struct RunValues {
    bool completed = false;
    std::vector<std::optional<double>> outcomes;  // by runDesign().outcomes
  };
  // The runs of policies `first`, `first` + 1, ... with `decisions` (by
  // decisionNames): [policy][scenario]. Throws SearchInterrupted, or
  // std::runtime_error for a fault of the runner.
  std::vector<std::vector<RunValues>> run(const std::vector<std::vector<double>>& decisions, long long first);

  const Design& runDesign() const { return runDesign_; }
  const std::vector<Variant>& scenarios() const { return scenarios_; }
  const std::filesystem::path& directory() const { return runsDirectory_; }
  long long runs() const { return runs_; }  // made or found recorded

 private:
  struct Evaluator;
  Design runDesign_;
  std::filesystem::path runsDirectory_;
  PoolSettings pool_;
  std::vector<Variant> scenarios_;
  std::unique_ptr<Evaluator> evaluator_;
  long long runs_ = 0;
};

class PolicyRuns final : public PolicyBatch {
 public:
  // Runs into `runsDirectory`; `recorded` is called with each batch of
  // policies once it is evaluated.
  PolicyRuns(const SearchDesign& design, std::filesystem::path runsDirectory, PoolSettings pool,
             std::function<void(const std::vector<EvaluatedPolicy>&)> recorded);

  std::size_t dimension() const override;
  std::size_t objectives() const override { return design_.objectives.size(); }
  std::vector<std::vector<double>> fitness(const std::vector<std::vector<double>>& policies, int generation) override;

  const std::vector<EvaluatedPolicy>& evaluated() const { return evaluated_; }
  long long runs() const { return runner_.runs(); }
  const std::vector<Variant>& scenarios() const { return runner_.scenarios(); }

 private:
  const SearchDesign& design_;
  PolicyRunner runner_;
  std::function<void(const std::vector<EvaluatedPolicy>&)> recorded_;
  std::vector<EvaluatedPolicy> evaluated_;
  // The best value of each regret objective in each scenario so far.
  std::vector<std::vector<double>> best_;
};

// Runs a search may make at most: with a budget of time, as many as fit
// (the records of each take a bit in memory).
inline constexpr long long mostSearchRuns = 100'000'000;

// The policies a search's budget lets it evaluate.
long long mostPolicies(const SearchDesign& design);

// The number of decisions of a design's levers (the dimension of its search).
std::size_t decisionCount(const SearchDesign& design);
