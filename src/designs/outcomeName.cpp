/*
 * Turns an outcome's name into an Outcome with an expression, and evaluates that expression on a
 * run's values. outcomeNamed sends names with characters beyond letters, digits and "_.-" straight
 * to the expression parser. Plain dotted names are first split and checked, with errors that
 * suggest close names, and are parsed only once they pass. Either way the result carries a parsed
 * expression, which is what outcomeValue works from.
 */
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

std::optional<int> yearOf(std::string_view text) {
  int year = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), year);
  // The whole text must be one number: "102x" stops before the end, and a number too large for an
  // int sets the error.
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
        // std::move is only a cast here: editDistance has read the name before the pair is built
        // from it, whichever argument is evaluated first.
        ranked.emplace_back(editDistance(countryAndVariable, name), std::move(name));
      }
  // A stable sort leaves equally distant names in the order of the variable table, then of the
  // country index.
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
    // For "mean93-102" the span is "93-102", split at its first dash into 93 and 102. A missing
    // half, as in "mean93-", makes yearOf return none.
    const size_t dash = span.find('-');
    if (dash == std::string_view::npos) return false;
    const std::optional<int> first = yearOf(span.substr(0, dash)), last = yearOf(span.substr(dash + 1));
    if (!first || !last) return false;
    // Set only after both years have been read, so a false return leaves the outcome untouched.
    outcome.statistic = statistic;
    outcome.firstYear = *first;
    outcome.lastYear = *last;
    return true;
  }
  return false;
}

}  // namespace

Outcome outcomeNamed(const std::string& name) {
  // Names of the outcomes file's form keep their own messages.
  const bool plainName = !name.empty() && name.find_first_not_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-") == std::string::npos;
  if (!plainName) {
    Outcome outcome;
    outcome.name = name;
    outcome.expression = std::make_shared<const OutcomeExpression>(parseOutcome(name));
    if (outcome.expression->isTrajectory())
      throw OutcomeError(name, {{1, "a trajectory is one value a year, not one number: pick a year, as NAME[102], "
                                    "or a statistic, as mean(NAME[93:102])", {}}});
    // The series splits at its first dot; without one, country and variable keep their defaults.
    if (const std::size_t dot = outcome.expression->series().find('.'); dot != std::string::npos) {
      outcome.country = outcome.expression->series().substr(0, dot);
      outcome.variable = outcome.expression->series().substr(dot + 1);
    }
    outcome.firstYear = outcome.expression->firstYear();
    outcome.lastYear = outcome.expression->lastYear();
    return outcome;
  }
  const std::string shown = "unknown outcome '" + name + "': ";
  // In "poor1.gdpPerHead.102" the dots are at 5 and 16, so the country is the first 5 characters,
  // the variable the 10 from position 6, and "102" the suffix. Equal positions mean a single dot,
  // which is too few.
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
  // The suffix as typed is put back on each suggestion; its years have not been checked against
  // the run's range yet.
  if (!problem.empty())
    throw OutcomeNameError(shown + problem + " (nearest: " + nearestOutcomes(name.substr(0, last), suffix) + ")");
  for (const int year : {outcome.firstYear, outcome.lastYear})
    if (year < firstModelYear || year > lastModelYear)
      throw OutcomeNameError(shown + "year " + std::to_string(year) + " is outside the run's years " +
                             std::to_string(firstModelYear) + ".." + std::to_string(lastModelYear));
  if (outcome.firstYear > outcome.lastYear)
    throw OutcomeNameError(shown + "the years are reversed (first after last)");
  outcome.expression = std::make_shared<const OutcomeExpression>(parseOutcome(name));
  return outcome;
}

std::optional<double> outcomeValue(const Outcome& outcome, const RecordedValues& values) {
  // With year 0 the expression itself gives one number; any other year picks that year's value
  // from a trajectory.
  if (outcome.year == 0) return outcome.expression->value(values);
  return outcome.expression->trajectory(values).at(outcome.year);
}

std::optional<double> outcomeValue(const Outcome& outcome, const VariableCollector& values) {
  // The wrapper presents the collector as RecordedValues, so both overloads share one evaluation;
  // it lives until the call returns.
  return outcomeValue(outcome, CollectedValues(values));
}
