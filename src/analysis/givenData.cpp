#include "analysis/givenData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>
#include <thread>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr int gridPoints = 128;
// Runs fewer than this give no given-data measures.
constexpr size_t fewestRuns = 20;

double meanOf(std::span<const double> y) {
  return std::accumulate(y.begin(), y.end(), 0.0) / static_cast<double>(y.size());
}

// Silverman's rule of thumb: 0.9 min(sd, IQR / 1.34) n^(-1/5); the sd
// alone where the IQR is 0.
double bandwidth(std::vector<double> y) {
  const auto n = static_cast<double>(y.size());
  const double mean = meanOf(y);
  double squares = 0;
  for (double v : y) {
    squares += (v - mean) * (v - mean);
  }
  const double sd = std::sqrt(squares / std::max(1.0, n - 1));
  std::sort(y.begin(), y.end());
  const double iqr = quantileOfSorted(y, 0.75) - quantileOfSorted(y, 0.25);
  const double spread = iqr > 0 ? std::min(sd, iqr / 1.34) : sd;
  return 0.9 * spread * std::pow(n, -0.2);
}

// A density on the grid from values binned onto it and a Gaussian kernel of
// width h, cut at 4 h; it sums to 1 / grid.step.
void densityOf(std::span<const double> y, double h, const DensityGrid& grid, std::vector<double>& bins,
               std::vector<double>& density) {
  bins.assign(grid.points, 0);
  for (double v : y) {
    const double at = std::clamp((v - grid.low) / grid.step, 0.0, grid.points - 1.0);
    const int below = std::min(static_cast<int>(at), grid.points - 2);
    const double upper = at - below;
    bins[below] += 1 - upper;
    bins[below + 1] += upper;
  }
  density.assign(grid.points, 0);
  if (!(h > 0)) {  // every value the same: all its mass where it lies
    for (int i = 0; i < grid.points; ++i) {
      density[i] = bins[i] / static_cast<double>(y.size()) / grid.step;
    }
    return;
  }
  const int reach = std::min(grid.points - 1, static_cast<int>(std::ceil(4 * h / grid.step)));
  std::vector<double> kernel(reach + 1);
  double total = 0;
  for (int d = 0; d <= reach; ++d) {
    const double z = d * grid.step / h;
    kernel[d] = std::exp(-0.5 * z * z);
    total += d == 0 ? kernel[d] : 2 * kernel[d];
  }
  // Weights that sum to 1 over the grid, so that each density sums to 1 / step.
  for (double& k : kernel) {
    k /= total;
  }
  for (int b = 0; b < grid.points; ++b) {
    if (bins[b] == 0) {
      continue;
    }
    const int from = std::max(0, b - reach);
    const int to = std::min(grid.points - 1, b + reach);
    for (int i = from; i <= to; ++i) {
      density[i] += bins[b] * kernel[std::abs(i - b)];
    }
  }
  const double scale = 1 / (static_cast<double>(y.size()) * grid.step);
  for (double& d : density) {
    d *= scale;
  }
}

}  // namespace

int firstOrderClasses(size_t runs) {
  return std::max(2, static_cast<int>(std::floor(std::sqrt(static_cast<double>(runs)))));
}

int deltaClasses(size_t runs) {
  // About n^(1/3), at most 48, at least 2.
  const int classes = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(runs))));
  return std::clamp(classes, 2, 48);
}

std::vector<int> classesOf(std::span<const double> x, int classes, int* count) {
  const size_t n = x.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
  std::vector<int> result(n, 0);
  int distinct = 0;
  for (size_t i = 0; i < n; ++i) {
    distinct += i == 0 || x[order[i]] != x[order[i - 1]];
  }
  if (distinct <= classes) {
    int c = -1;
    for (size_t i = 0; i < n; ++i) {
      c += i == 0 || x[order[i]] != x[order[i - 1]];
      result[order[i]] = c;
    }
    *count = distinct;
    return result;
  }
  for (size_t i = 0; i < n; ++i) {
    result[order[i]] = static_cast<int>(i * static_cast<size_t>(classes) / n);
  }
  *count = classes;
  return result;
}

double firstOrderOfClasses(std::span<const int> classOfRun, int classes, std::span<const double> y) {
  const auto n = static_cast<double>(y.size());
  const double mean = meanOf(y);
  std::vector<double> sums(classes, 0);
  std::vector<int> counts(classes, 0);
  double total = 0;
  for (size_t r = 0; r < y.size(); ++r) {
    sums[classOfRun[r]] += y[r] - mean;
    ++counts[classOfRun[r]];
    total += (y[r] - mean) * (y[r] - mean);
  }
  if (!(total > 0)) {
    return notANumber;
  }
  double between = 0;
  int used = 0;
  for (int c = 0; c < classes; ++c) {
    if (counts[c] > 0) {
      between += sums[c] * sums[c] / counts[c];
      ++used;
    }
  }
  const double within = total - between;
  const double chance = used < n ? (used - 1) * within / (n - used) : 0;
  return (between - chance) / total;
}

DensityGrid densityGrid(std::span<const double> y) {
  const auto [low, high] = std::minmax_element(y.begin(), y.end());
  const double h = bandwidth(std::vector<double>(y.begin(), y.end()));
  const double margin = 3 * (h > 0 ? h : 1);
  return {*low - margin, (*high - *low + 2 * margin) / (gridPoints - 1), gridPoints};
}

namespace {

// Each class's bandwidth by Silverman's rule over its runs in `y`.
std::vector<double> classBandwidths(std::span<const int> classOfRun, int classes, std::span<const double> y) {
  std::vector<std::vector<double>> members(classes);
  for (size_t r = 0; r < y.size(); ++r) {
    members[classOfRun[r]].push_back(y[r]);
  }
  std::vector<double> widths;
  for (std::vector<double>& values : members) {
    widths.push_back(values.empty() ? 0 : bandwidth(std::move(values)));
  }
  return widths;
}

// Delta with the density over all runs and each class's bandwidth given.
double deltaWith(std::span<const int> classOfRun, std::span<const double> widths, std::span<const double> y,
                 const DensityGrid& grid, const std::vector<double>& all) {
  const size_t classes = widths.size();
  std::vector<std::vector<double>> members(classes);
  for (size_t r = 0; r < y.size(); ++r) {
    members[classOfRun[r]].push_back(y[r]);
  }
  std::vector<double> bins;
  std::vector<double> inClass;
  double sum = 0;
  for (size_t c = 0; c < classes; ++c) {
    if (members[c].empty()) {
      continue;
    }
    densityOf(members[c], widths[c], grid, bins, inClass);
    double distance = 0;
    for (int i = 0; i < grid.points; ++i) {
      distance += std::fabs(inClass[i] - all[i]);
    }
    sum += static_cast<double>(members[c].size()) * distance * grid.step;
  }
  return sum / (2 * static_cast<double>(y.size()));
}

}  // namespace

double deltaOfClasses(std::span<const int> classOfRun, int classes, std::span<const double> y,
                      const DensityGrid& grid) {
  std::vector<double> bins;
  std::vector<double> all;
  densityOf(y, bandwidth(std::vector<double>(y.begin(), y.end())), grid, bins, all);
  return deltaWith(classOfRun, classBandwidths(classOfRun, classes, y), y, grid, all);
}

GivenDataResult givenDataIndices(const std::vector<std::vector<double>>& factors, std::span<const double> y,
                                 const BootstrapSettings& bootstrap) {
  GivenDataResult result;
  std::vector<size_t> kept;
  for (size_t r = 0; r < y.size(); ++r) {
    if (std::isfinite(y[r])) {
      kept.push_back(r);
    }
  }
  result.runs = static_cast<int>(kept.size());
  const size_t n = kept.size();
  if (n < fewestRuns) {
    return result;
  }
  std::vector<double> outcome;
  for (size_t r : kept) {
    outcome.push_back(y[r]);
  }
  const DensityGrid grid = densityGrid(outcome);
  const size_t k = factors.size();
  // Each factor's classes, fixed by the runs' ranks in the whole sample.
  std::vector<std::vector<int>> firstClass(k), deltaClass(k);
  std::vector<int> firstCount(k), deltaCount(k);
  for (size_t f = 0; f < k; ++f) {
    std::vector<double> x;
    for (size_t r : kept) {
      x.push_back(factors[f][r]);
    }
    firstClass[f] = classesOf(x, firstOrderClasses(n), &firstCount[f]);
    deltaClass[f] = classesOf(x, deltaClasses(n), &deltaCount[f]);
    result.firstClasses = std::max(result.firstClasses, firstCount[f]);
    result.deltaClasses = std::max(result.deltaClasses, deltaCount[f]);
  }
  // The bandwidths of the whole sample serve every resample.
  const double overallWidth = bandwidth(outcome);
  std::vector<std::vector<double>> widths(k);
  std::vector<double> first(k), delta(k);
  std::vector<double> bins, all;
  densityOf(outcome, overallWidth, grid, bins, all);
  for (size_t f = 0; f < k; ++f) {
    widths[f] = classBandwidths(deltaClass[f], deltaCount[f], outcome);
    first[f] = firstOrderOfClasses(firstClass[f], firstCount[f], outcome);
    delta[f] = deltaWith(deltaClass[f], widths[f], outcome, grid, all);
  }
  // The bootstrap: the same draws of runs for every factor and measure
  // (each factor's worker repeats them from the seed), factors on as many
  // threads as there are cores.
  std::vector<std::vector<double>> firstDraws(k), deltaDraws(k);
  auto resampleFactor = [&](size_t f) {
    std::mt19937_64 random(bootstrap.seed);
    std::vector<double> sampleY(n), sampleBins, sampleAll;
    std::vector<int> sampleFirst(n), sampleDelta(n);
    for (int b = 0; b < bootstrap.resamples; ++b) {
      for (size_t i = 0; i < n; ++i) {
        const auto d = static_cast<size_t>(random() % n);
        sampleY[i] = outcome[d];
        sampleFirst[i] = firstClass[f][d];
        sampleDelta[i] = deltaClass[f][d];
      }
      densityOf(sampleY, overallWidth, grid, sampleBins, sampleAll);
      firstDraws[f].push_back(firstOrderOfClasses(sampleFirst, firstCount[f], sampleY));
      deltaDraws[f].push_back(deltaWith(sampleDelta, widths[f], sampleY, grid, sampleAll));
    }
  };
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t f = next++; f < k; f = next++) {
      resampleFactor(f);
    }
  };
  const size_t threads = std::min<size_t>(k, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) {
    pool.emplace_back(worker);
  }
  worker();
  for (std::thread& thread : pool) {
    thread.join();
  }
  const double tail = (1 - bootstrap.level) / 2;
  for (size_t f = 0; f < k; ++f) {
    std::erase_if(firstDraws[f], [](double v) { return std::isnan(v); });
    std::sort(firstDraws[f].begin(), firstDraws[f].end());
    std::sort(deltaDraws[f].begin(), deltaDraws[f].end());
    // A resample repeats runs, which the classes take for structure: both
    // measures come out higher on resamples than on the sample. The
    // first-order index, corrected for chance, is about unbiased: its
    // interval is moved back by that excess. Delta is biased upwards by
    // about as much again: its estimate is moved back by the excess, and
    // its interval by twice it, around the corrected estimate.
    const double firstExcess = firstDraws[f].empty() ? 0 : meanOf(firstDraws[f]) - first[f];
    const double deltaExcess = deltaDraws[f].empty() ? 0 : meanOf(deltaDraws[f]) - delta[f];
    result.factors.push_back({first[f], delta[f] - deltaExcess,
                              {quantileOfSorted(firstDraws[f], tail) - firstExcess,
                               quantileOfSorted(firstDraws[f], 1 - tail) - firstExcess},
                              {quantileOfSorted(deltaDraws[f], tail) - 2 * deltaExcess,
                               quantileOfSorted(deltaDraws[f], 1 - tail) - 2 * deltaExcess}});
  }
  return result;
}
