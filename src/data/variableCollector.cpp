/*
 * Turns a choice of variable names into a work list for each moment of the year, then copies
 * values from the model state into memory as the run announces those moments. The constructor
 * settles what is kept. After that, watches and observe consult just the work list, while value
 * and rows read the stored arrays through the taken flags.
 */
#include "data/variableCollector.h"

#include <algorithm>
#include <stdexcept>
#include <string>


VariableCollector::VariableCollector(std::span<const std::string_view> names, AgeSet ages)
    : byMoment_(runMomentCount) {
  std::vector<bool> wanted(variables().size());
  for (size_t i = 0; i < wanted.size(); ++i) {
    const Variable& variable = variables()[i];
    wanted[i] = (names.empty() && inSelection(variable, AgeSet::none)) ||
                (ages != AgeSet::none && variable.set == ages);
  }
  for (std::string_view name : names) {
    const Variable* variable = findVariable(name);
    if (variable == nullptr) {
      throw std::invalid_argument("no variable is named '" + std::string(name) +
                                  "' (docs/variables.md lists them)");
    }
    // findVariable returns a pointer into the array that variables() spans, so the subtraction
    // gives its index. Setting a flag keeps a name given twice just once.
    wanted[static_cast<size_t>(variable - variables().data())] = true;
  }
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (!wanted[i]) continue;
    const Variable& variable = variables()[i];
    for (int k = 0; k <= countryCount; ++k) {
      if (hasRowFor(variable.scope, k)) {
        // kept_.size() is the index this variable gets from the push_back after the loop, so the
        // pairs have to be recorded first.
        byMoment_[static_cast<size_t>(variable.moment)].push_back({kept_.size(), k});
      }
    }
    kept_.push_back(Kept{&variable});
  }
}

bool VariableCollector::watches(RunMoment moment) const {
  return !byMoment_[static_cast<size_t>(moment)].empty();
}

void VariableCollector::observe(RunMoment moment, const ModelState& state, int country) {
  const int year = state.year;
  if (year < 1 || year > finalYear) return;
  for (const auto& [index, k] : byMoment_[static_cast<size_t>(moment)]) {
    // The stocks are taken country by country, each just before it invests.
    if (moment == RunMoment::stocksEntry && k != country) continue;
    Kept& kept = kept_[index];
    kept.values[k][year] = kept.variable->value(state, k);
    // The flag tells a stored 0 from a year the run did not reach.
    kept.taken[k][year] = true;
  }
}

std::optional<double> VariableCollector::value(std::string_view name, int country,
                                               int atYear) const {
  if (country < 0 || country > countryCount || atYear < 1 || atYear > finalYear) return {};
  const auto found = std::find_if(kept_.begin(), kept_.end(),
                                  [&](const Kept& kept) { return kept.variable->name == name; });
  if (found == kept_.end() || !found->taken[country][atYear]) return {};
  return found->values[country][atYear];
}

std::vector<VariableCollector::Row> VariableCollector::rows() const {
  std::vector<Row> rows;
  forEachRow([&](const Row& row) { rows.push_back(row); });
  return rows;
}
