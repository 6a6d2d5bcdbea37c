// What a design keeps of a run, taken from the model state as the run goes:
// the variables of its outcomes and of its [data] table, for the countries
// asked, at the moments of the year the data file takes them. The outcomes
// and rows are those that reading the run's data file would give.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "data/variables.h"
#include "ensemble/design.h"
#include "ensemble/evaluatedRun.h"
#include "run/runObserver.h"

class KeptValues final : public RunObserver {
 public:
  explicit KeptValues(const Design& design);

  void observe(RunMoment moment, const ModelState& state, int country) override;

  // The outcomes and data rows of the run observed, numbered `run`.
  KeptOfRun kept(int run) const;
  // Forgets the values taken, for the next run.
  void clear();

 private:
  struct Series {
    std::size_t variable;  // in variables()
    int country;           // 0 (world) .. 7
    bool inData = false;   // a row of data.csv, else only an outcome's
    std::array<double, lastModelYear + 1> values{};
    std::array<bool, lastModelYear + 1> taken{};
  };
  int seriesOf(std::size_t variable, int country);

  std::vector<Outcome> outcomes_;
  std::vector<Series> series_;
  std::vector<int> outcomeSeries_;                  // by outcome
  std::vector<std::vector<std::size_t>> byMoment_;  // series taken at each moment
};
