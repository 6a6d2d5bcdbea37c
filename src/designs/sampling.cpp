// Sampling methods. Pseudo-random draws come from a 64-bit Mersenne
// twister turned into reals and indices here (not by the standard
// distributions, whose results differ between libraries), so a seed gives
// the same points everywhere; Sobol points come from Boost.Random.
#include "designs/sampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>

#include <boost/random/sobol.hpp>

#include "designs/crossedDesign.h"

namespace {

constexpr int sobolDimensions = 3667;

using Engine = std::mt19937_64;

// Uniform on [0, 1) with 53 random bits.
double uniform01(Engine& engine) { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }

// Uniform on 0 .. bound - 1, without the bias of a plain remainder.
unsigned long long uniformIndex(Engine& engine, unsigned long long bound) {
  const unsigned long long limit = Engine::max() - Engine::max() % bound;
  unsigned long long x;
  do x = engine(); while (x >= limit);
  return x % bound;
}

// Fisher-Yates shuffle of 0 .. n - 1.
std::vector<int> permutation(Engine& engine, int n) {
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  for (int i = n - 1; i > 0; --i) std::swap(order[i], order[uniformIndex(engine, i + 1)]);
  return order;
}

// Points of the unit cube, one row per run.
using Points = std::vector<std::vector<double>>;

Points randomPoints(int n, int k, Engine& engine) {
  Points points(n, std::vector<double>(k));
  for (auto& point : points)
    for (double& u : point) u = uniform01(engine);
  return points;
}

// One point in each of the n strata of every dimension.
Points latinHypercube(int n, int k, Engine& engine) {
  Points points(n, std::vector<double>(k));
  for (int d = 0; d < k; ++d) {
    const std::vector<int> strata = permutation(engine, n);
    for (int i = 0; i < n; ++i) points[i][d] = (strata[i] + uniform01(engine)) / n;
  }
  return points;
}

// Sobol points after the first `skip` of them, each coordinate's 64 bits
// XORed with that dimension's entry of `shifts` (a random digital shift,
// which keeps the points' net structure), or as they are without shifts.
Points sobolPoints(int n, int k, int skip = 0, const std::vector<std::uint64_t>& shifts = {}) {
  boost::random::sobol engine(k);
  engine.discard(static_cast<std::uintmax_t>(skip) * k);
  Points points(n, std::vector<double>(k));
  for (auto& point : points)
    for (int d = 0; d < k; ++d) {
      const std::uint64_t bits = engine() ^ (shifts.empty() ? 0 : shifts[d]);
      point[d] = std::ldexp(static_cast<double>(bits), -64);
    }
  return points;
}

// The grid coordinates of one factor: its list's entries (the middle of
// each entry's share of [0, 1]) or `levels` evenly spaced points from 0 to 1.
std::vector<double> gridCoordinates(const Factor& factor, int levels) {
  std::vector<double> coordinates;
  if (factor.distribution == Distribution::values) {
    const int n = static_cast<int>(factor.values.size());
    for (int j = 0; j < n; ++j) coordinates.push_back((j + 0.5) / n);
  } else {
    for (int j = 0; j < levels; ++j) coordinates.push_back(static_cast<double>(j) / (levels - 1));
  }
  return coordinates;
}

// Every combination, the last factor changing fastest.
Points gridPoints(const Design& design) {
  std::vector<std::vector<double>> axes;
  for (const Factor& factor : design.factors) axes.push_back(gridCoordinates(factor, design.levels));
  Points points(1);
  for (const auto& axis : axes) {
    Points longer;
    for (const auto& point : points)
      for (double u : axis) {
        longer.push_back(point);
        longer.back().push_back(u);
      }
    points = std::move(longer);
  }
  return points;
}

// One Morris trajectory of g + 1 points for g groups of factors: a random
// start on the grid of p levels from which each group, in a random order,
// takes one step of delta up or down. A list factor has its own levels,
// its entries (the middle of each one's share of [0, 1]): it starts on any
// of them and steps to a neighbour, up or down at random where it can go
// both ways, so that every entry is visited and every pair of neighbours
// stepped between, whatever the list's length. The factors of a group of
// several step in one direction, drawn once for the group, so that its
// elementary effect is that of moving them all up (or all down).
Points morrisTrajectory(const std::vector<Factor>& factors, const std::vector<FactorGroup>& groups, int levels,
                        Engine& engine) {
  const int k = static_cast<int>(factors.size());
  const double delta = morrisDelta(levels);
  std::vector<double> point(k);
  std::vector<int> entry(k, -1);  // of a list factor, its entry at the start
  std::vector<int> groupOf(k);
  for (int g = 0; g < static_cast<int>(groups.size()); ++g)
    for (int f : groups[g].factors) groupOf[f] = g;
  std::vector<int> groupUp(groups.size(), -1);  // of a group of several: 1 up, 0 down
  for (int f = 0; f < k; ++f) {
    const bool together = groups[groupOf[f]].factors.size() > 1;
    if (together && groupUp[groupOf[f]] < 0) groupUp[groupOf[f]] = uniformIndex(engine, 2) == 0 ? 1 : 0;
    if (factors[f].distribution == Distribution::values) {
      const auto n = factors[f].values.size();
      if (!together || n == 1)
        entry[f] = static_cast<int>(uniformIndex(engine, n));
      else
        entry[f] = static_cast<int>(uniformIndex(engine, n - 1)) + (groupUp[groupOf[f]] == 1 ? 0 : 1);
      point[f] = (entry[f] + 0.5) / static_cast<double>(n);
      continue;
    }
    // Start low and go up, or start high (delta above a low level) and go down.
    const double low = static_cast<double>(uniformIndex(engine, levels / 2)) / (levels - 1);
    const bool up = together ? groupUp[groupOf[f]] == 1 : uniformIndex(engine, 2) == 0;
    point[f] = up ? low : low + delta;
  }
  Points trajectory{point};
  for (int group : permutation(engine, static_cast<int>(groups.size()))) {
    for (int factor : groups[group].factors) {
      if (entry[factor] >= 0) {
        const int n = static_cast<int>(factors[factor].values.size());
        const int at = entry[factor];
        const bool up = groupUp[group] >= 0 ? groupUp[group] == 1
                                            : at == 0 || (at < n - 1 && uniformIndex(engine, 2) == 0);
        if (n > 1) point[factor] = (at + (up ? 1 : -1) + 0.5) / n;
      } else {
        const double low = 1 - delta;  // a start above this went down
        point[factor] = point[factor] > low + 1e-12 ? point[factor] - delta : point[factor] + delta;
      }
    }
    trajectory.push_back(point);
  }
  return trajectory;
}

void addRun(std::vector<Variant>& variants, int block, int point, std::vector<double> unit) {
  Variant variant;
  variant.run = static_cast<int>(variants.size()) + 1;
  variant.block = block;
  variant.point = point;
  variant.unit = std::move(unit);
  variants.push_back(std::move(variant));
}

}  // namespace

int leastSamples(Sampling sampling) {
  switch (sampling) {
    case Sampling::grid: return 0;
    case Sampling::random: return 1;
    default: return 2;
  }
}

int mostFactors(Sampling sampling) {
  if (sampling == Sampling::sobol) return sobolDimensions;
  if (sampling == Sampling::saltelli) return sobolDimensions / 2;
  return 100'000;
}

double morrisDelta(int levels) { return levels / (2.0 * (levels - 1)); }

long long runCount(const Design& design) {
  if (design.crossed()) return crossedRunCount(design);
  const long long k = static_cast<long long>(factorGroups(design.factors).size());
  switch (design.sampling) {
    case Sampling::grid: {
      long long count = 1;
      for (const Factor& factor : design.factors) {
        const long long levels = factor.distribution == Distribution::values
                                     ? static_cast<long long>(factor.values.size())
                                     : design.levels;
        if (count > (1LL << 40) / levels) return 1LL << 40;  // far beyond any limit
        count *= levels;
      }
      return count;
    }
    case Sampling::morris: return design.samples * (k + 1);
    case Sampling::saltelli: return design.samples * (design.secondOrder ? 2 * k + 2 : k + 2) * design.replicates;
    default: return design.samples;
  }
}

double factorValue(const Factor& factor, double u) {
  switch (factor.distribution) {
    case Distribution::uniform:
      return u >= 1 ? factor.high : factor.low + u * (factor.high - factor.low);
    case Distribution::logUniform: {
      if (u >= 1) return factor.high;
      if (u <= 0) return factor.low;
      const double low = std::log(factor.low);
      return std::exp(low + u * (std::log(factor.high) - low));
    }
    case Distribution::values: {
      const auto n = static_cast<double>(factor.values.size());
      const auto index = static_cast<std::size_t>(std::min(n - 1, std::floor(u * n)));
      return factor.values[index];
    }
  }
  return 0;
}

std::vector<Variant> makeVariants(const Design& design, UnitPoints units) {
  if (design.crossed()) return crossedVariants(design, units);
  const int k = static_cast<int>(design.factors.size());
  const int n = design.samples;
  const std::vector<FactorGroup> groups = factorGroups(design.factors);
  const int g = static_cast<int>(groups.size());
  Engine engine(design.seed);
  std::vector<Variant> variants;
  variants.reserve(static_cast<std::size_t>(runCount(design)));
  switch (design.sampling) {
    case Sampling::grid:
      for (auto& point : gridPoints(design))
        addRun(variants, static_cast<int>(variants.size()) + 1, 0, std::move(point));
      break;
    case Sampling::random:
    case Sampling::latinHypercube:
    case Sampling::sobol: {
      Points points = design.sampling == Sampling::random           ? randomPoints(n, k, engine)
                      : design.sampling == Sampling::latinHypercube ? latinHypercube(n, k, engine)
                                                                    : sobolPoints(n, k);
      for (auto& point : points) addRun(variants, static_cast<int>(variants.size()) + 1, 0, std::move(point));
      break;
    }
    case Sampling::morris:
      for (int r = 1; r <= n; ++r) {
        Points trajectory = morrisTrajectory(design.factors, groups, design.levels, engine);
        for (int p = 0; p <= g; ++p) addRun(variants, r, p, trajectory[p]);
      }
      break;
    case Sampling::saltelli: {
      // A and B are the two halves of Sobol points of 2k dimensions; the
      // first point (all coordinates 1/2) is left out, as it makes A = B.
      // Replicates shift the points digitally, each by its own draw.
      for (int r = 0; r < design.replicates; ++r) {
        std::vector<std::uint64_t> shifts;
        if (design.replicates > 1)
          for (int d = 0; d < 2 * k; ++d) shifts.push_back(engine());
        const Points base = sobolPoints(n, 2 * k, 1, shifts);
        for (int b = 0; b < n; ++b) {
          const int block = r * n + b + 1;
          const std::vector<double> a(base[b].begin(), base[b].begin() + k);
          const std::vector<double> bPoint(base[b].begin() + k, base[b].end());
          addRun(variants, block, 0, a);
          addRun(variants, block, 1, bPoint);
          for (int i = 0; i < g; ++i) {
            std::vector<double> mixed = a;
            for (int f : groups[i].factors) mixed[f] = bPoint[f];
            addRun(variants, block, 2 + i, mixed);
          }
          for (int i = 0; design.secondOrder && i < g; ++i) {
            std::vector<double> mixed = bPoint;
            for (int f : groups[i].factors) mixed[f] = a[f];
            addRun(variants, block, 2 + g + i, mixed);
          }
        }
      }
      break;
    }
  }
  for (Variant& variant : variants) {
    if (units == UnitPoints::dropped) {
      // Each value in the place of its coordinate, which it is made from.
      variant.values = std::move(variant.unit);
      variant.unit = {};
      for (int i = 0; i < k; ++i) variant.values[i] = factorValue(design.factors[i], variant.values[i]);
      continue;
    }
    variant.values.reserve(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) variant.values.push_back(factorValue(design.factors[i], variant.unit[i]));
  }
  return variants;
}
