/*
 * Decides from a design which variables a run must collect, then turns the collected values into
 * the design's outcomes and CSV rows. The constructor settles the names once; collector() hands
 * them to a new collector before a run, and of() reads that collector afterwards. Neither changes
 * the object, so one can serve many runs.
 */
#include "designs/keptValues.h"

#include <algorithm>
#include <charconv>

#include "designs/outcomeName.h"
#include "model/countryIds.h"

namespace {

bool holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

KeptValues::KeptValues(const Design& design)
    : outcomes_(design.outcomes), dataVariables_(design.dataVariables), dataCountries_(design.dataCountries) {
  // Only a lone "*" means all variables; beside other names it is compared like an ordinary name.
  allData_ = dataVariables_.size() == 1 && dataVariables_[0] == "*";
  if (!allData_) collected_ = dataVariables_;
  for (const Outcome& outcome : outcomes_)
    for (const Variable* variable : outcome.expression->variables())
      if (!allData_ && !holds(collected_, variable->name)) collected_.emplace_back(variable->name);
}

VariableCollector KeptValues::collector() const {
  const std::vector<std::string_view> names(collected_.begin(), collected_.end());
  return VariableCollector(names);
}

KeptOfRun KeptValues::of(const VariableCollector& values, int run) const {
  KeptOfRun kept;
  // One entry per outcome, with a value or without, so positions match outcomes_.
  for (const Outcome& outcome : outcomes_) kept.outcomes.push_back(outcomeValue(outcome, values));
  if (dataVariables_.empty()) return kept;
  const std::string runField = std::to_string(run) + ",";
  char number[32];
  for (const VariableCollector::Row& row : values.rows()) {
    const std::string_view country = countryId(row.country);
    // Drops variables that were collected only because an outcome needs them.
    if (!allData_ && !holds(dataVariables_, row.variable->name)) continue;
    if (!dataCountries_.empty() && !holds(dataCountries_, country)) continue;
    // As the data file writes it: year,country,variable,value.
    kept.dataRows += runField;
    kept.dataRows += std::to_string(row.year);
    kept.dataRows += ',';
    kept.dataRows += country;
    kept.dataRows += ',';
    kept.dataRows += row.variable->name;
    kept.dataRows += ',';
    // to_chars writes no terminating null, so the pointer it returns marks where the text ends.
    kept.dataRows.append(number, std::to_chars(number, number + sizeof number, row.value).ptr);
    kept.dataRows += '\n';
  }
  return kept;
}
