/*
 * Turns points of the unit cube into fitness by running the model. PolicyRuns maps each point to
 * decisions, has PolicyRunner run them in the scenarios, then reduces each measure to one
 * statistic per policy. The values of runs come back through the record files, so runs recorded
 * earlier and new ones are read the same way. Run numbers follow from the policy's number and the
 * scenario, so a resumed search must ask for its policies in the same order to find its runs.
 * Measures are indexed with the objectives first and the constraints after them.
 */
#include "search/policyRuns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "data/csvText.h"
#include "designs/designNames.h"
#include "designs/variantWorld.h"
#include "running/ensembleDirectory.h"
#include "running/fileText.h"
#include "running/modelEvaluator.h"
#include "running/runSet.h"

namespace fs = std::filesystem;

namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// Fitness of a policy that breaks a constraint or has no value: behind every
// feasible one, the further it is from feasible the further behind.
constexpr double infeasible = 1e30;

ChangeKind kindOf(const Factor& factor) { return factor.change == FactorChange::set ? ChangeKind::set : ChangeKind::scale; }

// p in 0..100 of sorted values, interpolated between the nearest two.
double percentileOf(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  // Needs at least one value, as size() - 1 would wrap on none. For p = 75 of {10, 20, 40}, `at`
  // is 1.5 and the result 20 + 0.5 * 20 = 30.
  const double at = p / 100 * static_cast<double>(values.size() - 1);
  const std::size_t low = static_cast<std::size_t>(std::floor(at));
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (at - static_cast<double>(low)) * (values[high] - values[low]);
}

// Which way is better for a measure: true when more is.
bool moreIsBetter(const SearchDesign& design, std::size_t measure) {
  if (measure < design.objectives.size()) return design.objectives[measure].sense == Sense::maximise;
  // A constraint with atLeast set wants more, otherwise less; this decides the direction of its
  // worst case and its regret.
  return design.constraints[measure - design.objectives.size()].atLeast.has_value();
}

const PolicyMeasure& measureAt(const SearchDesign& design, std::size_t measure) {
  if (measure < design.objectives.size()) return design.objectives[measure].measure;
  return design.constraints[measure - design.objectives.size()].measure;
}

}  // namespace

// The model run in the workers: the scenario's uncertainties as the
// design's factors (the first values of a variant), then each lever's change.
struct PolicyRunner::Evaluator final : ModelEvaluator {
  Evaluator(const SearchDesign& search, const Design& design, const fs::path& results)
      : ModelEvaluator(design, results), search_(search), uncertainties_(design.factors.size()) {}

  std::vector<Change> changesOf(const Variant& variant) const override {
    std::vector<Change> changes = worlds().changesOf(variant);
    // A variant's values are the uncertainties first and then the decisions, as PolicyRunner::run
    // joins them, so the levers are read from here on.
    std::size_t at = uncertainties_;
    for (const Lever& decided : search_.levers) {
      const Factor& factor = decided.factor;
      std::string argument;
      if (decided.startYears) {
        // The start year follows the lever's value. Without a pathEnd the change's last year is
        // its first.
        const int first = static_cast<int>(variant.values[at + 1]);
        argument = changeArgument(factor.input, inputValueText(variant.values[at]),
                                  ChangeYears{first, decided.pathEnd > 0 ? decided.pathEnd : first});
      } else {
        argument = factorArgument(factor, variant.values[at]);
      }
      // Read back from its argument as worldsim reads it, messages and all.
      changes.push_back(parseChangeArgument(kindOf(factor), argument));
      // Must advance by as many values as decisionsAt pushes for the lever, or the levers after it
      // would read the wrong ones.
      at += static_cast<std::size_t>(decided.coordinates());
    }
    return changes;
  }

  // Held by reference, so the design must outlive the runner.
  const SearchDesign& search_;
  std::size_t uncertainties_;
};

namespace {

// The design of the runs for their records: as many runs as the policies
// may make, numbered from 1 (the records of a run beyond are not whole).
Design withRuns(Design design, long long runs) {
  design.sampling = Sampling::random;
  // The cap comes before the narrowing, so the count fits an int.
  design.samples = static_cast<int>(std::min<long long>(runs, mostSearchRuns));
  return design;
}

}  // namespace

std::vector<Variant> scenarioPoints(const SearchDesign& design) {
  // One scenario of no values rather than none, so that each policy still gets a run and the
  // number of scenarios can be divided by.
  if (design.scenarios.uncertainties.empty()) return {Variant{1, 1, 0, {}, {}}};
  return makeVariants(runDesignOf(design));
}

std::vector<double> decisionsAt(const SearchDesign& design, const std::vector<double>& point) {
  std::vector<double> decisions;
  std::size_t at = 0;
  for (const Lever& decided : design.levers) {
    decisions.push_back(factorValue(decided.factor, point[at]));
    if (decided.startYears) {
      const int years = decided.lastStart - decided.firstStart + 1;
      // Splits the unit interval evenly among the start years: with firstStart 3 and lastStart 7,
      // 0.5 gives floor(2.5) = 2 and year 5. At 1.0 the floor is 5, past the last year, so the min
      // holds it to 4 and year 7.
      decisions.push_back(decided.firstStart + std::min(years - 1, static_cast<int>(std::floor(point[at + 1] * years))));
    }
    at += static_cast<std::size_t>(decided.coordinates());
  }
  return decisions;
}

// Members are initialised in the order they are declared, so the evaluator comes last and is built
// from the runDesign_ and runsDirectory_ already set, not from the moved-from arguments.
PolicyRunner::PolicyRunner(const SearchDesign& design, Design runDesign, fs::path runsDirectory, PoolSettings pool,
                           long long mostPolicies)
    : runDesign_(withRuns(std::move(runDesign), mostPolicies * static_cast<long long>(scenarioPoints(design).size()))),
      runsDirectory_(std::move(runsDirectory)),
      pool_(pool),
      scenarios_(scenarioPoints(design)),
      evaluator_(std::make_unique<Evaluator>(design, runDesign_, runsDirectory_)) {}

// Defined here, where Evaluator is complete, as the unique_ptr needs to delete it.
PolicyRunner::~PolicyRunner() = default;

// Makes a variant per policy and scenario, runs those not yet recorded, then reads the whole batch
// back from the status and outcomes files. Needs at least one policy, as the range of runs is
// taken from the first and last variant.
std::vector<std::vector<PolicyRunner::RunValues>> PolicyRunner::run(const std::vector<std::vector<double>>& decisions,
                                                                   long long first) {
  const std::size_t scenarioCount = scenarios_.size();
  // The last policy's last run must lie within the run design: policies 21 to 40 in 10 scenarios
  // need 400 runs.
  if ((first + static_cast<long long>(decisions.size()) - 1) * static_cast<long long>(scenarioCount) > runDesign_.samples)
    throw std::runtime_error("the search asks for more runs than its budget allows (" + std::to_string(runDesign_.samples) + ")");
  std::vector<Variant> variants;
  for (std::size_t p = 0; p < decisions.size(); ++p) {
    const long long number = first + static_cast<long long>(p);
    for (std::size_t s = 0; s < scenarioCount; ++s) {
      Variant variant;
      // With 4 scenarios, policy 3 in scenario 1 (from 0) gets run 2 * 4 + 1 + 1 = 10.
      variant.run = static_cast<int>((number - 1) * static_cast<long long>(scenarioCount) + static_cast<long long>(s) + 1);
      variant.block = static_cast<int>(number);
      variant.point = static_cast<int>(s);
      variant.values = scenarios_[s].values;
      variant.values.insert(variant.values.end(), decisions[p].begin(), decisions[p].end());
      variants.push_back(std::move(variant));
    }
  }
  {
    // The writer is made before `finished` is asked, as it is what fills the set with the runs
    // already recorded. The block ends the writer's life before the files are read.
    RunSet finished(runDesign_.samples);
    ResultWriter writer(runsDirectory_, runDesign_, finished);
    std::vector<const Variant*> todo;
    for (const Variant& variant : variants)
      if (!finished.contains(variant.run)) todo.push_back(&variant);
    RunnerTotals totals;
    // A bar for a batch long enough to wait for, where progress is shown.
    PoolSettings pool = pool_;
    pool.progress = pool_.progress && todo.size() >= 1000;
    if (!todo.empty()) totals = runInWorkers(todo, *evaluator_, writer, pool);
    // Closed before either throw, so that the finished runs stay recorded; a fault is reported
    // ahead of an interruption.
    writer.close();
    if (!totals.error.empty()) throw std::runtime_error(totals.error);
    if (totals.interrupted) throw SearchInterrupted("interrupted");
  }
  runs_ += static_cast<long long>(variants.size());

  // The batch's records, its runs being first .. last: the writer, closed,
  // left every record whole.
  const int firstRun = variants.front().run, lastRun = variants.back().run;
  std::map<std::string, std::size_t> outcomeIndex;
  for (std::size_t o = 0; o < runDesign_.outcomes.size(); ++o) outcomeIndex[runDesign_.outcomes[o].name] = o;
  std::vector<std::vector<RunValues>> values(decisions.size(), std::vector<RunValues>(scenarioCount));
  const auto of = [&](int run) -> RunValues& {
    // A batch's runs are consecutive: with firstRun 9 and 4 scenarios, run 14 is i = 5, so policy
    // 1 of the batch in scenario 1, both from 0.
    const auto i = static_cast<std::size_t>(run - firstRun);
    return values[i / scenarioCount][i % scenarioCount];
  };
  // An outcome without a row in the file stays without a value.
  for (auto& policy : values)
    for (RunValues& run : policy) run.outcomes.assign(runDesign_.outcomes.size(), std::nullopt);
  forEachFileLine(runsDirectory_ / ensembleFiles::status, [&](std::string_view line, std::uint64_t, bool whole) {
    const int run = leadingRun(line);
    // The file also holds the runs of other batches, which are passed over.
    if (!whole || run < firstRun || run > lastRun) return;
    const std::optional<StatusRow> row = parseStatusLine(line);
    of(run).completed = row && row->status == "completed";
  });
  forEachFileLine(runsDirectory_ / ensembleFiles::outcomes, [&](std::string_view line, std::uint64_t, bool whole) {
    const int run = leadingRun(line);
    if (!whole || run < firstRun || run > lastRun) return;
    const std::vector<std::string> fields = splitCsvLine(line);
    if (fields.size() != 3) return;
    const auto index = outcomeIndex.find(fields[1]);
    if (index != outcomeIndex.end()) of(run).outcomes[index->second] = parseReal(fields[2]);
  });
  // A run that did not complete may have left outcome rows; they are dropped so that no statistic
  // uses them.
  for (auto& policy : values)
    for (RunValues& run : policy)
      if (!run.completed) run.outcomes.assign(runDesign_.outcomes.size(), std::nullopt);
  return values;
}

long long mostPolicies(const SearchDesign& design) {
  const int generations = design.search.generationBudget();
  const long long scenarios = static_cast<long long>(scenarioPoints(design).size());
  if (generations == 0) return mostSearchRuns / scenarios;  // a budget of time
  // The first population is generation 0, hence the + 1: a population of 20 over 10 generations
  // makes 220 policies.
  return static_cast<long long>(design.search.population) * (generations + 1);
}

std::size_t decisionCount(const SearchDesign& design) {
  std::size_t n = 0;
  for (const Lever& decided : design.levers) n += static_cast<std::size_t>(decided.coordinates());
  return n;
}

// The design is kept by reference and must outlive this object. best_ has a slot for each measure,
// but only those of regrets are ever filled.
PolicyRuns::PolicyRuns(const SearchDesign& design, fs::path runsDirectory, PoolSettings pool,
                       std::function<void(const std::vector<EvaluatedPolicy>&)> recorded)
    : design_(design),
      runner_(design, runDesignOf(design), std::move(runsDirectory), pool, mostPolicies(design)),
      recorded_(std::move(recorded)),
      best_(design.objectives.size() + design.constraints.size()) {}

std::size_t PolicyRuns::dimension() const { return decisionCount(design_); }

// Works in passes over the batch: decisions, runs, a value per measure and scenario, the best
// values for the regrets, then statistics and fitness. The pass for the best values must see the
// whole batch before a regret is taken.
std::vector<std::vector<double>> PolicyRuns::fitness(const std::vector<std::vector<double>>& policies, int generation) {
  const std::size_t scenarioCount = runner_.scenarios().size();
  std::vector<EvaluatedPolicy> batch;
  std::vector<std::vector<double>> decisions;
  for (const std::vector<double>& point : policies) {
    EvaluatedPolicy policy;
    // Numbering goes on from the earlier batches, so no two policies share run numbers.
    policy.number = static_cast<long long>(evaluated_.size() + batch.size() + 1);
    policy.generation = generation;
    policy.point = point;
    policy.decisions = decisionsAt(design_, point);
    decisions.push_back(policy.decisions);
    batch.push_back(std::move(policy));
  }

  const std::size_t measures = design_.objectives.size() + design_.constraints.size();
  bool needsRuns = false;
  // When every measure is a lever's value, the model is not run at all.
  for (std::size_t m = 0; m < measures; ++m) needsRuns = needsRuns || measureAt(design_, m).measure.has_value();

  // values[policy][measure][scenario]
  std::vector<std::vector<std::vector<double>>> values(
      batch.size(), std::vector<std::vector<double>>(measures, std::vector<double>(scenarioCount, missing)));
  if (needsRuns) {
    const std::vector<std::vector<PolicyRunner::RunValues>> runs = runner_.run(decisions, batch.front().number);
    std::map<std::string, std::size_t> outcomeIndex;
    for (std::size_t o = 0; o < runner_.runDesign().outcomes.size(); ++o) outcomeIndex[runner_.runDesign().outcomes[o].name] = o;
    for (std::size_t p = 0; p < batch.size(); ++p) {
      for (std::size_t s = 0; s < scenarioCount; ++s) {
        const PolicyRunner::RunValues& run = runs[p][s];
        // The values of a failed run stay NaN, which is how the statistics below know to leave the
        // scenario out.
        if (!run.completed) {
          ++batch[p].failedRuns;
          continue;
        }
        for (std::size_t m = 0; m < measures; ++m) {
          const PolicyMeasure& measure = measureAt(design_, m);
          if (!measure.measure) continue;
          std::vector<std::optional<double>> read;
          // The values must stand in the order of outcomes(), which the measure's operands index.
          for (const std::string& name : measure.measure->outcomes()) read.push_back(run.outcomes[outcomeIndex.at(name)]);
          if (const std::optional<double> value = measure.measure->value(read)) values[p][m][s] = *value;
        }
      }
    }
  }

  // The best of each scenario, for the regrets, with this batch's values.
  for (std::size_t m = 0; m < measures; ++m) {
    if (measureAt(design_, m).statistic != RobustStatistic::regret || !measureAt(design_, m).measure) continue;
    std::vector<double>& best = best_[m];
    if (best.empty()) best.assign(scenarioCount, missing);
    for (std::size_t p = 0; p < batch.size(); ++p)
      for (std::size_t s = 0; s < scenarioCount; ++s) {
        const double v = values[p][m][s];
        if (std::isnan(v)) continue;
        // best_ lasts across batches and only improves, so a regret is taken against the policies
        // up to and including its own batch; those of earlier batches are not worked out again.
        if (std::isnan(best[s]) || (moreIsBetter(design_, m) ? v > best[s] : v < best[s])) best[s] = v;
      }
  }

  std::vector<std::vector<double>> fitness;
  for (std::size_t p = 0; p < batch.size(); ++p) {
    EvaluatedPolicy& policy = batch[p];
    for (std::size_t m = 0; m < measures; ++m) {
      const PolicyMeasure& measure = measureAt(design_, m);
      double result = missing;
      if (!measure.measure) {
        // A lever's value: the value coordinate of its decisions.
        std::size_t at = 0;
        // A lever may take more than one coordinate, so its index becomes an offset by adding up
        // the levers before it.
        for (int l = 0; l < measure.lever; ++l) at += static_cast<std::size_t>(design_.levers[static_cast<std::size_t>(l)].coordinates());
        result = policy.decisions[at];
      } else {
        const std::vector<double>& all = values[p][m];
        std::vector<double> present;
        for (double v : all)
          if (!std::isnan(v)) present.push_back(v);
        const bool more = moreIsBetter(design_, m);
        switch (measure.statistic) {
          case RobustStatistic::share: {
            double holds = 0;
            for (double v : present) holds += v;
            // Divides by all scenarios, so a failed run counts as one where the condition does not
            // hold: 3 that hold and 1 failed give 0.75. With no values at all the share is 0, not
            // NaN.
            result = holds / static_cast<double>(scenarioCount);
            break;
          }
          case RobustStatistic::mean:
            if (!present.empty()) {
              double sum = 0;
              for (double v : present) sum += v;
              result = sum / static_cast<double>(present.size());
            }
            break;
          case RobustStatistic::percentile:
            if (!present.empty()) result = percentileOf(present, measure.percentile);
            break;
          case RobustStatistic::worst:
            if (!present.empty()) result = more ? *std::min_element(present.begin(), present.end()) : *std::max_element(present.begin(), present.end());
            break;
          case RobustStatistic::regret:
            for (std::size_t s = 0; s < scenarioCount; ++s) {
              if (std::isnan(all[s])) continue;
              // Never below 0, as best_ already takes in this value. The largest over the
              // scenarios is kept: where more is better, bests {5, 8} and values {4, 5} give 3.
              const double regret = more ? best_[m][s] - all[s] : all[s] - best_[m][s];
              if (std::isnan(result) || regret > result) result = regret;
            }
            break;
        }
      }
      (m < design_.objectives.size() ? policy.objectives : policy.constraints).push_back(result);
    }
    double violation = 0;
    for (std::size_t c = 0; c < design_.constraints.size(); ++c) {
      const double v = policy.constraints[c];
      const Constraint& constraint = design_.constraints[c];
      if (std::isnan(v)) {
        // Without a value there is no distance to measure, so a fixed 1 is added.
        violation += 1;
        continue;
      }
      if (constraint.atLeast && v < *constraint.atLeast) violation += *constraint.atLeast - v;
      if (constraint.atMost && v > *constraint.atMost) violation += v - *constraint.atMost;
    }
    for (double v : policy.objectives)
      if (std::isnan(v)) violation += 1;
    policy.feasible = violation == 0;
    for (std::size_t o = 0; o < design_.objectives.size(); ++o) {
      const double v = policy.objectives[o];
      // Each objective gets the same penalty, so infeasible policies rank by violation alone: a
      // value of 0.7 against atLeast 0.9 gives about 1.2e30. Feasible values are negated where
      // maximised, so that less is better.
      policy.fitness.push_back(!policy.feasible ? infeasible * (1 + violation)
                               : design_.objectives[o].maximised() ? -v : v);
    }
    fitness.push_back(policy.fitness);
  }
  // Stored before the callback, so evaluated() already includes the batch when it runs.
  evaluated_.insert(evaluated_.end(), batch.begin(), batch.end());
  if (recorded_) recorded_(batch);
  return fitness;
}
