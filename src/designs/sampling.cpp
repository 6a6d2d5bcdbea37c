// Sampling methods. Pseudo-random draws come from a 64-bit Mersenne
// twister turned into reals and indices here (not by the standard
// distributions, whose results differ between libraries), so a seed gives
// the same points everywhere; Sobol points come from Boost.Random.
#include "designs/sampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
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

// A sampling method's points in the design's order: each sets the block,
// point and unit coordinates of a variant.
class PointStream {
 public:
  virtual ~PointStream() = default;
  virtual bool next(Variant& variant) = 0;
};

// Pseudo-random points of the unit cube, k uniform draws each.
class RandomPoints final : public PointStream {
 public:
  RandomPoints(int n, int k, unsigned long long seed) : n_(n), k_(k), engine_(seed) {}
  bool next(Variant& variant) override {
    if (made_ == n_) return false;
    variant.block = ++made_;
    variant.point = 0;
    variant.unit.resize(static_cast<std::size_t>(k_));
    for (double& u : variant.unit) u = uniform01(engine_);
    return true;
  }

 private:
  int n_, k_, made_ = 0;
  Engine engine_;
};

// One point in each of the n strata of every dimension: each dimension a
// permutation of the strata, then a draw within each, all from one engine
// in turn. The draws are taken as the points are made, each dimension's
// from a copy of the engine where its draws begin (or, for so few points
// that the numbers take less room than an engine, held), so that only the
// strata are held.
class LatinHypercube final : public PointStream {
 public:
  LatinHypercube(int n, int k, unsigned long long seed) : n_(n), dimensions_(static_cast<std::size_t>(k)) {
    Engine engine(seed);
    const bool holdDraws = static_cast<std::size_t>(n) * sizeof(double) < sizeof(Engine);
    for (Dimension& dimension : dimensions_) {
      dimension.strata = permutation(engine, n);
      if (holdDraws) {
        for (int i = 0; i < n; ++i) dimension.draws.push_back(uniform01(engine));
      } else {
        dimension.engine = engine;
        engine.discard(static_cast<unsigned long long>(n));
      }
    }
  }
  bool next(Variant& variant) override {
    if (made_ == n_) return false;
    const auto i = static_cast<std::size_t>(made_);
    variant.block = ++made_;
    variant.point = 0;
    variant.unit.resize(dimensions_.size());
    for (std::size_t d = 0; d < dimensions_.size(); ++d) {
      Dimension& dimension = dimensions_[d];
      const double draw = dimension.draws.empty() ? uniform01(dimension.engine) : dimension.draws[i];
      variant.unit[d] = (dimension.strata[i] + draw) / n_;
    }
    return true;
  }

 private:
  struct Dimension {
    std::vector<int> strata;
    std::vector<double> draws;
    Engine engine;
  };
  int n_, made_ = 0;
  std::vector<Dimension> dimensions_;
};

// Sobol points of k dimensions after the first `skip` of them, each
// coordinate's 64 bits XORed with that dimension's entry of `shifts` (a
// random digital shift, which keeps the points' net structure), or as they
// are without shifts.
class SobolSequence {
 public:
  SobolSequence(int k, int skip, std::vector<std::uint64_t> shifts = {})
      : engine_(static_cast<unsigned>(k)), k_(k), shifts_(std::move(shifts)) {
    engine_.discard(static_cast<std::uintmax_t>(skip) * static_cast<std::uintmax_t>(k));
  }
  void next(std::vector<double>& point) {
    point.resize(static_cast<std::size_t>(k_));
    for (int d = 0; d < k_; ++d) {
      const std::uint64_t bits = engine_() ^ (shifts_.empty() ? 0 : shifts_[static_cast<std::size_t>(d)]);
      point[static_cast<std::size_t>(d)] = std::ldexp(static_cast<double>(bits), -64);
    }
  }

 private:
  boost::random::sobol engine_;
  int k_;
  std::vector<std::uint64_t> shifts_;
};

class SobolPoints final : public PointStream {
 public:
  SobolPoints(int n, int k) : n_(n), sequence_(k, 0) {}
  bool next(Variant& variant) override {
    if (made_ == n_) return false;
    variant.block = ++made_;
    variant.point = 0;
    sequence_.next(variant.unit);
    return true;
  }

 private:
  int n_, made_ = 0;
  SobolSequence sequence_;
};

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
class GridPoints final : public PointStream {
 public:
  explicit GridPoints(const Design& design) {
    for (const Factor& factor : design.factors) axes_.push_back(gridCoordinates(factor, design.levels));
    at_.assign(axes_.size(), 0);
    done_ = std::any_of(axes_.begin(), axes_.end(), [](const auto& axis) { return axis.empty(); });
  }
  bool next(Variant& variant) override {
    if (done_) return false;
    variant.block = ++made_;
    variant.point = 0;
    variant.unit.resize(axes_.size());
    for (std::size_t f = 0; f < axes_.size(); ++f) variant.unit[f] = axes_[f][at_[f]];
    std::size_t f = axes_.size();
    for (; f > 0; --f) {
      if (++at_[f - 1] < axes_[f - 1].size()) break;
      at_[f - 1] = 0;
    }
    done_ = f == 0;
    return true;
  }

 private:
  std::vector<std::vector<double>> axes_;
  std::vector<std::size_t> at_;  // of each factor, its coordinate at the next point
  int made_ = 0;
  bool done_ = false;
};

// One Morris trajectory of g + 1 points for g groups of factors: a random
// start on the grid of p levels from which each group, in a random order,
// takes one step of delta up or down. A list factor has its own levels,
// its entries (the middle of each one's share of [0, 1]): it starts on any
// of them and steps to a neighbour, up or down at random where it can go
// both ways, so that every entry is visited and every pair of neighbours
// stepped between, whatever the list's length. The factors of a group of
// several step in one direction, drawn once for the group, so that its
// elementary effect is that of moving them all up (or all down).
std::vector<std::vector<double>> morrisTrajectory(const std::vector<Factor>& factors,
                                                  const std::vector<FactorGroup>& groups, int levels,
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
  std::vector<std::vector<double>> trajectory{point};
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

// `samples` trajectories, one at a time.
class MorrisPoints final : public PointStream {
 public:
  explicit MorrisPoints(const Design& design)
      : design_(design), groups_(factorGroups(design.factors)), engine_(design.seed) {}
  bool next(Variant& variant) override {
    if (point_ == trajectory_.size()) {
      if (block_ == design_.samples) return false;
      trajectory_ = morrisTrajectory(design_.factors, groups_, design_.levels, engine_);
      ++block_;
      point_ = 0;
    }
    variant.block = block_;
    variant.point = static_cast<int>(point_);
    variant.unit = trajectory_[point_++];
    return true;
  }

 private:
  const Design& design_;
  std::vector<FactorGroup> groups_;
  Engine engine_;
  std::vector<std::vector<double>> trajectory_;
  std::size_t point_ = 0;
  int block_ = 0;
};

// A and B are the two halves of Sobol points of 2k dimensions; the first
// point (all coordinates 1/2) is left out, as it makes A = B. Replicates
// shift the points digitally, each by its own draw. One block at a time:
// A, B, A with each group from B, and B with each group from A (second
// order).
class SaltelliPoints final : public PointStream {
 public:
  explicit SaltelliPoints(const Design& design)
      : design_(design), groups_(factorGroups(design.factors)), engine_(design.seed) {
    const int g = static_cast<int>(groups_.size());
    perBlock_ = design.secondOrder ? 2 * g + 2 : g + 2;
  }
  bool next(Variant& variant) override {
    if (block_ == 0 || point_ == perBlock_) {
      if (block_ == design_.samples * design_.replicates) return false;
      if (block_ % design_.samples == 0) startReplicate();
      sequence_->next(base_);
      ++block_;
      point_ = 0;
    }
    const int g = static_cast<int>(groups_.size());
    const auto k = static_cast<std::ptrdiff_t>(design_.factors.size());
    const auto a = base_.begin(), b = base_.begin() + k;
    const int point = point_++;
    variant.block = block_;
    variant.point = point;
    const bool fromA = point == 0 || (point >= 2 && point < 2 + g);
    const auto from = fromA ? a : b, other = fromA ? b : a;
    variant.unit.assign(from, from + k);
    if (point >= 2)
      for (int f : groups_[static_cast<std::size_t>((point - 2) % g)].factors) variant.unit[f] = other[f];
    return true;
  }

 private:
  void startReplicate() {
    const int k = static_cast<int>(design_.factors.size());
    std::vector<std::uint64_t> shifts;
    if (design_.replicates > 1)
      for (int d = 0; d < 2 * k; ++d) shifts.push_back(engine_());
    sequence_.emplace(2 * k, 1, std::move(shifts));
  }

  const Design& design_;
  std::vector<FactorGroup> groups_;
  Engine engine_;
  int perBlock_ = 0;
  std::optional<SobolSequence> sequence_;
  std::vector<double> base_;
  int block_ = 0, point_ = 0;
};

std::unique_ptr<PointStream> pointsOf(const Design& design) {
  const int k = static_cast<int>(design.factors.size());
  switch (design.sampling) {
    case Sampling::grid: return std::make_unique<GridPoints>(design);
    case Sampling::random: return std::make_unique<RandomPoints>(design.samples, k, design.seed);
    case Sampling::latinHypercube: return std::make_unique<LatinHypercube>(design.samples, k, design.seed);
    case Sampling::sobol: return std::make_unique<SobolPoints>(design.samples, k);
    case Sampling::morris: return std::make_unique<MorrisPoints>(design);
    case Sampling::saltelli: return std::make_unique<SaltelliPoints>(design);
  }
  return nullptr;
}

}  // namespace

class VariantStream::Source {
 public:
  virtual ~Source() = default;
  virtual bool next(Variant& variant) = 0;
};

namespace {

// The runs of a design that is not crossed: its points, each with the
// factors' values at it.
class SampledRuns final : public VariantStream::Source {
 public:
  SampledRuns(Design design, UnitPoints units) : design_(std::move(design)), units_(units) { restart(); }
  SampledRuns(const SampledRuns&) = delete;
  SampledRuns& operator=(const SampledRuns&) = delete;

  // Back to the first run.
  void restart() {
    points_ = pointsOf(design_);
    made_ = 0;
  }
  bool next(Variant& variant) override {
    if (!points_->next(variant)) return false;
    variant.run = ++made_;
    const std::size_t k = design_.factors.size();
    variant.values.resize(k);
    for (std::size_t i = 0; i < k; ++i) variant.values[i] = factorValue(design_.factors[i], variant.unit[i]);
    if (units_ == UnitPoints::dropped) variant.unit.clear();
    return true;
  }

 private:
  const Design design_;
  const UnitPoints units_;
  std::unique_ptr<PointStream> points_;
  int made_ = 0;
};

// Run (s - 1) M + p is scenario s under policy p: the policies are made
// again for each scenario.
class CrossedRuns final : public VariantStream::Source {
 public:
  CrossedRuns(const Design& crossed, UnitPoints units)
      : units_(units), scenarios_(scenarioDesign(crossed), units), listed_(crossed.listedPolicies) {
    if (listed_.empty()) policies_.emplace(policyDesign(crossed), units);
  }
  bool next(Variant& variant) override {
    for (;;) {
      if (!inScenario_) {
        if (!scenarios_.next(scenario_)) return false;
        inScenario_ = true;
        if (policies_) policies_->restart();
        listedAt_ = 0;
      }
      if (nextPolicy()) break;
      inScenario_ = false;
    }
    variant.run = ++made_;
    variant.block = scenario_.run;
    variant.point = policy_.run;
    variant.unit = scenario_.unit;
    variant.unit.insert(variant.unit.end(), policy_.unit.begin(), policy_.unit.end());
    variant.values = scenario_.values;
    variant.values.insert(variant.values.end(), policy_.values.begin(), policy_.values.end());
    return true;
  }

 private:
  bool nextPolicy() {
    if (policies_) return policies_->next(policy_);
    if (listedAt_ == listed_.size()) return false;
    policy_.run = static_cast<int>(++listedAt_);
    policy_.values = listed_[listedAt_ - 1];
    if (units_ == UnitPoints::kept) policy_.unit.assign(policy_.values.size(), 0.0);  // listed, not drawn
    return true;
  }

  const UnitPoints units_;
  SampledRuns scenarios_;
  std::optional<SampledRuns> policies_;
  const std::vector<std::vector<double>> listed_;
  std::size_t listedAt_ = 0;
  Variant scenario_, policy_;
  bool inScenario_ = false;
  int made_ = 0;
};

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


VariantStream::VariantStream(const Design& design, UnitPoints units) {
  if (design.crossed())
    source_ = std::make_unique<CrossedRuns>(design, units);
  else
    source_ = std::make_unique<SampledRuns>(design, units);
}

VariantStream::~VariantStream() = default;
VariantStream::VariantStream(VariantStream&&) noexcept = default;
VariantStream& VariantStream::operator=(VariantStream&&) noexcept = default;

bool VariantStream::next(Variant& variant) { return source_->next(variant); }

std::vector<Variant> makeVariants(const Design& design, UnitPoints units) {
  std::vector<Variant> variants;
  variants.reserve(static_cast<std::size_t>(runCount(design)));
  VariantStream stream(design, units);
  for (Variant variant; stream.next(variant);) variants.push_back(variant);
  return variants;
}
