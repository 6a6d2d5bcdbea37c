// Sensitivity measures from any set of runs (given data): a first-order
// index from the outcome's means over classes of each factor, and the
// moment-independent delta measure from its densities over those classes.
#pragma once

#include <span>
#include <vector>

#include "analysis/sensitivity.h"

// The classes each factor's runs are split into for n runs: about the
// square root of n for the first-order index, fewer for delta, whose
// densities need more runs in each class. A factor with fewer distinct
// values than classes has one class per value.
int firstOrderClasses(size_t runs);
int deltaClasses(size_t runs);

// Each run's class of a factor's values `x` among `classes` classes of equal
// count by rank, or one class per value when x has at most `classes`
// distinct values. Returns the class count through `count`.
std::vector<int> classesOf(std::span<const double> x, int classes, int* count);

// The first-order index as the share of the outcome's variance that its
// class means explain, less what classes explain by chance:
// (SS_between - (M - 1) SS_within / (n - M)) / SS_total. NaN when y does
// not vary.
double firstOrderOfClasses(std::span<const int> classOfRun, int classes, std::span<const double> y);

// Borgonovo's delta, half the mean over the classes (weighted by their runs)
// of the L1 distance between the outcome's density in the class and over
// all runs; densities by Gaussian kernels (Silverman's bandwidth) on a
// grid spanning the outcome. 0 for no influence, 1 when the factor fixes y.
struct DensityGrid {
  double low;
  double step;
  int points;
};
DensityGrid densityGrid(std::span<const double> y);
double deltaOfClasses(std::span<const int> classOfRun, int classes, std::span<const double> y,
                      const DensityGrid& grid);

struct GivenDataFactor {
  double first;  // first-order index
  double delta;  // bias-corrected by the bootstrap
  Interval firstInterval;
  Interval deltaInterval;
};

struct GivenDataResult {
  int runs = 0;           // with a finite outcome
  int firstClasses = 0;   // at most, by factor
  int deltaClasses = 0;
  std::vector<GivenDataFactor> factors;  // empty for fewer than 2 classes' worth of runs
};

// Both measures of every factor (`factors[f][r]` factor f's value in run r)
// over the runs whose outcome is finite, with bootstrap percentile intervals
// of the runs (one draw for every factor and measure); delta's bias
// estimated by the bootstrap is taken off it and its interval.
GivenDataResult givenDataIndices(const std::vector<std::vector<double>>& factors, std::span<const double> y,
                                 const BootstrapSettings& bootstrap);
