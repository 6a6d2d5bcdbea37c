// What the ensemble keeps of one run: its outcomes, taken from the data file
// that worldsim --data writes, and the rows of the variables kept whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ensemble/design.h"

struct KeptOfRun {
  std::vector<std::optional<double>> outcomes;  // by outcome; empty where the data had no value
  std::string dataRows;  // "run,year,country,variable,value" lines of the kept variables
};

class OutcomeReader {
 public:
  explicit OutcomeReader(const Design& design);

  // Reads the text of a run's data.csv (year,country,variable,value).
  KeptOfRun read(std::string_view dataCsv, int run) const;

 private:
  bool keepsRow(std::string_view variable, std::string_view country) const;

  std::vector<Outcome> outcomes_;
  // The outcomes that read a variable of a country, keyed "variable,country".
  std::unordered_map<std::string, std::vector<int>> outcomesOf_;
  bool keepAllVariables_ = false;
  std::unordered_set<std::string> keptVariables_, keptCountries_;
};
