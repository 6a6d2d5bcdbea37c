// What the ensemble keeps of one run: its outcomes, taken from the data file
// that worldsim --data writes, and the rows of the variables kept whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designs/design.h"
#include "designs/evaluatedRun.h"

class OutcomeReader {
 public:
  explicit OutcomeReader(const Design& design);

  // Reads the text of a run's data.csv (year,country,variable,value).
  KeptOfRun read(std::string_view dataCsv, int run) const;

 private:
  // The few names looked for are compared directly: most of the file's
  // rows are of other variables and are passed over at the cost of finding
  // their commas.
  std::vector<Outcome> outcomes_;
  bool keepAllVariables_ = false;
  std::vector<std::string> keptVariables_, keptCountries_;  // empty countries: all
  std::vector<std::string> wantedVariables_;  // of the outcomes and the kept data
};
