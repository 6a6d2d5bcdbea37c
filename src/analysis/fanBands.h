// The bands of a fan chart: each year's quantiles of a series over the runs
// of an ensemble, for the analysis's charts and the explorer's.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <vector>

// The quantiles each year of a fan chart shows: the middle 90 % and 50 % and
// the median.
inline constexpr std::array<double, 5> fanQuantiles = {0.05, 0.25, 0.5, 0.75, 0.95};

struct FanYear {
  int year = 0;
  std::array<double, fanQuantiles.size()> quantiles{};  // of fanQuantiles, in order
  std::size_t runs = 0;                                  // with a value that year
};

// The years of `series` (year -> the runs' values) that have a value, in order.
std::vector<FanYear> fanYears(const std::map<int, std::vector<double>>& series);
