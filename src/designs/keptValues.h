// What a design keeps of a run: its outcomes and the rows of its [data]
// variables, from the values a VariableCollector took as the run went; the
// same outcomes and rows as reading the run's data file would give.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/variableCollector.h"
#include "designs/design.h"
#include "designs/evaluatedRun.h"

class KeptValues {
 public:
  explicit KeptValues(const Design& design);

  // A collector of the variables the design keeps, for one run.
  VariableCollector collector() const;

  // The outcomes and data rows of run `run`, whose values `values` took.
  KeptOfRun of(const VariableCollector& values, int run) const;

 private:
  std::vector<Outcome> outcomes_;
  std::vector<std::string> collected_;   // the variables collected; none: all
  std::vector<std::string> dataVariables_, dataCountries_;  // as the design has them
  bool allData_ = false;
};
