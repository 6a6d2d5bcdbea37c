#include "analysis/givenData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>

#include "analysis/coreWorkers.h"

namespace {

// A cell's sign is that of the sum of the cells within this many classes
// and bins of it.
constexpr int signReach = 2;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

double meanOf(std::span<const double> y) {
  return std::accumulate(y.begin(), y.end(), 0.0) / static_cast<double>(y.size());
}

}  // namespace

int firstOrderClasses(size_t runs) {
  return std::max(2, static_cast<int>(std::floor(std::sqrt(static_cast<double>(runs)))));
}

int deltaClasses(size_t runs) {
  // 1.5 n^0.4, with each cell's sign from the 5 x 5 cells around it: finer
  // cells, or signs of fewer cells, leave more of them to noise, whose
  // signs the halves then disagree on, and pull delta down; coarser ones
  // blur it.
  return std::max(2, static_cast<int>(std::ceil(1.5 * std::pow(static_cast<double>(runs), 0.4))));
}

namespace {

// The runs in order of x (equal values in the runs' order).
std::vector<size_t> orderOf(std::span<const double> x) {
  std::vector<size_t> order(x.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
  return order;
}

// classesOf with the runs' order by x given.
std::vector<int> classesInOrder(std::span<const double> x, std::span<const size_t> order, int classes, int* count) {
  const size_t n = x.size();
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

}  // namespace

std::vector<int> classesOf(std::span<const double> x, int classes, int* count) {
  return classesInOrder(x, orderOf(x), classes, count);
}

ClassVariance classVariance(std::span<const int> classOfRun, int classes, std::span<const double> y) {
  const double mean = meanOf(y);
  std::vector<double> sums(classes, 0);
  std::vector<int> counts(classes, 0);
  ClassVariance v;
  v.runs = static_cast<int>(y.size());
  for (size_t r = 0; r < y.size(); ++r) {
    sums[classOfRun[r]] += y[r] - mean;
    ++counts[classOfRun[r]];
    v.total += (y[r] - mean) * (y[r] - mean);
  }
  for (int c = 0; c < classes; ++c) {
    if (counts[c] > 0) {
      v.between += sums[c] * sums[c] / counts[c];
      ++v.classes;
    }
  }
  return v;
}

double firstOrderOfClasses(std::span<const int> classOfRun, int classes, std::span<const double> y) {
  const ClassVariance v = classVariance(classOfRun, classes, y);
  if (!(v.total > 0) || !std::isfinite(v.total)) {
    return notANumber;
  }
  const double within = v.total - v.between;
  const double chance = v.classes < v.runs ? (v.classes - 1) * within / (v.runs - v.classes) : 0;
  return (v.between - chance) / v.total;
}

double bootstrapExcessVariance(const ClassVariance& v) {
  if (!(v.total > 0) || v.classes >= v.runs) {
    return 0;
  }
  const double perRun = (v.total - v.between) / (v.runs - v.classes);
  return 4 * (v.classes - 1) * perRun * perRun / (v.total * v.total);
}

namespace {

// Each cell's share of the runs less the product of its margins' shares.
std::vector<double> departures(const CellCounts& counts) {
  std::vector<double> byClass(counts.classes, 0), byBin(counts.bins, 0);
  double total = 0;
  for (int c = 0; c < counts.classes; ++c) {
    for (int b = 0; b < counts.bins; ++b) {
      const double n = counts.cells[static_cast<size_t>(c) * counts.bins + b];
      byClass[c] += n;
      byBin[b] += n;
      total += n;
    }
  }
  std::vector<double> d(counts.cells.size(), 0);
  if (!(total > 0)) {
    return d;
  }
  for (int c = 0; c < counts.classes; ++c) {
    for (int b = 0; b < counts.bins; ++b) {
      const size_t i = static_cast<size_t>(c) * counts.bins + b;
      d[i] = counts.cells[i] / total - (byClass[c] / total) * (byBin[b] / total);
    }
  }
  return d;
}

double signOf(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The sums of `d` (classes by bins) over the square of 2 r + 1 cells
// around each cell (cut at the edges), by a table of partial sums.
std::vector<double> neighbourhoodSums(const std::vector<double>& d, int classes, int bins, int r) {
  const size_t width = static_cast<size_t>(bins) + 1;
  std::vector<double> partial((static_cast<size_t>(classes) + 1) * width, 0);
  for (int c = 0; c < classes; ++c) {
    for (int b = 0; b < bins; ++b) {
      partial[(c + 1) * width + b + 1] = d[static_cast<size_t>(c) * bins + b] + partial[c * width + b + 1] +
                                         partial[(c + 1) * width + b] - partial[c * width + b];
    }
  }
  std::vector<double> sums(d.size());
  for (int c = 0; c < classes; ++c) {
    const size_t low = std::max(0, c - r), high = std::min(classes, c + r + 1);
    for (int b = 0; b < bins; ++b) {
      const size_t left = std::max(0, b - r), right = std::min(bins, b + r + 1);
      sums[static_cast<size_t>(c) * bins + b] = partial[high * width + right] - partial[low * width + right] -
                                                partial[high * width + left] + partial[low * width + left];
    }
  }
  return sums;
}

}  // namespace

double crossFittedDelta(const CellCounts& first, const CellCounts& second) {
  const std::vector<double> a = departures(first);
  const std::vector<double> b = departures(second);
  const std::vector<double> aAround = neighbourhoodSums(a, first.classes, first.bins, signReach);
  const std::vector<double> bAround = neighbourhoodSums(b, first.classes, first.bins, signReach);
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sum += signOf(aAround[i]) * b[i] + signOf(bAround[i]) * a[i];
  }
  return sum / 4;
}

double pawnInRankOrder(std::span<const int> classAt, int classes, std::span<const int> starts,
                       std::span<const std::uint32_t> weightAt) {
  std::vector<double> inClass(classes, 0);
  double all = 0;
  for (size_t p = 0; p < classAt.size(); ++p) {
    inClass[classAt[p]] += weightAt[p];
    all += weightAt[p];
  }
  // Between a class's own values its distribution stays level while the
  // whole sample's rises: the largest distances lie just before and just
  // after the class's values.
  std::vector<double> below(classes, 0), largest(classes, 0);
  double runsBelow = 0;
  for (size_t q = 0; q + 1 < starts.size(); ++q) {
    const double before = runsBelow / all;
    for (int p = starts[q]; p < starts[q + 1]; ++p) {
      if (weightAt[p] > 0) {
        const int c = classAt[p];
        largest[c] = std::max(largest[c], before - below[c] / inClass[c]);
      }
    }
    for (int p = starts[q]; p < starts[q + 1]; ++p) {
      below[classAt[p]] += weightAt[p];
      runsBelow += weightAt[p];
    }
    const double after = runsBelow / all;
    for (int p = starts[q]; p < starts[q + 1]; ++p) {
      if (weightAt[p] > 0) {
        const int c = classAt[p];
        largest[c] = std::max(largest[c], below[c] / inClass[c] - after);
      }
    }
  }
  std::vector<double> distances;
  for (int c = 0; c < classes; ++c) {
    if (inClass[c] > 0) {
      distances.push_back(largest[c]);
    }
  }
  std::sort(distances.begin(), distances.end());
  return quantileOfSorted(distances, 0.5);
}

RankOrder rankOrderOf(std::span<const int> rankOfRun, int ranks) {
  RankOrder order;
  order.starts.assign(ranks + 1, 0);
  for (int q : rankOfRun) {
    ++order.starts[q + 1];
  }
  for (int q = 0; q < ranks; ++q) {
    order.starts[q + 1] += order.starts[q];
  }
  order.runs.resize(rankOfRun.size());
  std::vector<int> next(order.starts.begin(), order.starts.end() - 1);
  for (size_t r = 0; r < rankOfRun.size(); ++r) {
    order.runs[next[rankOfRun[r]]++] = r;
  }
  return order;
}

double pawnOfClasses(std::span<const int> classOfRun, int classes, std::span<const int> rankOfRun, int ranks) {
  const RankOrder order = rankOrderOf(rankOfRun, ranks);
  std::vector<int> classAt(order.runs.size());
  for (size_t p = 0; p < order.runs.size(); ++p) {
    classAt[p] = classOfRun[order.runs[p]];
  }
  const std::vector<std::uint32_t> once(order.runs.size(), 1);
  return pawnInRankOrder(classAt, classes, order.starts, once);
}

namespace {

// The dense ranks of y (equal values one rank), and their count.
std::vector<int> ranksOf(std::span<const double> y, int* count) {
  std::vector<size_t> order(y.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return y[a] < y[b]; });
  std::vector<int> rank(y.size());
  int q = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    q += i == 0 || y[order[i]] != y[order[i - 1]];
    rank[order[i]] = q;
  }
  *count = q + 1;
  return rank;
}

// A grid of delta's cells: each run's class of the factor and bin of the
// outcome (shared by the factors), and their counts.
struct DeltaGrid {
  std::vector<int> classes;
  int classCount = 0;
  std::span<const int> bins;
  int binCount = 0;
};

// One factor's classes for each measure, delta's on its grid and on one of
// half as many classes and bins a side.
struct FactorClasses {
  std::vector<int> first, pawn;
  std::vector<int> pawnAt;  // PAWN's classes of the runs in order of rank
  int firstCount = 0, pawnCount = 0;
  DeltaGrid delta, coarse;
};

// How many random splits of the runs into halves delta's estimate is the
// mean over.
constexpr int deltaSplits = 8;
// A resample's delta is the mean over 2 splits: a quarter of the work, and
// the split's noise that this adds to the resamples' spread makes up for
// what they miss of the estimate's (with 8 splits for the resamples too, a
// factor without influence had intervals holding 0 in 87 % of designs).
constexpr int resampleSplits = 2;
// The cross-fitted delta's bias (from the halves' disagreement on signs)
// grows with the noise, which a resample has more of: the resamples' excess
// over the estimate estimates it.
constexpr double deltaCorrection = 1.0;
// Delta's cells lose what their averages cancel where the copula density
// crosses 1 within them, and its signs what the 5 x 5 cells around blur:
// about in proportion to the cells' size, so delta on the grid is
// extrapolated from the grid of half as many classes a side,
// 2 delta(M) - delta(M / 2). How fast that loss shrinks varies between
// outcomes (faster than the cells' size for some), so the interval is
// widened on each side by this share of the extrapolation's step.
constexpr double deltaStepShare = 0.25;
// PAWN's bias is about in proportion to the noise in the classes'
// distributions, which a resample has sqrt(2) times: the excess over
// sqrt(2) - 1 estimates it.
constexpr double pawnCorrection = 2.414;
// The corrected PAWN spreads more than the uncorrected resamples do where
// the resamples' mean follows the estimate less than one for one (a factor
// without influence: about twice as much): the slope beta of PAWN of a
// resample of each resample on PAWN of the resample estimates how closely
// it follows, and the interval is the resamples' scaled by
// 1 + pawnCorrection (1 - beta).

// A sample: the runs themselves or a resample, as indices into the kept
// runs, and the half of each run in each of the splits (`sides[s][r]` of
// kept run r, so that a run drawn twice stays in one half).
struct Sample {
  std::vector<size_t> runs;
  std::vector<std::vector<char>> sides;
};

// n draws with replacement from 0 .. n - 1 in increasing order, each index
// as often as drawn: the measures then read the runs' values in the order
// they are stored, which keeps a resample's time in proportion to n where
// the values outgrow the caches. `times` is scratch.
void drawInOrder(std::mt19937_64& random, size_t n, std::vector<std::uint32_t>& times, std::vector<size_t>& drawn) {
  times.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    ++times[random() % n];
  }
  drawn.clear();
  for (size_t r = 0; r < n; ++r) {
    drawn.insert(drawn.end(), times[r], r);
  }
}

// Random halves of n runs for `splits` splits.
void drawSides(std::mt19937_64& random, size_t n, std::vector<std::vector<char>>& sides, int splits) {
  sides.resize(splits);
  for (std::vector<char>& side : sides) {
    side.resize(n);
    for (size_t i = 0; i < n; i += 64) {
      std::uint64_t bits = random();
      for (size_t j = i; j < std::min(n, i + 64); ++j, bits >>= 1) {
        side[j] = static_cast<char>(bits & 1);
      }
    }
  }
}

struct Estimates {
  double first, delta, pawn;
  double deltaStep;  // delta on the grid less on the coarse grid
  double pawnAgain = 0;  // of a resample of a resample
};

// The three measures of one factor on one sample; `scratch` reused.
struct Scratch {
  std::vector<double> y;
  std::vector<int> firstClass;
  // How often each run was drawn, by run and in order of rank, in the
  // resample and in a resample of it.
  std::vector<std::uint32_t> times, weightAt, againTimes, againAt;
  CellCounts halves[2];
};

// Delta of one split of the sample's runs on one grid.
double splitDelta(const DeltaGrid& grid, const Sample& sample, const std::vector<char>& side, Scratch& s) {
  for (CellCounts& half : s.halves) {
    half.classes = grid.classCount;
    half.bins = grid.binCount;
    half.cells.assign(static_cast<size_t>(half.classes) * half.bins, 0);
  }
  for (size_t r : sample.runs) {
    s.halves[static_cast<unsigned char>(side[r])].cells[static_cast<size_t>(grid.classes[r]) * grid.binCount + grid.bins[r]] += 1;
  }
  return crossFittedDelta(s.halves[0], s.halves[1]);
}

Estimates estimate(const FactorClasses& classes, std::span<const double> outcome, const RankOrder& order,
                   std::span<const std::uint32_t> weightAt, const Sample& sample, Scratch& s) {
  const size_t n = sample.runs.size();
  s.y.resize(n);
  s.firstClass.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t r = sample.runs[i];
    s.y[i] = outcome[r];
    s.firstClass[i] = classes.first[r];
  }
  double fine = 0, coarse = 0;
  for (const std::vector<char>& side : sample.sides) {
    fine += splitDelta(classes.delta, sample, side, s);
    coarse += splitDelta(classes.coarse, sample, side, s);
  }
  const auto splits = static_cast<double>(sample.sides.size());
  fine /= splits;
  coarse /= splits;
  return {firstOrderOfClasses(s.firstClass, classes.firstCount, s.y), fine + (fine - coarse),
          pawnInRankOrder(classes.pawnAt, classes.pawnCount, order.starts, weightAt), fine - coarse};
}

int fewestIn(std::span<const int> classOfRun, int classes) {
  std::vector<int> counts(classes, 0);
  for (int c : classOfRun) {
    ++counts[c];
  }
  return counts.empty() ? 0 : *std::min_element(counts.begin(), counts.end());
}

}  // namespace

std::vector<size_t> chooseRuns(std::vector<size_t> runs, size_t most, std::uint64_t seed) {
  if (runs.size() <= most) {
    return runs;
  }
  // Each run kept with the chance that the runs still wanted have among
  // the runs still to come: `most` in all, every subset as likely.
  std::seed_seq seeds{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32), 0xffffffffu};
  std::mt19937_64 chooser(seeds);
  size_t wanted = most, chosen = 0;
  for (size_t i = 0; i < runs.size() && wanted > 0; ++i) {
    if (chooser() % (runs.size() - i) < wanted) {
      runs[chosen++] = runs[i];
      --wanted;
    }
  }
  runs.resize(chosen);
  runs.shrink_to_fit();
  return runs;
}

GivenDataResult givenDataIndices(const std::vector<std::vector<double>>& factors, std::span<const double> y,
                                 const BootstrapSettings& bootstrap, size_t mostRuns) {
  GivenDataResult result;
  std::vector<size_t> kept;
  for (size_t r = 0; r < y.size(); ++r) {
    if (std::isfinite(y[r])) {
      kept.push_back(r);
    }
  }
  result.finiteRuns = static_cast<long long>(kept.size());
  kept = chooseRuns(std::move(kept), mostRuns, bootstrap.seed);
  result.runs = static_cast<int>(kept.size());
  const size_t n = kept.size();
  if (n < fewestGivenRuns) {
    return result;
  }
  std::vector<double> outcome;
  for (size_t r : kept) {
    outcome.push_back(y[r]);
  }
  const size_t k = factors.size();
  const auto [low, high] = std::minmax_element(outcome.begin(), outcome.end());
  if (*low == *high) {
    result.constant = true;
    const Interval none{notANumber, notANumber};
    result.factors.assign(k, {notANumber, notANumber, notANumber, none, none, none, 0});
    return result;
  }
  int rankCount = 0;
  const std::vector<int> ranks = ranksOf(outcome, &rankCount);
  const RankOrder rankOrder = rankOrderOf(ranks, rankCount);
  const int gridClasses = deltaClasses(n);
  const int coarseClasses = std::max(2, (gridClasses + 1) / 2);
  int binCount = 0, coarseBinCount = 0;
  const std::vector<int> bins = classesOf(outcome, gridClasses, &binCount);
  const std::vector<int> coarseBins = classesOf(outcome, coarseClasses, &coarseBinCount);
  // Each factor's classes, fixed by the runs' ranks in the whole sample.
  std::vector<FactorClasses> classes(k);
  for (size_t f = 0; f < k; ++f) {
    std::vector<double> x;
    for (size_t r : kept) {
      x.push_back(factors[f][r]);
    }
    FactorClasses& c = classes[f];
    const std::vector<size_t> order = orderOf(x);
    c.first = classesInOrder(x, order, firstOrderClasses(n), &c.firstCount);
    c.delta.classes = classesInOrder(x, order, gridClasses, &c.delta.classCount);
    c.delta.bins = bins;
    c.delta.binCount = binCount;
    c.coarse.classes = classesInOrder(x, order, coarseClasses, &c.coarse.classCount);
    c.coarse.bins = coarseBins;
    c.coarse.binCount = coarseBinCount;
    c.pawn = classesInOrder(x, order, pawnClasses, &c.pawnCount);
    c.pawnAt.resize(n);
    for (size_t p = 0; p < n; ++p) {
      c.pawnAt[p] = c.pawn[rankOrder.runs[p]];
    }
    result.firstClasses = std::max(result.firstClasses, c.firstCount);
    result.deltaClasses = std::max(result.deltaClasses, c.delta.classCount);
    result.pawnClasses = std::max(result.pawnClasses, c.pawnCount);
  }
  // The splits of delta's cross-fitting, fixed by the seed.
  std::mt19937_64 splitter(bootstrap.seed);
  Sample whole;
  whole.runs.resize(n);
  std::iota(whole.runs.begin(), whole.runs.end(), size_t{0});
  drawSides(splitter, n, whole.sides, deltaSplits);
  std::vector<Estimates> estimates(k);
  std::vector<double> firstExcesses(k);
  Scratch scratch;
  const std::vector<std::uint32_t> once(n, 1);
  for (size_t f = 0; f < k; ++f) {
    firstExcesses[f] = bootstrapExcessVariance(classVariance(classes[f].first, classes[f].firstCount, outcome));
    estimates[f] = estimate(classes[f], outcome, rankOrder, once, whole, scratch);
  }
  // The bootstrap: resample b draws its runs and splits with a twister of
  // its own seeded by (seed, b), the same for every factor; resamples on as
  // many threads as there are cores and threadMemory holds.
  const auto resamples = static_cast<size_t>(std::max(0, bootstrap.resamples));
  std::vector<std::vector<Estimates>> draws(k, std::vector<Estimates>(resamples));
  auto resample = [&](size_t b, Sample& sample, Scratch& s) {
    std::seed_seq seeds{static_cast<std::uint32_t>(bootstrap.seed), static_cast<std::uint32_t>(bootstrap.seed >> 32),
                        static_cast<std::uint32_t>(b)};
    std::mt19937_64 random(seeds);
    drawSides(random, n, sample.sides, resampleSplits);
    drawInOrder(random, n, s.times, sample.runs);
    // A resample of the resample, for PAWN's spread.
    s.againTimes.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
      ++s.againTimes[sample.runs[random() % n]];
    }
    s.weightAt.resize(n);
    s.againAt.resize(n);
    for (size_t p = 0; p < n; ++p) {
      s.weightAt[p] = s.times[rankOrder.runs[p]];
      s.againAt[p] = s.againTimes[rankOrder.runs[p]];
    }
    for (size_t f = 0; f < k; ++f) {
      draws[f][b] = estimate(classes[f], outcome, rankOrder, s.weightAt, sample, s);
      draws[f][b].pawnAgain = pawnInRankOrder(classes[f].pawnAt, classes[f].pawnCount, rankOrder.starts, s.againAt);
    }
  };
  std::atomic<size_t> next{0};
  auto worker = [&] {
    Sample sample;
    Scratch s;
    for (size_t b = next++; b < resamples; b = next++) {
      resample(b, sample, s);
    }
  };
  // A thread's sample and scratch: about 40 bytes a run, and delta's cells.
  const size_t cells = static_cast<size_t>(gridClasses) * static_cast<size_t>(binCount);
  runOnCores(resamples, worker, 40 * n + 2 * sizeof(double) * cells);
  const double tail = (1 - bootstrap.level) / 2;
  for (size_t f = 0; f < k; ++f) {
    std::vector<double> first, delta, pawn;
    for (const Estimates& e : draws[f]) {
      if (!std::isnan(e.first)) {
        first.push_back(e.first);
      }
      delta.push_back(e.delta);
      pawn.push_back(e.pawn);
    }
    std::sort(first.begin(), first.end());
    std::sort(delta.begin(), delta.end());
    std::sort(pawn.begin(), pawn.end());
    const Estimates& e = estimates[f];
    // A resample repeats runs, which the classes take for structure: the
    // first-order index, corrected for chance, is about unbiased, and its
    // interval is centred on it. Delta and PAWN are moved back by their
    // corrections of the excess, their intervals by one excess more (the
    // basic bootstrap interval around the corrected estimate).
    auto excessOf = [](const std::vector<double>& sorted, double value) {
      return sorted.empty() ? 0 : meanOf(sorted) - value;
    };
    const double deltaExcess = excessOf(delta, e.delta);
    const double pawnExcess = excessOf(pawn, e.pawn);
    // The resamples' spread of the first-order index holds, beside the
    // sampling's, the resamples' own noise in the class means, which the
    // estimate's square of them carries twice over: the interval is the
    // resamples', narrowed to the spread without it.
    auto firstInterval = [&](const std::vector<double>& sorted, double value, double excessVariance) {
      if (sorted.empty()) {
        return Interval{notANumber, notANumber};
      }
      const double mean = meanOf(sorted);
      double squares = 0;
      for (double v : sorted) {
        squares += (v - mean) * (v - mean);
      }
      const double variance = squares / static_cast<double>(sorted.size());
      const double narrowing = variance > 0 ? std::sqrt(std::max(0.0, variance - excessVariance) / variance) : 1;
      return Interval{value + (quantileOfSorted(sorted, tail) - mean) * narrowing,
                      value + (quantileOfSorted(sorted, 1 - tail) - mean) * narrowing};
    };
    auto pawnInterval = [&](const std::vector<Estimates>& drawn, const std::vector<double>& sorted, double corrected) {
      if (sorted.empty()) {
        return Interval{notANumber, notANumber};
      }
      const double mean = meanOf(sorted);
      double again = 0;
      for (const Estimates& d : drawn) {
        again += d.pawnAgain;
      }
      again /= static_cast<double>(drawn.size());
      double products = 0, squares = 0;
      for (const Estimates& d : drawn) {
        products += (d.pawn - mean) * (d.pawnAgain - again);
        squares += (d.pawn - mean) * (d.pawn - mean);
      }
      const double beta = std::clamp(squares > 0 ? products / squares : 1.0, 0.0, 1.0);
      const double scale = 1 + pawnCorrection * (1 - beta);
      return Interval{corrected + (quantileOfSorted(sorted, tail) - mean) * scale,
                      corrected + (quantileOfSorted(sorted, 1 - tail) - mean) * scale};
    };
    auto widened = [](Interval i, double by) { return Interval{i.low - by, i.high + by}; };
    auto moved = [&](const std::vector<double>& sorted, double by) {
      return Interval{quantileOfSorted(sorted, tail) - by, quantileOfSorted(sorted, 1 - tail) - by};
    };
    result.factors.push_back({e.first, e.delta - deltaCorrection * deltaExcess,
                              e.pawn - pawnCorrection * pawnExcess, firstInterval(first, e.first, firstExcesses[f]),
                              widened(moved(delta, (1 + deltaCorrection) * deltaExcess),
                                      deltaStepShare * std::fabs(e.deltaStep)),
                              pawnInterval(draws[f], pawn, e.pawn - pawnCorrection * pawnExcess),
                              std::min({fewestIn(classes[f].first, classes[f].firstCount),
                                        fewestIn(classes[f].delta.classes, classes[f].delta.classCount),
                                        fewestIn(classes[f].pawn, classes[f].pawnCount)})});
  }
  return result;
}
