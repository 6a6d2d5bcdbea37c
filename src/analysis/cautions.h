// When an ensemble's figures cannot be trusted: too few complete blocks,
// runs left out in one part of a factor's range, indices outside [0, 1].
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "analysis/sensitivity.h"

// Below this share of complete trajectories or blocks the summary cautions.
inline constexpr double leastCompleteShare = 0.9;
// Fewer complete Morris trajectories or Saltelli blocks than these give
// estimates and intervals that mean little.
inline constexpr int fewestTrajectories = 10;
inline constexpr int fewestBlocks = 32;
// Runs left out concentrate in part of a factor's range when a test of
// equal rates across its quarters gives a p-value below this.
inline constexpr double concentrationLevel = 0.001;

// The runs of each quarter of one factor's range, and those left out of them.
struct QuarterCounts {
  std::array<int, 4> runs{};
  std::array<int, 4> leftOut{};
};

// The quarter (0..3) of a position in [0, 1]; the top end in the last.
int quarterOf(double position);

// Pearson's chi-square test that the rate of left-out runs is the same in
// every quarter that has runs; 1 when there is nothing to test.
double equalRatesPValue(const QuarterCounts& counts);

// "caution: ..." lines for the indices of one outcome: a complete share
// below leastCompleteShare, fewer complete blocks than `fewest`, and each
// index outside [0, 1] whose interval does not reach back into it.
struct NamedIndex {
  std::string text;  // "S1 of depreciation"
  double value;
  Interval interval;
};
std::vector<std::string> blockCautions(const BlockCount& blocks, int fewest, const char* what);
std::vector<std::string> rangeCautions(std::span<const NamedIndex> indices);
