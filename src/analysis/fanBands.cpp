/*
 * Turns each year's values into a row of quantiles; fanYears sorts a copy, as quantileOfSorted
 * needs, and skips years with no values, so the result may have gaps.
 */
#include "analysis/fanBands.h"

#include <algorithm>

#include "analysis/sensitivity.h"

std::vector<FanYear> fanYears(const std::map<int, std::vector<double>>& series) {
  std::vector<FanYear> years;
  for (const auto& [year, unsorted] : series) {
    if (unsorted.empty()) continue;
    std::vector<double> values = unsorted;
    std::sort(values.begin(), values.end());
    FanYear row;
    row.year = year;
    for (size_t i = 0; i < fanQuantiles.size(); ++i) row.quantiles[i] = quantileOfSorted(values, fanQuantiles[i]);
    row.runs = values.size();
    years.push_back(row);
  }
  return years;
}
