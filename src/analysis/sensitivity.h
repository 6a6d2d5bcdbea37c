// Global sensitivity estimators over an ensemble held in memory: Morris
// elementary effects, Sobol indices from Saltelli blocks, rank correlations.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// How a factor's values map onto the unit interval the sampling works in:
// linearly or, for a log-uniform factor, by the logarithm. A list factor
// (values not empty) is placed by its value's position in the list: the
// first at 0, the last at 1, the others evenly between.
struct FactorScale {
  double low = 0;
  double high = 1;
  bool logarithmic = false;
  std::vector<double> values = {};  // the choices of a list factor; empty for a range
};

// Where the unit interval puts `value`: 0 at low, 1 at high; for a list
// factor the position of the value's first entry (NaN when not listed).
double unitPosition(const FactorScale& scale, double value);

// The position that the sampler's unit coordinate u stands for: u itself
// for a range, the position of the entry u picks for a list factor.
double positionOfUnit(const FactorScale& scale, double u);

// The q-quantile of sorted values, interpolated between order statistics;
// NaN for none.
double quantileOfSorted(const std::vector<double>& sorted, double q);

// One run of the ensemble as the design laid it out. A Morris trajectory is a
// block with points 0..k, each point differing from the one before in one
// factor. A Saltelli block has point 0 = A, 1 = B and 1 + i = AB_i, the point
// A with factor i (counted from 1) taken from B. In a design of groups, a
// group of factors stands in the place of each factor.
struct DesignRun {
  int block = 0;
  int point = 0;
  std::vector<double> factors;  // one value per factor, in design order
  // The point in the unit cube the sampling drew, when known; a Morris step
  // is then read from it, which also finds the step of a list factor that
  // stayed on the same value.
  std::vector<double> unit;
};

// The runs of a design as columns, the form the estimators read: a run's
// block and point, and each factor's values (and unit coordinates, when
// known) over the runs, 8 bytes a factor a run. Made from rows for the
// few runs of a table written by hand.
class DesignRuns {
 public:
  DesignRuns() = default;
  DesignRuns(std::span<const DesignRun> rows);  // NOLINT: rows convert
  DesignRuns(const std::vector<DesignRun>& rows) : DesignRuns(std::span<const DesignRun>(rows)) {}  // NOLINT

  size_t size() const { return block.size(); }
  bool empty() const { return block.empty(); }
  // Appends a run; its factors (and unit point, if any) one per factor.
  void push_back(const DesignRun& run);
  // Whether run r's point in the unit cube is known.
  bool hasUnit(size_t r) const { return !withUnit.empty() && withUnit[r]; }

  std::vector<int> block;
  std::vector<int> point;
  std::vector<std::vector<double>> factors;  // factors[f][r]
  std::vector<std::vector<double>> unit;     // unit[f][r]; empty when no run's is known
  std::vector<bool> withUnit;                // by run; empty when no run's is known
};

// The outcome of each run, by run index; NaN where the run was left out
// (stopped, timed out, crashed) or the outcome is missing.
using OutcomeValues = std::span<const double>;

// Bootstrap of the blocks (trajectories or Saltelli blocks) for the
// confidence intervals: `resamples` resamples drawn with a 64-bit Mersenne
// twister seeded with `seed`, percentile intervals of level `level`.
struct BootstrapSettings {
  int resamples = 1000;
  std::uint64_t seed = 1;
  double level = 0.95;
};

struct Interval {
  double low;
  double high;
};

// Which blocks an estimator used: the complete ones.
struct BlockCount {
  int used = 0;     // complete blocks
  int dropped = 0;  // blocks with at least one run left out
};

struct MorrisFactor {
  double mu;      // mean elementary effect
  double muStar;  // mean absolute elementary effect
  double sigma;   // standard deviation of the elementary effects (n - 1)
  Interval muStarInterval;
};

struct MorrisResult {
  BlockCount trajectories;
  std::vector<MorrisFactor> factors;  // empty when no trajectory is complete
};

// The elementary effect of factor i is the outcome's change over the change
// of the factor's position (from the runs' unit points, else from the
// values by `scales`): the change across the factor's whole range if the
// outcome were linear in it. A step that leaves a list factor on the same
// entry (a list of one value) has no effect: 0. With `groups` (each a list
// of factor indices; empty: every factor its own) a trajectory is g + 1
// points each changing the factors of one group, whose effect is the
// outcome's change over the mean of their steps, and the result has one
// entry per group. Throws DesignLayoutError when a trajectory is not g + 1
// points each changing one new group.
MorrisResult morrisEffects(const DesignRuns& runs, OutcomeValues outcome,
                           std::span<const FactorScale> scales, const BootstrapSettings& bootstrap,
                           std::span<const std::vector<int>> groups = {});

struct SobolFactor {
  double first;  // first-order index S1
  double total;  // total index ST
  Interval firstInterval;
  Interval totalInterval;
};

// The second-order index of factors i < j (counted from 0): the share of
// the variance their interaction alone explains.
struct SecondOrderIndex {
  int i;
  int j;
  double value;
  Interval interval;
};

struct SobolResult {
  BlockCount blocks;
  std::vector<SecondOrderIndex> pairs;  // with second-order points: every pair, (0, 1), (0, 2), ...;
  double variance;  // of the outcome over the A and B points
  std::vector<SobolFactor> factors;  // empty when no block is complete
  int replicates = 0;  // the replicates the intervals come from; 0: a bootstrap of the blocks
};

// First-order indices by the estimator of Saltelli et al. (2010),
// V_i = mean(f_B (f_ABi - f_A)), total indices by Jansen's (1999),
// VT_i = mean((f_A - f_ABi)^2) / 2, both over the variance of f_A and f_B
// together. f_B is taken from the mean of f_A and f_B in V_i, which leaves
// the estimate unbiased and keeps a large mean from swamping it. Throws
// DesignLayoutError when a block lacks a point.
// With `secondOrder` the blocks have 2k + 2 points, the last k the points
// BA_i (B with factor i from A), and the result every pair's S2 by
// Saltelli's (2002) estimator, S_ij = mean(f_BAi f_ABj - f_A f_B) / V - S_i - S_j.
// In a design of groups, whose AB_i points take every factor of group i
// from B, `factorCount` is the count of groups and the indices the groups'.
SobolResult sobolIndices(const DesignRuns& runs, OutcomeValues outcome, int factorCount,
                         const BootstrapSettings& bootstrap, bool secondOrder = false);

// Sobol indices of a design of independent replicates (randomised
// quasi-random points), replicate r holding blocks (r - 1) n + 1 .. r n for
// n = `blocksPerReplicate`: each replicate's estimates from its complete
// blocks as sobolIndices makes them, their mean, and Student t intervals of
// level `level` from their spread over the replicates. A replicate with no
// complete block is left out; with fewer than two left, no interval.
SobolResult replicatedSobolIndices(const DesignRuns& runs, OutcomeValues outcome, int factorCount,
                                   int blocksPerReplicate, double level, bool secondOrder = false);

// The Sobol indices on the first n complete blocks, for each n of `counts`
// (in block order: a prefix of the design's points), or, for a replicated
// design (`blocksPerReplicate` > 0), the mean over the replicates of the
// indices on each one's first n complete blocks. `first[c][i]` and
// `total[c][i]` are factor i's at counts[c]; NaN where too few blocks.
// Their intervals at each count: Student t intervals over the replicates,
// or for a design of one, bootstrap percentile intervals of `bootstrap`'s
// resamples of its first n blocks.
struct SobolConvergence {
  std::vector<int> counts;  // blocks used (per replicate for a replicated design)
  std::vector<std::vector<double>> first;
  std::vector<std::vector<double>> total;
  std::vector<std::vector<Interval>> firstInterval;
  std::vector<std::vector<Interval>> totalInterval;
};
SobolConvergence sobolConvergence(const DesignRuns& runs, OutcomeValues outcome, int factorCount,
                                  int blocksPerReplicate, bool secondOrder = false,
                                  const BootstrapSettings& bootstrap = {200, 1, 0.95});

// The mean of `values` and the Student t interval of level `level` around
// it (n - 1 degrees of freedom); NaN ends for fewer than two values.
struct MeanInterval {
  double mean;
  Interval interval;
};
MeanInterval studentInterval(std::span<const double> values, double level);

// Spearman's rank correlation of `y` with `x` over the pairs where both are
// finite (ties get their mean rank); NaN with fewer than 3 pairs or when
// either side is constant. `pairs` receives the number of pairs used.
double spearmanCorrelation(std::span<const double> x, std::span<const double> y, int* pairs = nullptr);

// A design.csv whose blocks do not have the layout their method needs.
struct DesignLayoutError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
