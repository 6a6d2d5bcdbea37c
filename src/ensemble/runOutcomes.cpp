/*
 * Takes one run's data file as text and picks out in a single pass what the ensemble keeps of it.
 * The constructor indexes the design's outcomes by the variable and country they read, so a row
 * finds its outcomes with one lookup. read then copies the kept rows and adds values to one
 * accumulator per outcome. All running state is local to read, which is const, so one reader can
 * serve run after run.
 */
#include "ensemble/runOutcomes.h"

#include "ensemble/csvText.h"

namespace {

struct Accumulator {
  double sum = 0;    // mean
  int count = 0;
  int lastYear = 0;  // at a year, last
  double last = 0;
};

// The comma keeps the pair unambiguous, since names hold none.
std::string key(std::string_view variable, std::string_view country) {
  std::string text(variable);
  text += ',';
  text += country;
  return text;
}

}  // namespace

OutcomeReader::OutcomeReader(const Design& design) : outcomes_(design.outcomes) {
  for (std::size_t i = 0; i < outcomes_.size(); ++i)
    outcomesOf_[key(outcomes_[i].variable, outcomes_[i].country)].push_back(static_cast<int>(i));
  // With "*" the set below holds just that sign, so keepsRow has to test this flag first.
  keepAllVariables_ = design.dataVariables.size() == 1 && design.dataVariables[0] == "*";
  keptVariables_.insert(design.dataVariables.begin(), design.dataVariables.end());
  keptCountries_.insert(design.dataCountries.begin(), design.dataCountries.end());
}

bool OutcomeReader::keepsRow(std::string_view variable, std::string_view country) const {
  if (!keepAllVariables_ && !keptVariables_.contains(std::string(variable))) return false;
  return keptCountries_.empty() || keptCountries_.contains(std::string(country));
}

KeptOfRun OutcomeReader::read(std::string_view dataCsv, int run) const {
  std::vector<Accumulator> sums(outcomes_.size());
  KeptOfRun kept;
  const std::string runField = std::to_string(run) + ",";
  const bool keepsData = keepAllVariables_ || !keptVariables_.empty();
  bool header = true;
  forEachLine(dataCsv, [&](std::string_view line, std::size_t) {
    if (header) {
      header = false;
      return;
    }
    // year,country,variable,value: names hold no commas.
    const std::size_t c1 = line.find(','), c2 = line.find(',', c1 + 1), c3 = line.find(',', c2 + 1);
    if (c3 == std::string_view::npos) return;
    const std::string_view country = line.substr(c1 + 1, c2 - c1 - 1);
    const std::string_view variable = line.substr(c2 + 1, c3 - c2 - 1);
    // The line is copied as it stands, so no digits change: for run 7, 2000,World,x,1.5 becomes
    // 7,2000,World,x,1.5.
    if (keepsData && keepsRow(variable, country)) {
      kept.dataRows += runField;
      kept.dataRows += line;
      kept.dataRows += '\n';
    }
    const auto found = outcomesOf_.find(key(variable, country));
    if (found == outcomesOf_.end()) return;
    const std::optional<long long> year = parseInteger(line.substr(0, c1));
    const std::optional<double> value = parseReal(line.substr(c3 + 1));
    // A value that cannot be read is left out of count too, so it does not pull the mean down.
    if (!year || !value) return;
    for (int i : found->second) {
      const Outcome& outcome = outcomes_[i];
      if (*year < outcome.firstYear || *year > outcome.lastYear) continue;
      Accumulator& sum = sums[i];
      sum.sum += *value;
      ++sum.count;
      // last goes by the greatest year, not by the order of the rows; of two rows for one year the
      // later wins.
      if (*year >= sum.lastYear) {
        sum.lastYear = static_cast<int>(*year);
        sum.last = *value;
      }
    }
  });
  for (std::size_t i = 0; i < outcomes_.size(); ++i) {
    const Accumulator& sum = sums[i];
    // An empty entry keeps kept.outcomes in step with outcomes_, index by index, and spares the
    // mean a division by zero.
    if (sum.count == 0) {
      kept.outcomes.emplace_back();
    } else if (outcomes_[i].statistic == Statistic::mean) {
      kept.outcomes.emplace_back(sum.sum / sum.count);
    } else {
      kept.outcomes.emplace_back(sum.last);
    }
  }
  return kept;
}
