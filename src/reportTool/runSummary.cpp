/*
 * Builds the summary as one string of padded columns, a row per country with GDP per head on the
 * left and population on the right. The values of both reports are first indexed by year and
 * country, so the table can look up each cell and show a dash where a value is missing.
 */
#include "reportTool/runSummary.h"

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "reportTool/chartUnits.h"

namespace {

// The text of `variable` by (year, country).
std::map<std::pair<int, int>, std::string> valuesOf(const Run& run, std::string_view file,
                                                    std::string_view variable) {
  std::map<std::pair<int, int>, std::string> values;
  for (const ReportValue& value : reportOf(run, file).values) {
    if (value.variable == variable) {
      // This is the report's rounded text, even when data.csv has supplied full precision.
      values[{value.year, value.country}] = value.text;
    }
  }
  return values;
}

// snprintf cuts the result at 255 characters; strings must be passed as c_str(), since it takes C
// arguments.
std::string formatted(const char* format, auto... arguments) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, arguments...);
  return buffer;
}

}  // namespace

std::string runSummary(const Run& run) {
  std::vector<int> years;
  for (int year : {1, 50, finalYear}) {
    // The strict test keeps the last year from appearing twice: 102 gives 1, 50, 102, and a run
    // that got to 40 gives 1, 40.
    if (year < run.status.lastYear) {
      years.push_back(year);
    }
  }
  years.push_back(run.status.lastYear);
  std::string text = formatted("Years run: 1 to %d", run.status.lastYear);
  text += run.status.complete ? " (complete)\n" : " (" + statusText(run.status) + ")\n";
  auto gdp = valuesOf(run, "gdp.txt", "gdpPerHead");
  auto population = valuesOf(run, "pop_data.txt", "population");

  std::string yearColumns;
  for (int year : years) {
    yearColumns += formatted("%10s", ("year " + std::to_string(year)).c_str());
  }
  // Ten characters per year, the width of each %10s, so 3 years give 30 and the population heading
  // starts above its own columns.
  int groupWidth = 10 * static_cast<int>(years.size());
  text += formatted("%-12s%-*s  %s\n", "", groupWidth, "GDP per head", "population");
  text += formatted("%-12s%s  %s\n", "country", yearColumns.c_str(), yearColumns.c_str());
  for (size_t c = 1; c < run.countryNames.size(); ++c) {
    text += formatted("%-12s", run.countryNames[c].c_str());
    for (const auto* values : {&gdp, &population}) {
      for (int year : years) {
        auto found = values->find({year, static_cast<int>(c)});
        text += formatted("%10s", found == values->end() ? "-" : found->second.c_str());
      }
      text += values == &gdp ? "  " : "\n";
    }
  }
  text += "GDP per head in " + std::string(chartUnits::gdpPerHead) + ", population in " +
          std::string(chartUnits::population) + " (the units of the example world)\n";
  return text;
}
