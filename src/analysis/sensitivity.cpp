/*
 * Computes how strongly an outcome depends on each factor of a designed set of runs, from their
 * blocks and outcomes: Morris elementary effects, Sobol indices with their convergence, and
 * Spearman rank correlation. The Morris and Sobol functions first sort the runs into blocks by
 * point number, throw DesignLayoutError when a block's layout is broken, and drop whole blocks
 * that hold a non-finite outcome. One kernel, sobolOfSample, yields the Sobol estimates for a list
 * of block indices, so that full estimates, replicates, prefixes and bootstrap resamples share it.
 * Intervals come from seeded resampling of blocks or from Student's t over replicates; NaN marks
 * what cannot be estimated.
 */
#include "analysis/sensitivity.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <numeric>
#include <random>

#include <boost/math/distributions/students_t.hpp>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The runs of each block, by point.
using BlockPoints = std::map<int, std::vector<size_t>>;

// Returns, for each block number, a vector whose entry p is the index of the run at point p. Once
// it returns, each vector holds exactly pointCount valid run indices, so callers index it without
// checks. The map goes through blocks in ascending number, which keeps results independent of the
// order of the rows. `method` only opens the error messages.
BlockPoints blocksOf(const DesignRuns& runs, int pointCount, const char* method) {
  BlockPoints blocks;
  for (size_t r = 0; r < runs.size(); ++r) {
    std::vector<size_t>& points = blocks[runs.block[r]];
    int point = runs.point[r];
    // Checked before the point is used as an index below.
    if (point < 0 || point >= pointCount) {
      throw DesignLayoutError(std::string(method) + " " + std::to_string(runs.block[r]) + " has point " +
                              std::to_string(point) + "; its points run from 0 to " +
                              std::to_string(pointCount - 1));
    }
    // runs.size() is no run's index, so it marks a point not seen yet; the twice and lacks checks
    // both rely on it.
    if (points.empty()) {
      points.assign(pointCount, runs.size());
    }
    if (points[point] != runs.size()) {
      throw DesignLayoutError(std::string(method) + " " + std::to_string(runs.block[r]) + " has point " +
                              std::to_string(point) + " twice");
    }
    points[point] = r;
  }
  // Gaps can only be told after the last run, since a block's runs need not stand together.
  for (const auto& [block, points] : blocks) {
    auto missing = std::find(points.begin(), points.end(), runs.size());
    if (missing != points.end()) {
      throw DesignLayoutError(std::string(method) + " " + std::to_string(block) + " lacks point " +
                              std::to_string(missing - points.begin()));
    }
  }
  return blocks;
}

bool allFinite(const std::vector<size_t>& points, OutcomeValues outcome) {
  return std::all_of(points.begin(), points.end(), [&](size_t r) { return std::isfinite(outcome[r]); });
}

// Uniform on 0..count-1, without the bias of a plain remainder.
size_t drawIndex(std::mt19937_64& random, size_t count) {
  // 2^64 is rarely a multiple of count, so the highest 2^64 mod count draws are rejected and each
  // remainder is left equally likely. With count 3, 2^64 mod 3 is 1: only the top value is drawn
  // again. A count of 0 would divide by zero, so callers return early when they have no blocks.
  const std::uint64_t range = std::mt19937_64::max();
  const std::uint64_t limit = range - (range % count + 1) % count;
  std::uint64_t draw;
  do {
    draw = random();
  } while (draw > limit);
  return static_cast<size_t>(draw % count);
}

// Percentile intervals of `statistics(sample, into)`, which writes one value
// per factor for a list of block indices, over bootstrap resamples.
template <typename Statistics>
std::vector<Interval> bootstrapIntervals(size_t blockCount, size_t statisticCount,
                                                      const BootstrapSettings& settings, Statistics statistics) {
  // draws[s] collects statistic s over the resamples. All statistics of one resample come from the
  // same drawn blocks, and the fixed seed makes the intervals repeatable.
  std::vector<std::vector<double>> draws(statisticCount);
  std::mt19937_64 random(settings.seed);
  std::vector<size_t> sample(blockCount);
  std::vector<double> values(statisticCount);
  for (int r = 0; r < settings.resamples; ++r) {
    for (size_t& b : sample) {
      b = drawIndex(random, blockCount);
    }
    // `values` is reused between resamples, so `statistics` has to write every entry each time.
    statistics(sample, values);
    for (size_t s = 0; s < statisticCount; ++s) {
      draws[s].push_back(values[s]);
    }
  }
  // A level of 0.95 leaves a tail of 0.025, so the interval runs from the 0.025 to the 0.975
  // quantile.
  double tail = (1 - settings.level) / 2;
  std::vector<Interval> intervals;
  for (std::vector<double>& d : draws) {
    // A resample without variance gives NaN, which would break the ordering std::sort needs. If
    // nothing is left, quantileOfSorted makes both ends NaN.
    std::erase_if(d, [](double v) { return std::isnan(v); });
    std::sort(d.begin(), d.end());
    intervals.push_back({quantileOfSorted(d, tail), quantileOfSorted(d, 1 - tail)});
  }
  return intervals;
}

std::vector<size_t> allIndices(size_t count) {
  std::vector<size_t> indices(count);
  std::iota(indices.begin(), indices.end(), size_t{0});
  return indices;
}

// Entry `index` of a list of `count`: 0 for the first, 1 for the last.
double listPosition(std::ptrdiff_t index, size_t count) {
  // Entry 2 of 5 lies at 0.5; a list of one entry has no length to divide by, so its position is
  // 0.
  return count < 2 ? 0 : static_cast<double>(index) / static_cast<double>(count - 1);
}

}  // namespace

DesignRuns::DesignRuns(std::span<const DesignRun> rows) {
  for (const DesignRun& row : rows) {
    push_back(row);
  }
}

// Appends the run column by column. The first run with factors fixes their number, and later ones
// must match it; that check comes before anything is stored, so a refused run leaves the columns
// equally long.
void DesignRuns::push_back(const DesignRun& run) {
  if (factors.empty()) {
    factors.resize(run.factors.size());
  }
  if (run.factors.size() != factors.size()) {
    throw DesignLayoutError("a run of " + std::to_string(run.factors.size()) + " factors among runs of " +
                            std::to_string(factors.size()));
  }
  // Unit columns appear only with the first run that has unit values. Earlier runs are filled in
  // with NaN and marked as without, so that row r means the same run in each column.
  if (!run.unit.empty() && withUnit.empty()) {
    unit.assign(run.unit.size(), std::vector<double>(size(), notANumber));
    withUnit.assign(size(), false);
  }
  block.push_back(run.block);
  point.push_back(run.point);
  for (size_t f = 0; f < factors.size(); ++f) {
    factors[f].push_back(run.factors[f]);
  }
  if (!withUnit.empty()) {
    // A run whose unit values are absent or of another number still gets a row, of NaN and marked
    // unknown, to keep the columns aligned.
    const bool known = run.unit.size() == unit.size();
    withUnit.push_back(known);
    for (size_t f = 0; f < unit.size(); ++f) {
      unit[f].push_back(known ? run.unit[f] : notANumber);
    }
  }
}

double positionOfUnit(const FactorScale& scale, double u) {
  if (scale.values.empty()) {
    return u;
  }
  // The entry the sampler's factorValue picks for u.
  const auto n = static_cast<double>(scale.values.size());
  return listPosition(static_cast<std::ptrdiff_t>(std::min(n - 1, std::floor(u * n))), scale.values.size());
}

// Interpolates linearly between neighbours of an ascending list. With 5 values and q = 0.025 the
// position is 0.1, a tenth of the way from the first value to the second. q must lie in 0..1.
double quantileOfSorted(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) {
    return notANumber;
  }
  double position = q * static_cast<double>(sorted.size() - 1);
  size_t below = static_cast<size_t>(std::floor(position));
  // At q = 1 there is no value above the last, so the last is used twice.
  size_t above = std::min(below + 1, sorted.size() - 1);
  double weight = position - static_cast<double>(below);
  return sorted[below] + weight * (sorted[above] - sorted[below]);
}

// The inverse direction of positionOfUnit, from a factor's value to its place in 0..1. A list
// value must match exactly, else the result is NaN, and a value listed twice gets the place of its
// first entry. On a logarithmic scale from 1 to 100, the value 10 lies at 0.5.
double unitPosition(const FactorScale& scale, double value) {
  if (!scale.values.empty()) {
    auto entry = std::find(scale.values.begin(), scale.values.end(), value);
    if (entry == scale.values.end()) {
      return notANumber;
    }
    return listPosition(entry - scale.values.begin(), scale.values.size());
  }
  if (scale.logarithmic) {
    return std::log(value / scale.low) / std::log(scale.high / scale.low);
  }
  return (value - scale.low) / (scale.high - scale.low);
}

// Each trajectory has one point more than there are groups, and each step from one point to the
// next must move the factors of one group not moved before. The change of the outcome divided by
// the step's length is that group's elementary effect; the results summarise these effects over
// the complete trajectories.
MorrisResult morrisEffects(const DesignRuns& runs, OutcomeValues outcome,
                           std::span<const FactorScale> scales, const BootstrapSettings& bootstrap,
                           std::span<const std::vector<int>> groups) {
  std::vector<std::vector<int>> each;
  // Without groups each factor forms its own. `groups` is then a view of `each`, which therefore
  // has to live as long as the function.
  if (groups.empty()) {
    for (int f = 0; f < static_cast<int>(scales.size()); ++f) {
      each.push_back({f});
    }
    groups = each;
  }
  const size_t k = groups.size();
  std::vector<int> groupOf(scales.size(), -1);
  for (size_t g = 0; g < k; ++g) {
    for (int f : groups[g]) {
      groupOf[static_cast<size_t>(f)] = static_cast<int>(g);
    }
  }
  BlockPoints blocks = blocksOf(runs, static_cast<int>(k) + 1, "Morris trajectory");
  // effects[g][t]: the elementary effect of group g in complete trajectory t.
  std::vector<std::vector<double>> effects(k);
  MorrisResult result;
  for (const auto& [block, points] : blocks) {
    std::vector<bool> seen(k, false);
    std::vector<double> trajectory(k);
    for (size_t j = 0; j + 1 < points.size(); ++j) {
      const size_t before = points[j];
      const size_t after = points[j + 1];
      // Unit values are preferred where both points have them for all factors: they tell steps
      // apart that the factor values may hide, such as a move within one list entry.
      bool units = runs.unit.size() == scales.size() && runs.hasUnit(before) && runs.hasUnit(after);
      const std::vector<std::vector<double>>& columns = units ? runs.unit : runs.factors;
      auto from = [&](size_t f) { return columns[f][before]; };
      auto to = [&](size_t f) { return columns[f][after]; };
      int g = -1;  // the group whose factors changed; -2 for factors of several
      for (size_t f = 0; f < columns.size(); ++f) {
        // The comparison is exact: a factor counts as held only if both points store the identical
        // number.
        if (from(f) != to(f)) {
          g = g == -1 || g == groupOf[f] ? groupOf[f] : -2;
        }
      }
      // There are as many steps as groups, so refusing a repeated group also ensures that each
      // group gets its effect. This runs before the outcomes are looked at, so a faulty layout
      // throws even in a trajectory that would be dropped.
      if (g < 0 || seen[static_cast<size_t>(g)]) {
        throw DesignLayoutError("Morris trajectory " + std::to_string(block) + ": points " + std::to_string(j) +
                                " and " + std::to_string(j + 1) + " do not differ in exactly one new " +
                                (groups.size() == scales.size() ? "factor" : "group of factors"));
      }
      seen[static_cast<size_t>(g)] = true;
      // A group's step is the mean of its factors' steps, which all go one way.
      double step = 0;
      for (int f : groups[static_cast<size_t>(g)]) {
        const FactorScale& scale = scales[static_cast<size_t>(f)];
        const auto i = static_cast<size_t>(f);
        // Both ways measure the step as a share of the factor's range or list, which makes effects
        // of factors in different units comparable. From entry 0 to entry 2 of a list of 4 the
        // step is 2/3; a change of 4 in the outcome then gives an effect of 6.
        step += units ? positionOfUnit(scale, to(i)) - positionOfUnit(scale, from(i))
                      : unitPosition(scale, to(i)) - unitPosition(scale, from(i));
      }
      step /= static_cast<double>(groups[static_cast<size_t>(g)].size());
      double change = outcome[points[j + 1]] - outcome[points[j]];
      // Two different unit values can pick the same list entry, so the step is 0 although the
      // units differ; the effect is then set to 0 instead of dividing by zero.
      trajectory[static_cast<size_t>(g)] = step == 0 ? 0 : change / step;
    }
    // One missing outcome discards the whole trajectory, so that effects[g][t] belongs to the same
    // trajectory t for each group and a resample can draw trajectories as wholes.
    if (!allFinite(points, outcome)) {
      ++result.trajectories.dropped;
      continue;
    }
    ++result.trajectories.used;
    for (size_t f = 0; f < k; ++f) {
      effects[f].push_back(trajectory[f]);
    }
  }
  const size_t n = static_cast<size_t>(result.trajectories.used);
  // Leaves the factors empty, and keeps the bootstrap from drawing out of no trajectories.
  if (n == 0) {
    return result;
  }
  // Effects of opposite sign cancel in the plain mean but not here: 3 and -3 have mean 0 and mean
  // absolute effect 3. This is the statistic the bootstrap interval belongs to.
  auto meanAbsolute = [&](size_t f, const std::vector<size_t>& sample) {
    double sum = 0;
    for (size_t t : sample) {
      sum += std::fabs(effects[f][t]);
    }
    return sum / static_cast<double>(sample.size());
  };
  std::vector<Interval> intervals =
      bootstrapIntervals(n, k, bootstrap, [&](const std::vector<size_t>& sample, std::vector<double>& into) {
        for (size_t f = 0; f < k; ++f) {
          into[f] = meanAbsolute(f, sample);
        }
      });
  std::vector<size_t> everyTrajectory = allIndices(n);
  for (size_t f = 0; f < k; ++f) {
    const std::vector<double>& e = effects[f];
    double mean = std::accumulate(e.begin(), e.end(), 0.0) / static_cast<double>(n);
    double squares = 0;
    for (double v : e) {
      squares += (v - mean) * (v - mean);
    }
    // The sample deviation divides by n - 1, so a single trajectory has none.
    double sigma = n > 1 ? std::sqrt(squares / static_cast<double>(n - 1)) : notANumber;
    result.factors.push_back({mean, meanAbsolute(f, everyTrajectory), sigma, intervals[f]});
  }
  return result;
}

namespace {

// The outcomes of the complete Saltelli blocks: a[b], bValues[b], ab[i][b],
// and with second-order points ba[i][b] (B with factor i from A).
struct SaltelliOutcomes {
  // Entry b of each vector comes from the same block, which the products and differences in
  // sobolOfSample depend on. It counts complete blocks only, so it is not the block's number.
  std::vector<double> a;
  std::vector<double> b;
  std::vector<std::vector<double>> ab;
  // Left empty without second-order points; sobolStatistics and sobolOfSample decide by that
  // whether there are pairs.
  std::vector<std::vector<double>> ba;
};

// The complete blocks' outcomes by replicate (all in replicate 0 when
// `blocksPerReplicate` is 0), counting the blocks used and dropped.
std::map<int, SaltelliOutcomes> gatherBlocks(const DesignRuns& runs, OutcomeValues outcome, size_t k,
                                             bool secondOrder, int blocksPerReplicate, BlockCount& count) {
  // Point 0 is A, 1 is B, 2 to k + 1 are the AB points by factor, and the next k the BA points.
  // Three factors thus take 5 points, or 8 with second order.
  const int points = static_cast<int>(secondOrder ? 2 * k + 2 : k + 2);
  BlockPoints blocks = blocksOf(runs, points, "Saltelli block");
  std::map<int, SaltelliOutcomes> byReplicate;
  for (const auto& [block, at] : blocks) {
    if (!allFinite(at, outcome)) {
      ++count.dropped;
      continue;
    }
    ++count.used;
    // Blocks are numbered from 1: with 100 per replicate, blocks 1 to 100 fall in replicate 0 and
    // block 101 in replicate 1. Dropped blocks can leave replicates of different sizes, and one
    // without a complete block gets no entry.
    SaltelliOutcomes& y = byReplicate[blocksPerReplicate > 0 ? (block - 1) / blocksPerReplicate : 0];
    y.ab.resize(k);
    y.a.push_back(outcome[at[0]]);
    y.b.push_back(outcome[at[1]]);
    for (size_t i = 0; i < k; ++i) {
      y.ab[i].push_back(outcome[at[2 + i]]);
    }
    if (secondOrder) {
      y.ba.resize(k);
      for (size_t i = 0; i < k; ++i) {
        y.ba[i].push_back(outcome[at[2 + k + i]]);
      }
    }
  }
  return byReplicate;
}

// Values sobolOfSample writes: S1 and ST of each factor, then S2 of each
// pair when the blocks have second-order points.
size_t sobolStatistics(const SaltelliOutcomes& y) {
  const size_t k = y.ab.size();
  // Three factors give 6 values, or 9 with their 3 pairs.
  return 2 * k + (y.ba.empty() ? 0 : k * (k - 1) / 2);
}

// S1 and ST of every factor (first k values, then k totals) over the blocks
// in `sample`.
void sobolOfSample(const SaltelliOutcomes& y, const std::vector<size_t>& sample, std::vector<double>& into,
                   double* varianceOut = nullptr) {
  const size_t k = y.ab.size();
  const double n = static_cast<double>(sample.size());
  double sum = 0;
  for (size_t s : sample) {
    sum += y.a[s] + y.b[s];
  }
  double mean = sum / (2 * n);
  double squares = 0;
  for (size_t s : sample) {
    squares += (y.a[s] - mean) * (y.a[s] - mean) + (y.b[s] - mean) * (y.b[s] - mean);
  }
  double variance = squares / (2 * n);
  if (varianceOut != nullptr) {
    *varianceOut = variance;
  }
  for (size_t i = 0; i < k; ++i) {
    double first = 0;
    double total = 0;
    for (size_t s : sample) {
      double ab = y.ab[i][s];
      // AB differs from A in factor i alone, which it shares with B. The mean product of B with
      // that difference therefore estimates the variance due to factor i by itself.
      first += (y.b[s] - mean) * (ab - y.a[s]);
      // Half the mean squared change when only factor i is redrawn estimates the variance factor i
      // has a part in, interactions included; hence the 2n below.
      total += (y.a[s] - ab) * (y.a[s] - ab);
    }
    // A constant outcome has no variance to share out, so its indices are NaN rather than a
    // division by zero.
    bool varies = variance > 0;
    into[i] = varies ? first / n / variance : notANumber;
    into[k + i] = varies ? total / (2 * n) / variance : notANumber;
  }
  // Saltelli (2002): f(BA_i) and f(AB_j) share factors i and j, so
  // mean(f(BA_i) f(AB_j) - f(A) f(B)) / V = S_i + S_j + S_ij (the outcomes
  // taken from their mean, which changes no expectation).
  size_t at = 2 * k;
  for (size_t i = 0; !y.ba.empty() && i < k; ++i) {
    for (size_t j = i + 1; j < k; ++j, ++at) {
      double closed = 0;
      for (size_t s : sample) {
        closed += (y.ba[i][s] - mean) * (y.ab[j][s] - mean) - (y.a[s] - mean) * (y.b[s] - mean);
      }
      // Uses the first-order values written above, so this loop must come second. A closed share
      // of 0.6 with first-order indices 0.2 and 0.3 leaves 0.1 for the interaction.
      into[at] = variance > 0 ? closed / n / variance - into[i] - into[j] : notANumber;
    }
  }
}

// The pairs of factors in the order sobolOfSample writes their S2.
std::vector<std::pair<int, int>> factorPairs(size_t k) {
  std::vector<std::pair<int, int>> pairs;
  for (size_t i = 0; i < k; ++i) {
    for (size_t j = i + 1; j < k; ++j) {
      pairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
    }
  }
  return pairs;
}

}  // namespace

// Treats all blocks as one sample: the estimates use each complete block once, and the intervals
// come from redrawing whole blocks, which keeps a block's A, B and mixed points together.
SobolResult sobolIndices(const DesignRuns& runs, OutcomeValues outcome, int factorCount,
                         const BootstrapSettings& bootstrap, bool secondOrder) {
  const size_t k = static_cast<size_t>(factorCount);
  SobolResult result{};
  std::map<int, SaltelliOutcomes> gathered = gatherBlocks(runs, outcome, k, secondOrder, 0, result.blocks);
  result.variance = notANumber;
  if (gathered.empty()) {
    return result;
  }
  // With 0 blocks per replicate, gatherBlocks puts everything under one key, so the first entry is
  // the only one.
  const SaltelliOutcomes& y = gathered.begin()->second;
  const size_t n = y.a.size();
  std::vector<double> estimate(sobolStatistics(y));
  sobolOfSample(y, allIndices(n), estimate, &result.variance);
  std::vector<Interval> intervals = bootstrapIntervals(
      n, estimate.size(), bootstrap,
      [&](const std::vector<size_t>& sample, std::vector<double>& into) { sobolOfSample(y, sample, into); });
  for (size_t i = 0; i < k; ++i) {
    result.factors.push_back({estimate[i], estimate[k + i], intervals[i], intervals[k + i]});
  }
  if (secondOrder) {
    const std::vector<std::pair<int, int>> pairs = factorPairs(k);
    for (size_t p = 0; p < pairs.size(); ++p) {
      result.pairs.push_back({pairs[p].first, pairs[p].second, estimate[2 * k + p], intervals[2 * k + p]});
    }
  }
  return result;
}

// The mean plus and minus t times its standard error, with n - 1 degrees of freedom. For 1, 2, 3
// at level 0.95 the error is 0.577 and t is 4.303, giving 2 ± 2.48. A single value has a mean but
// no interval. NaN among the values is not skipped and makes the result NaN.
MeanInterval studentInterval(std::span<const double> values, double level) {
  const auto n = static_cast<double>(values.size());
  if (values.empty()) {
    return {notANumber, {notANumber, notANumber}};
  }
  const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
  if (values.size() < 2) {
    return {mean, {notANumber, notANumber}};
  }
  double squares = 0;
  for (double v : values) {
    squares += (v - mean) * (v - mean);
  }
  const double error = std::sqrt(squares / (n - 1) / n);
  boost::math::students_t distribution(n - 1);
  // The complement asks for the point with (1 - level) / 2 above it, the upper end of a two-sided
  // interval.
  const double t = boost::math::quantile(boost::math::complement(distribution, (1 - level) / 2));
  return {mean, {mean - t * error, mean + t * error}};
}

// Estimates the indices separately in each replicate and takes their mean; the interval reflects
// how far the replicates disagree, with no resampling. Each replicate weighs the same, however
// many of its blocks were complete.
SobolResult replicatedSobolIndices(const DesignRuns& runs, OutcomeValues outcome, int factorCount,
                                   int blocksPerReplicate, double level, bool secondOrder) {
  const size_t k = static_cast<size_t>(factorCount);
  SobolResult result{};
  std::map<int, SaltelliOutcomes> byReplicate =
      gatherBlocks(runs, outcome, k, secondOrder, blocksPerReplicate, result.blocks);
  result.variance = notANumber;
  if (byReplicate.empty()) {
    return result;
  }
  // estimates[s][r]: statistic s (k first-order, k totals, then the pairs) of replicate r.
  const size_t statistics = sobolStatistics(byReplicate.begin()->second);
  std::vector<std::vector<double>> estimates(statistics);
  std::vector<double> variances;
  std::vector<double> into(statistics);
  for (const auto& [replicate, y] : byReplicate) {
    double variance = 0;
    sobolOfSample(y, allIndices(y.a.size()), into, &variance);
    variances.push_back(variance);
    for (size_t s = 0; s < statistics; ++s) {
      estimates[s].push_back(into[s]);
    }
  }
  // Counts only the replicates that have at least one complete block.
  result.replicates = static_cast<int>(byReplicate.size());
  result.variance = studentInterval(variances, level).mean;
  for (size_t i = 0; i < k; ++i) {
    MeanInterval first = studentInterval(estimates[i], level);
    MeanInterval total = studentInterval(estimates[k + i], level);
    result.factors.push_back({first.mean, total.mean, first.interval, total.interval});
  }
  if (secondOrder) {
    const std::vector<std::pair<int, int>> pairs = factorPairs(k);
    for (size_t p = 0; p < pairs.size(); ++p) {
      MeanInterval pair = studentInterval(estimates[2 * k + p], level);
      result.pairs.push_back({pairs[p].first, pairs[p].second, pair.mean, pair.interval});
    }
  }
  return result;
}

// Recomputes S1 and ST from growing numbers of leading blocks, to show whether the indices have
// settled. The result's lists run parallel to `counts`, each entry holding one value per factor.
SobolConvergence sobolConvergence(const DesignRuns& runs, OutcomeValues outcome, int factorCount,
                                  int blocksPerReplicate, bool secondOrder, const BootstrapSettings& bootstrap) {
  const size_t k = static_cast<size_t>(factorCount);
  BlockCount blocks;
  std::map<int, SaltelliOutcomes> byReplicate =
      gatherBlocks(runs, outcome, k, secondOrder, blocksPerReplicate, blocks);
  for (auto& [replicate, y] : byReplicate) {
    // An empty `ba` also stops sobolOfSample from writing pairs, for which `into` below has no
    // room.
    y.ba.clear();  // S1 and ST only
  }
  SobolConvergence result;
  // The smallest replicate sets the largest count, so that each replicate can supply that many
  // blocks.
  size_t fewest = std::numeric_limits<size_t>::max();
  for (const auto& [replicate, y] : byReplicate) {
    fewest = std::min(fewest, y.a.size());
  }
  if (byReplicate.empty() || fewest < 4) {
    return result;
  }
  // Powers of two from 4, and every block.
  for (size_t n = 4; n < fewest; n *= 2) {
    result.counts.push_back(static_cast<int>(n));
  }
  result.counts.push_back(static_cast<int>(fewest));
  std::vector<double> into(2 * k);
  const double tail = (1 - bootstrap.level) / 2;
  std::mt19937_64 random(bootstrap.seed);
  for (int count : result.counts) {
    std::vector<double> first(k, 0), total(k, 0);
    // Each index's estimates: over the replicates, or over resamples of
    // the blocks of a design of one.
    std::vector<std::vector<double>> firstDraws(k), totalDraws(k);
    for (const auto& [replicate, y] : byReplicate) {
      // Takes the first `count` complete blocks in order of block number, so each count extends
      // the one before.
      sobolOfSample(y, allIndices(static_cast<size_t>(count)), into);
      for (size_t i = 0; i < k; ++i) {
        first[i] += into[i] / static_cast<double>(byReplicate.size());
        total[i] += into[k + i] / static_cast<double>(byReplicate.size());
        firstDraws[i].push_back(into[i]);
        totalDraws[i].push_back(into[k + i]);
      }
    }
    std::vector<Interval> firstIntervals(k), totalIntervals(k);
    if (byReplicate.size() > 1) {
      for (size_t i = 0; i < k; ++i) {
        firstIntervals[i] = studentInterval(firstDraws[i], bootstrap.level).interval;
        totalIntervals[i] = studentInterval(totalDraws[i], bootstrap.level).interval;
      }
    } else {
      const SaltelliOutcomes& y = byReplicate.begin()->second;
      std::vector<size_t> sample(static_cast<size_t>(count));
      // The estimate stored by the loop above is not a resample and would distort the quantiles.
      for (size_t i = 0; i < k; ++i) {
        firstDraws[i].clear();
        totalDraws[i].clear();
      }
      for (int b = 0; b < bootstrap.resamples; ++b) {
        for (size_t& block : sample) {
          // Draws only among the first `count` blocks, the ones the estimate for this count rests
          // on.
          block = drawIndex(random, static_cast<size_t>(count));
        }
        sobolOfSample(y, sample, into);
        for (size_t i = 0; i < k; ++i) {
          firstDraws[i].push_back(into[i]);
          totalDraws[i].push_back(into[k + i]);
        }
      }
      for (size_t i = 0; i < k; ++i) {
        for (std::vector<double>* draws : {&firstDraws[i], &totalDraws[i]}) {
          std::erase_if(*draws, [](double v) { return std::isnan(v); });
          std::sort(draws->begin(), draws->end());
        }
        firstIntervals[i] = {quantileOfSorted(firstDraws[i], tail), quantileOfSorted(firstDraws[i], 1 - tail)};
        totalIntervals[i] = {quantileOfSorted(totalDraws[i], tail), quantileOfSorted(totalDraws[i], 1 - tail)};
      }
    }
    result.first.push_back(first);
    result.total.push_back(total);
    result.firstInterval.push_back(firstIntervals);
    result.totalInterval.push_back(totalIntervals);
  }
  return result;
}

namespace {

// Ranks from 1, ties sharing their mean rank.
// Ties take the mean of their places, so the ranks do not depend on the
// order the sort leaves ties in. The runs' places in 4 bytes each (a
// design has fewer than 2^31 runs).
std::vector<double> ranksOf(std::span<const double> values) {
  // Sorts places rather than values, so each rank can be written back at its value's own place.
  // The values must hold no NaN, which would break the ordering; spearmanCorrelation sees to that.
  std::vector<std::uint32_t> order(values.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return values[a] < values[b]; });
  std::vector<double> ranks(values.size());
  for (size_t start = 0; start < order.size();) {
    size_t end = start + 1;
    while (end < order.size() && values[order[end]] == values[order[start]]) {
      ++end;
    }
    // The mean of the places start to end - 1, counted from 1. For 10, 20, 20, 30 the tie has
    // start 1 and end 3, so both get (1 + 3 - 1) / 2 + 1 = 2.5.
    double rank = (static_cast<double>(start + end - 1)) / 2 + 1;
    for (size_t i = start; i < end; ++i) {
      ranks[order[i]] = rank;
    }
    start = end;
  }
  return ranks;
}

}  // namespace

// The ordinary correlation of the two sets of ranks, which stays right with ties. Only places
// where both values are finite count, and the surplus of a longer input is ignored. `pairs` is set
// even when the result is NaN.
double spearmanCorrelation(std::span<const double> x, std::span<const double> y, int* pairs) {
  // The pairs copied only when some are left out, and x's copy given up
  // once ranked: at most 28 bytes a pair at once, 20 when every pair counts.
  const size_t n = std::min(x.size(), y.size());
  size_t both = 0;
  for (size_t i = 0; i < n; ++i) {
    both += std::isfinite(x[i]) && std::isfinite(y[i]);
  }
  if (pairs != nullptr) {
    *pairs = static_cast<int>(both);
  }
  if (both < 3) {
    return notANumber;
  }
  std::vector<double> rx, ry;
  if (both == n) {
    rx = ranksOf(x.first(n));
    ry = ranksOf(y.first(n));
  } else {
    std::vector<double> xs;
    std::vector<double> ys;
    xs.reserve(both);
    ys.reserve(both);
    // Both values of a pair are kept or left out together, so xs[i] and ys[i] stay partners;
    // ranking has to follow this, or the ranks would have gaps.
    for (size_t i = 0; i < n; ++i) {
      if (std::isfinite(x[i]) && std::isfinite(y[i])) {
        xs.push_back(x[i]);
        ys.push_back(y[i]);
      }
    }
    rx = ranksOf(xs);
    std::vector<double>().swap(xs);
    ry = ranksOf(ys);
  }
  // Sharing mean ranks leaves the sum of the ranks unchanged, so this holds with ties too: 1, 2.5,
  // 2.5, 4 also average 2.5.
  const double mean = (static_cast<double>(both) + 1) / 2;  // of either set of ranks
  double products = 0;
  double squaresX = 0;
  double squaresY = 0;
  for (size_t i = 0; i < rx.size(); ++i) {
    products += (rx[i] - mean) * (ry[i] - mean);
    squaresX += (rx[i] - mean) * (rx[i] - mean);
    squaresY += (ry[i] - mean) * (ry[i] - mean);
  }
  // If all values of one side are equal, their ranks are too, and no correlation is defined.
  if (squaresX == 0 || squaresY == 0) {
    return notANumber;
  }
  return products / std::sqrt(squaresX * squaresY);
}
