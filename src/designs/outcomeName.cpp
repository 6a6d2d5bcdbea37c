#include "designs/outcomeName.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "data/variables.h"
#include "designs/designNames.h"
#include "scenario/inputNames.h"

namespace {

int countryIndex(std::string_view id) {
  for (int k = 0; k <= countryCount; ++k)
    if (countryId(k) == id) return k;
  return -1;
}

std::optional<int> yearOf(std::string_view text) {
  int year = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), year);
  if (failure != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return year;
}

// The three nearest COUNTRY.VARIABLE names the data file has, each with `suffix`.
std::string nearestOutcomes(std::string_view countryAndVariable, const std::string& suffix) {
  std::vector<std::pair<size_t, std::string>> ranked;
  for (const Variable& variable : variables())
    for (int k = 0; k <= countryCount; ++k)
      if (hasRowFor(variable.scope, k)) {
        std::string name = std::string(countryId(k)) + "." + std::string(variable.name);
        ranked.emplace_back(editDistance(countryAndVariable, name), std::move(name));
      }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string nearest;
  for (size_t i = 0; i < std::min<size_t>(3, ranked.size()); ++i)
    nearest += (i == 0 ? "" : ", ") + ranked[i].second + "." + suffix;
  return nearest;
}

// Reads the year or years after the last dot into `outcome`; false when they are no such text.
bool readYears(std::string_view suffix, Outcome& outcome) {
  if (const std::optional<int> year = yearOf(suffix)) {
    outcome.statistic = Statistic::atYear;
    outcome.firstYear = outcome.lastYear = *year;
    return true;
  }
  for (const auto& [word, statistic] : {std::pair{"mean", Statistic::mean}, std::pair{"last", Statistic::last}}) {
    const std::string_view prefix = word;
    if (!suffix.starts_with(prefix)) continue;
    const std::string_view span = suffix.substr(prefix.size());
    const size_t dash = span.find('-');
    if (dash == std::string_view::npos) return false;
    const std::optional<int> first = yearOf(span.substr(0, dash)), last = yearOf(span.substr(dash + 1));
    if (!first || !last) return false;
    outcome.statistic = statistic;
    outcome.firstYear = *first;
    outcome.lastYear = *last;
    return true;
  }
  return false;
}

}  // namespace

Outcome outcomeNamed(const std::string& name) {
  const std::string shown = "unknown outcome '" + name + "': ";
  const size_t first = name.find('.'), last = name.rfind('.');
  Outcome outcome;
  outcome.name = name;
  if (first == std::string::npos || first == last || !readYears(std::string_view(name).substr(last + 1), outcome))
    throw OutcomeNameError(shown + "an outcome is COUNTRY.VARIABLE.YEAR or COUNTRY.VARIABLE.meanFIRST-LAST "
                                   "(or lastFIRST-LAST), as poor1.gdpPerHead.102");
  outcome.country = name.substr(0, first);
  outcome.variable = name.substr(first + 1, last - first - 1);
  const std::string suffix = name.substr(last + 1);
  std::string problem;
  if (!isDataCountry(outcome.country))
    problem = "no country '" + outcome.country + "' (rich1, rich2, middle1, middle2, middle3, poor1, poor2 or world)";
  else if (!isDataVariable(outcome.variable))
    problem = "no variable '" + outcome.variable + "'";
  else
    problem = variableProblem(outcome.variable, outcome.country);
  if (!problem.empty())
    throw OutcomeNameError(shown + problem + " (nearest: " + nearestOutcomes(name.substr(0, last), suffix) + ")");
  for (const int year : {outcome.firstYear, outcome.lastYear})
    if (year < firstModelYear || year > lastModelYear)
      throw OutcomeNameError(shown + "year " + std::to_string(year) + " is outside the run's years " +
                             std::to_string(firstModelYear) + ".." + std::to_string(lastModelYear));
  if (outcome.firstYear > outcome.lastYear)
    throw OutcomeNameError(shown + "the years are reversed (first after last)");
  return outcome;
}

std::optional<double> outcomeValue(const Outcome& outcome, const VariableCollector& values) {
  const int country = countryIndex(outcome.country);
  // As the data file's rows would be read: by year, summed in that order.
  double sum = 0, last = 0;
  int count = 0;
  for (int year = outcome.firstYear; year <= outcome.lastYear; ++year) {
    const std::optional<double> value = values.value(outcome.variable, country, year);
    if (!value) continue;
    sum += *value;
    last = *value;
    ++count;
  }
  if (count == 0) return std::nullopt;
  return outcome.statistic == Statistic::mean ? sum / count : last;
}
