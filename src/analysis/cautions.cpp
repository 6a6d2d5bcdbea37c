/*
 * Judges how far sensitivity indices can be relied on, and words the doubts as caution lines. One
 * part sorts positions into four quarters and tests whether the share of runs left out differs
 * between them; the caller does the tallying in between. The other part looks at block counts and
 * at finished indices with their intervals, and returns an empty list when there is nothing to
 * warn of. No state is kept between calls.
 */
#include "analysis/cautions.h"

#include <cmath>
#include <cstdio>

#include <boost/math/distributions/chi_squared.hpp>

namespace {

std::string percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f %%", 100 * share);
  return text;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

}  // namespace

// The negated test sends NaN to quarter 0 along with zero and negatives. Positions from 1 up are
// settled before the cast, so no huge value is converted to int; 0.6 gives 2.4 and so quarter 2.
int quarterOf(double position) {
  if (!(position > 0)) {
    return 0;
  }
  return position >= 1 ? 3 : std::min(3, static_cast<int>(position * 4));
}

double equalRatesPValue(const QuarterCounts& counts) {
  int runs = 0;
  int leftOut = 0;
  int quarters = 0;
  for (size_t q = 0; q < 4; ++q) {
    runs += counts.runs[q];
    leftOut += counts.leftOut[q];
    quarters += counts.runs[q] > 0;
  }
  // With one quarter there is nothing to compare, and a rate of 0 or 1 would make an expected
  // count zero and divide by it below.
  if (quarters < 2 || leftOut == 0 || leftOut == runs) {
    return 1;
  }
  const double rate = static_cast<double>(leftOut) / runs;
  double statistic = 0;
  for (size_t q = 0; q < 4; ++q) {
    if (counts.runs[q] == 0) {
      continue;
    }
    // Ten runs in each quarter with 4, 0, 0, 0 left out give a rate of 0.1, so 1 out and 9 in are
    // expected; the statistic is 10 + 3 × 1.11, about 13.3.
    const double expectedOut = rate * counts.runs[q];
    const double expectedIn = counts.runs[q] - expectedOut;
    const double out = counts.leftOut[q];
    const double in = counts.runs[q] - out;
    statistic += (out - expectedOut) * (out - expectedOut) / expectedOut + (in - expectedIn) * (in - expectedIn) / expectedIn;
  }
  boost::math::chi_squared distribution(quarters - 1);
  // The complement gives the upper tail directly, which keeps precision where 1 - cdf would round
  // small values away.
  return boost::math::cdf(boost::math::complement(distribution, statistic));
}

std::vector<std::string> blockCautions(const BlockCount& blocks, int fewest, const char* what) {
  std::vector<std::string> cautions;
  const int all = blocks.used + blocks.dropped;
  if (all > 0 && blocks.used < leastCompleteShare * all) {
    cautions.push_back("caution: only " + std::to_string(blocks.used) + " of " + std::to_string(all) + " " + what +
                       " are complete (" + percent(static_cast<double>(blocks.used) / all) + ", under " +
                       percent(leastCompleteShare) +
                       "): the indices rest on the runs that completed, which need not represent the factors' "
                       "ranges");
  }
  if (blocks.used > 0 && blocks.used < fewest) {
    cautions.push_back("caution: " + std::to_string(blocks.used) + " complete " + what + " are too few (under " +
                       std::to_string(fewest) + ") for the indices or their intervals to mean much");
  }
  return cautions;
}

std::vector<std::string> rangeCautions(std::span<const NamedIndex> indices) {
  std::vector<std::string> cautions;
  for (const NamedIndex& index : indices) {
    // An interval that reaches the bound excuses the value: -0.05 in [-0.2, 0.1] passes, 1.2 in
    // [1.1, 1.3] does not. A NaN bound excuses nothing.
    const bool below = index.value < 0 && !(index.interval.high >= 0);
    const bool above = index.value > 1 && !(index.interval.low <= 1);
    if (below || above) {
      cautions.push_back("caution: " + index.text + " is " + number(index.value) + ", outside [0, 1] beyond its interval [" +
                         number(index.interval.low) + ", " + number(index.interval.high) +
                         "]: too few blocks, or an outcome too heavy-tailed for these estimators");
    }
  }
  return cautions;
}
