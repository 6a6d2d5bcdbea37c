// Sensitivity measures from any set of runs (given data): a first-order
// index from the outcome's means over classes of each factor, the
// moment-independent delta measure and the distribution-based PAWN index
// from the outcome's ranks over those classes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/sensitivity.h"

// The classes each factor's runs are split into for n runs: about the
// square root of n for the first-order index, 1.5 n^0.4 for delta (whose
// outcome is split into as many bins of its ranks), a fixed ten for PAWN. A factor with fewer distinct values than classes has one
// class per value.
int firstOrderClasses(size_t runs);
int deltaClasses(size_t runs);
inline constexpr int pawnClasses = 10;

// Fewer runs with a finite outcome than this give no given-data measures.
inline constexpr size_t fewestGivenRuns = 20;
// Below this many runs in a factor's class the summary cautions.
inline constexpr int fewestRunsInClass = 10;
// Above this many runs with a finite outcome the measures take a random
// subset of this many, fixed by the bootstrap's seed and in the runs'
// order, so that their time and memory stop growing with the design.
inline constexpr size_t mostGivenRuns = 1000000;

// Each run's class of a factor's values `x` among `classes` classes of equal
// count by rank, or one class per value when x has at most `classes`
// distinct values. Returns the class count through `count`.
std::vector<int> classesOf(std::span<const double> x, int classes, int* count);

// The first-order index as the share of the outcome's variance that its
// class means explain, less what classes explain by chance:
// (SS_between - (M - 1) SS_within / (n - M)) / SS_total. NaN when y does
// not vary.
double firstOrderOfClasses(std::span<const int> classOfRun, int classes, std::span<const double> y);

// The sums of squares the first-order index comes from: of the outcome's
// deviations from its mean (total) and of its class means' (between, each
// times its class's runs), over `classes` classes with runs.
struct ClassVariance {
  double total = 0;
  double between = 0;
  int classes = 0;
  int runs = 0;
};
ClassVariance classVariance(std::span<const int> classOfRun, int classes, std::span<const double> y);

// The variance that the bootstrap adds to the first-order index beyond the
// sampling's: a resample's class means carry their own noise, which the
// square in SS_between doubles onto the noise already in them,
// 4 (M - 1) s^4 / SS_total^2 with s^2 = SS_within / (n - M).
double bootstrapExcessVariance(const ClassVariance& v);

// The runs' classes of a factor and bins of the outcome's ranks, as counts:
// cells[c * bins + b] the runs in class c and bin b.
struct CellCounts {
  int classes = 0;
  int bins = 0;
  std::vector<double> cells;
};

// Borgonovo's delta, half the mean over the factor of the L1 distance
// between the outcome's conditional and unconditional densities: in the
// ranks of factor and outcome, half the L1 distance of their joint density
// from the product of the margins. Estimated on cells (classes of the
// factor by bins of the outcome) with the sign of each cell's departure
// taken from the other half of the runs, which leaves noise without
// influence on the estimate (cross-fitting): the mean of
// sign(D_A) d_B + sign(D_B) d_A over the cells, halved, where d is a
// cell's share of the runs of its half less the product of its margins and
// D the sum of d over the 5 x 5 cells around it. 0 on average for no
// influence, 1 when the factor fixes y. The given-data delta is the mean
// of this over 8 random splits of the runs into halves.
double crossFittedDelta(const CellCounts& first, const CellCounts& second);

// The PAWN index: the median over the factor's classes of the
// Kolmogorov-Smirnov distance between the outcome's distribution in the
// class and over all runs. `rankOfRun` the runs' ranks of the outcome (ties
// share one), `ranks` their count.
double pawnOfClasses(std::span<const int> classOfRun, int classes, std::span<const int> rankOfRun, int ranks);

// The runs in order of their ranks (a counting sort), and where each
// rank's runs start in it (`starts[q]`, with one more entry at the end).
struct RankOrder {
  std::vector<size_t> runs;
  std::vector<int> starts;
};
RankOrder rankOrderOf(std::span<const int> rankOfRun, int ranks);

// PAWN of runs laid out in that order: `classAt[p]` the class of the run at
// position p, counted `weightAt[p]` times (a resample's draws); the same
// as pawnOfClasses of the runs so repeated.
double pawnInRankOrder(std::span<const int> classAt, int classes, std::span<const int> starts,
                       std::span<const std::uint32_t> weightAt);

struct GivenDataFactor {
  double first;  // first-order index
  double delta;  // cross-fitted, extrapolated, bias-corrected by the bootstrap
  double pawn;   // bias-corrected by the bootstrap
  Interval firstInterval;
  Interval deltaInterval;
  Interval pawnInterval;
  int fewestInClass;  // runs in the smallest class of the factor (of any measure)
};

struct GivenDataResult {
  int runs = 0;           // with a finite outcome, at most mostGivenRuns: those measured
  long long finiteRuns = 0;  // with a finite outcome, all of them
  int firstClasses = 0;   // at most, by factor
  int deltaClasses = 0;
  int pawnClasses = 0;
  bool constant = false;  // the outcome does not vary: every measure NaN
  std::vector<GivenDataFactor> factors;  // empty for fewer than fewestGivenRuns runs
};

// Every measure of every factor (`factors[f][r]` factor f's value in run r)
// over the runs whose outcome is finite, with bootstrap intervals (one draw
// of the runs for every factor and measure, each resample split afresh for
// delta). S1 given's interval is the resamples' percentile interval around
// the estimate, narrowed by bootstrapExcessVariance. Delta is extrapolated
// from its grid and one of half as many classes a side,
// 2 delta(M) - delta(M / 2); delta and PAWN are less their bootstrap bias
// (a multiple of the resamples' mean less the estimate), their intervals
// the resamples' percentile intervals moved by one excess more (the basic
// bootstrap interval), delta's widened on each side by a quarter of the
// extrapolation's step, PAWN's scaled by the spread its bias correction
// adds (from PAWN of a resample of each resample). Of more than
// mostGivenRuns runs with a finite outcome, a random mostGivenRuns.
GivenDataResult givenDataIndices(const std::vector<std::vector<double>>& factors, std::span<const double> y,
                                 const BootstrapSettings& bootstrap, size_t mostRuns = mostGivenRuns);

// The runs `runs` (in order) thinned to `most` of them at random by
// selection sampling, in their order, fixed by `seed`; all of them when
// they are no more.
std::vector<size_t> chooseRuns(std::vector<size_t> runs, size_t most, std::uint64_t seed);
