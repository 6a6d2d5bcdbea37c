/*
 * Records chosen model values as a run goes and turns them into its outcomes and data rows. The
 * constructor sets up one series for each variable and country wanted and files the series by the
 * moment they are taken; observe fills them, and kept reads them out. clear must come between two
 * runs on the same object, or years of the earlier run could show up in the later one. Each series
 * indexes its arrays by the year itself.
 */
#include "ensemble/keptValues.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

// Index 0 is the world, so the loop runs up to countryCount inclusive.
int countryIndex(const std::string& id) {
  for (int k = 0; k <= countryCount; ++k)
    if (countryId(k) == id) return k;
  throw std::invalid_argument("no country " + id);
}

// The subtraction needs findVariable to return a pointer into the array that variables() gives.
std::size_t variableIndex(const std::string& name) {
  const Variable* variable = findVariable(name);
  if (variable == nullptr) throw std::invalid_argument("no variable " + name);
  return static_cast<std::size_t>(variable - variables().data());
}

bool holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

KeptValues::KeptValues(const Design& design) : outcomes_(design.outcomes), byMoment_(static_cast<std::size_t>(RunMoment::yearEnd) + 1) {
  const auto all = variables();
  // A lone "*" stands for every variable; an empty country list likewise keeps every country the
  // variable has rows for.
  const bool allVariables = design.dataVariables.size() == 1 && design.dataVariables[0] == "*";
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!allVariables && !holds(design.dataVariables, all[i].name)) continue;
    for (int k = 0; k <= countryCount; ++k)
      if (hasRowFor(all[i].scope, k) && (design.dataCountries.empty() || holds(design.dataCountries, countryId(k))))
        series_[static_cast<std::size_t>(seriesOf(i, k))].inData = true;
  }
  // A series that the data table already uses is found again by seriesOf and keeps its inData; one
  // made here stays out of the rows.
  for (const Outcome& outcome : outcomes_)
    outcomeSeries_.push_back(seriesOf(variableIndex(outcome.variable), countryIndex(outcome.country)));
  // Done last, since series_ must be complete before its indexes are filed.
  for (std::size_t s = 0; s < series_.size(); ++s)
    byMoment_[static_cast<std::size_t>(all[series_[s].variable].moment)].push_back(s);
}

// Finds the series or appends it. An index is returned because emplace_back may move the elements,
// which would break a pointer or reference.
int KeptValues::seriesOf(std::size_t variable, int country) {
  for (std::size_t s = 0; s < series_.size(); ++s)
    if (series_[s].variable == variable && series_[s].country == country) return static_cast<int>(s);
  Series& series = series_.emplace_back();
  series.variable = variable;
  series.country = country;
  return static_cast<int>(series_.size() - 1);
}

void KeptValues::observe(RunMoment moment, const ModelState& state, int country) {
  if (moment == RunMoment::startUp) return;
  const auto all = variables();
  const int year = state.year;
  for (std::size_t s : byMoment_[static_cast<std::size_t>(moment)]) {
    Series& series = series_[s];
    // The stocks are taken country by country, each just before it invests.
    if (moment == RunMoment::stocksEntry && series.country != country) continue;
    series.values[static_cast<std::size_t>(year)] = all[series.variable].value(state, series.country);
    series.taken[static_cast<std::size_t>(year)] = true;
  }
}

void KeptValues::clear() {
  // Only the flags are reset; old values are never read, as kept looks at taken first.
  for (Series& series : series_) series.taken.fill(false);
}

KeptOfRun KeptValues::kept(int run) const {
  KeptOfRun kept;
  for (std::size_t i = 0; i < outcomes_.size(); ++i) {
    const Outcome& outcome = outcomes_[i];
    const Series& series = series_[static_cast<std::size_t>(outcomeSeries_[i])];
    double sum = 0, last = 0;
    int count = 0;
    for (int y = outcome.firstYear; y <= outcome.lastYear; ++y) {
      // Years without a value are left out of the mean: 2, none and 4 give 6 / 2 = 3, and last is
      // 4.
      if (!series.taken[static_cast<std::size_t>(y)]) continue;
      sum += series.values[static_cast<std::size_t>(y)];
      last = series.values[static_cast<std::size_t>(y)];
      ++count;
    }
    if (count == 0) kept.outcomes.emplace_back();
    else kept.outcomes.emplace_back(outcome.statistic == Statistic::mean ? sum / count : last);
  }
  // The rows in the data file's order: by year, the world's then each
  // country's, each in the order of the dictionary.
  std::vector<const Series*> rows;
  for (const Series& series : series_)
    if (series.inData) rows.push_back(&series);
  std::sort(rows.begin(), rows.end(), [](const Series* a, const Series* b) {
    return a->country != b->country ? a->country < b->country : a->variable < b->variable;
  });
  const std::string runField = std::to_string(run) + ",";
  const auto all = variables();
  char number[32];
  for (int y = firstModelYear; y <= lastModelYear; ++y) {
    for (const Series* series : rows) {
      if (!series->taken[static_cast<std::size_t>(y)]) continue;
      kept.dataRows += runField;
      kept.dataRows += std::to_string(y);
      kept.dataRows += ',';
      kept.dataRows += countryId(series->country);
      kept.dataRows += ',';
      kept.dataRows += all[series->variable].name;
      kept.dataRows += ',';
      // to_chars without a precision writes the shortest text that reads back as the same double,
      // at most 24 characters, so 32 suffice.
      kept.dataRows.append(number, std::to_chars(number, number + sizeof number, series->values[static_cast<std::size_t>(y)]).ptr);
      kept.dataRows += '\n';
    }
  }
  return kept;
}
