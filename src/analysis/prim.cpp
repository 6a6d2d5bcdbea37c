#include "analysis/prim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include <boost/math/distributions/binomial.hpp>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct Counts {
  int runs = 0;
  int cases = 0;
  double density() const { return runs > 0 ? static_cast<double>(cases) / runs : 0; }
};

// One PRIM's box as it is peeled and pasted, over the runs each counted by
// its weight. Every run keeps the number of factors whose limits it lies
// outside, so that the runs inside are those outside none and a paste's
// candidates those outside the one factor it widens; a moved limit
// changes the count of the runs between its old and new place only.
class Search {
 public:
  Search(const PrimRuns& runs, std::span<const std::uint32_t> weights)
      : runs_(runs), weights_(weights), misses_(runs.isCase.size(), 0) {}

  size_t factorCount() const { return runs_.factors.size(); }
  int weight(size_t r) const { return weights_.empty() ? 1 : static_cast<int>(weights_[r]); }
  double value(size_t f, size_t r) const { return runs_.factors[f][r]; }

  // Every run with its weight, inside `box` or not (for boxes other than
  // the one searched).
  Counts count(const Box& other) const {
    Counts counts;
    for (size_t r = 0; r < misses_.size(); ++r) {
      const int w = weight(r);
      if (w > 0 && other.holds(runs_.factors, r)) {
        counts.runs += w;
        counts.cases += runs_.isCase[r] ? w : 0;
      }
    }
    return counts;
  }

  // Positions in factor f's order of the first run of a value >= v, > v.
  size_t firstAtLeast(size_t f, double v) const {
    const auto& order = runs_.byValue[f];
    return static_cast<size_t>(std::partition_point(order.begin(), order.end(), [&](std::uint32_t r) {
                                 return value(f, r) < v;
                               }) - order.begin());
  }
  size_t firstAbove(size_t f, double v) const {
    const auto& order = runs_.byValue[f];
    return static_cast<size_t>(std::partition_point(order.begin(), order.end(), [&](std::uint32_t r) {
                                 return value(f, r) <= v;
                               }) - order.begin());
  }

  void start(const Box& whole, Counts all) {
    box = whole;
    inside = all;
  }

  // Moves a limit of factor f, counting the runs it passes over in or out.
  void moveLow(size_t f, double to) {
    const double from = box.low[f];
    countBetween(f, firstAtLeast(f, std::min(from, to)), firstAtLeast(f, std::max(from, to)), to > from);
    box.low[f] = to;
  }
  void moveHigh(size_t f, double to) {
    const double from = box.high[f];
    countBetween(f, firstAbove(f, std::min(from, to)), firstAbove(f, std::max(from, to)), to < from);
    box.high[f] = to;
  }

  bool counted(size_t r) const { return weights_.empty() || weights_[r] > 0; }
  int misses(size_t r) const { return misses_[r]; }
  const std::vector<std::uint32_t>& order(size_t f) const { return runs_.byValue[f]; }
  bool isCase(size_t r) const { return runs_.isCase[r]; }

  Box box;
  Counts inside;  // the runs inside box

 private:
  void countBetween(size_t f, size_t from, size_t to, bool out) {
    const auto& order = runs_.byValue[f];
    for (size_t i = from; i < to; ++i) {
      const std::uint32_t r = order[i];
      if (counted(r)) {
        misses_[r] = static_cast<std::uint16_t>(out ? misses_[r] + 1 : misses_[r] - 1);
      }
    }
  }

  const PrimRuns& runs_;
  std::span<const std::uint32_t> weights_;
  std::vector<std::uint16_t> misses_;
};

// The runs inside the box in factor f's order; their count, weighted.
int insideByValue(const Search& s, size_t f, std::vector<std::uint32_t>& runs) {
  runs.clear();
  int n = 0;
  const auto& order = s.order(f);
  for (size_t i = s.firstAtLeast(f, s.box.low[f]), end = s.firstAbove(f, s.box.high[f]); i < end; ++i) {
    const std::uint32_t r = order[i];
    if (s.counted(r) && s.misses(r) == 0) {
      runs.push_back(r);
      n += s.weight(r);
    }
  }
  return n;
}

// The value at position `at` of the runs' values (each repeated by its
// weight), in the order given.
double valueAt(const Search& s, size_t f, const std::vector<std::uint32_t>& runs, long long at) {
  long long passed = 0;
  for (std::uint32_t r : runs) {
    passed += s.weight(r);
    if (passed > at) {
      return s.value(f, r);
    }
  }
  return s.value(f, runs.back());
}

// The runs of `runs` with a value of factor f at least `low` (or at most
// `high`), weighted.
template <typename Keeps>
Counts countWhere(const Search& s, const std::vector<std::uint32_t>& runs, const Keeps& keeps) {
  Counts counts;
  for (std::uint32_t r : runs) {
    if (keeps(r)) {
      counts.runs += s.weight(r);
      counts.cases += s.isCase(r) ? s.weight(r) : 0;
    }
  }
  return counts;
}

// Peels the box by the best of the 2k slices of about `share` of its runs:
// the one leaving the highest density (the larger box of equals). False
// when no slice can be taken.
bool peel(Search& s, double share, std::vector<std::uint32_t>& inside) {
  struct Slice {
    size_t factor;
    bool low;
    double bound;
  } best{};
  Counts bestCounts;
  bool found = false;
  for (size_t f = 0; f < s.factorCount(); ++f) {
    const size_t n = static_cast<size_t>(insideByValue(s, f, inside));
    if (inside.empty() || s.value(f, inside.front()) == s.value(f, inside.back())) {
      continue;
    }
    const double front = s.value(f, inside.front());
    const double back = s.value(f, inside.back());
    const size_t take = std::max<size_t>(1, static_cast<size_t>(std::floor(share * static_cast<double>(n))));
    for (bool low : {true, false}) {
      double limit;
      Counts counts;
      if (low) {
        // Everything below the first value past the slice (ties go together).
        const double bound = valueAt(s, f, inside, static_cast<long long>(std::min(take, n - 1)));
        limit = bound;
        if (!(bound > front)) {
          for (std::uint32_t r : inside) {
            if (s.value(f, r) > front) {
              limit = s.value(f, r);
              break;
            }
          }
        }
        counts = countWhere(s, inside, [&](std::uint32_t r) { return s.value(f, r) >= limit; });
      } else {
        const double bound = valueAt(s, f, inside, static_cast<long long>(n - 1 - std::min(take, n - 1)));
        limit = bound;
        if (!(bound < back)) {
          for (auto r = inside.rbegin(); r != inside.rend(); ++r) {
            if (s.value(f, *r) < back) {
              limit = s.value(f, *r);
              break;
            }
          }
        }
        counts = countWhere(s, inside, [&](std::uint32_t r) { return s.value(f, r) <= limit; });
      }
      if (counts.runs == 0) {
        continue;
      }
      const bool better = !found || counts.density() > bestCounts.density() ||
                          (counts.density() == bestCounts.density() && counts.runs > bestCounts.runs);
      if (better) {
        best = {f, low, limit};
        bestCounts = counts;
        found = true;
      }
    }
  }
  if (found) {
    if (best.low) {
      s.moveLow(best.factor, best.bound);
    } else {
      s.moveHigh(best.factor, best.bound);
    }
    s.inside = bestCounts;
  }
  return found;
}

// The runs outside the box in factor f alone, below (`below`) or above
// its limit, nearest the limit first, up to the `add`-th of them (each
// counted by its weight) and those of the same value: the limit that takes
// them in and their counts. False when there are none.
bool besideUpTo(const Search& s, size_t f, bool below, long long add, double& limit, Counts& counts) {
  const auto& order = s.order(f);
  long long taken = 0;
  bool reached = false;
  auto visit = [&](std::uint32_t r) {
    if (!s.counted(r) || s.misses(r) != 1) {
      return true;
    }
    const double x = s.value(f, r);
    if (reached && x != limit) {
      return false;
    }
    taken += s.weight(r);
    counts.runs += s.weight(r);
    counts.cases += s.isCase(r) ? s.weight(r) : 0;
    limit = x;
    reached = reached || taken >= add;
    return true;
  };
  counts = {};
  if (below) {
    for (size_t i = s.firstAtLeast(f, s.box.low[f]); i-- > 0 && visit(order[i]);) {
    }
  } else {
    for (size_t i = s.firstAbove(f, s.box.high[f]); i < order.size() && visit(order[i]); ++i) {
    }
  }
  return taken > 0;
}

// Widens the box by slices of about `share` of its runs while that raises
// its density, or keeps it and covers more.
void paste(Search& s, double share) {
  for (;;) {
    const Counts current = s.inside;
    size_t bestFactor = 0;
    bool bestBelow = false;
    double bestLimit = 0;
    Counts bestCounts = current;
    bool found = false;
    const size_t add = std::max<size_t>(1, static_cast<size_t>(std::floor(share * current.runs)));
    for (size_t f = 0; f < s.factorCount(); ++f) {
      for (bool below : {true, false}) {
        double limit = 0;
        Counts beside;
        if (!besideUpTo(s, f, below, static_cast<long long>(add), limit, beside)) {
          continue;
        }
        const Counts counts{current.runs + beside.runs, current.cases + beside.cases};
        const bool better = counts.density() > bestCounts.density() ||
                            (counts.density() == bestCounts.density() && counts.cases > bestCounts.cases);
        if (better) {
          bestFactor = f;
          bestBelow = below;
          bestLimit = limit;
          bestCounts = counts;
          found = true;
        }
      }
    }
    if (!found) {
      return;
    }
    if (bestBelow) {
      s.moveLow(bestFactor, bestLimit);
    } else {
      s.moveHigh(bestFactor, bestLimit);
    }
    s.inside = bestCounts;
  }
}

// By factor, the quasi-p-value of the box's restriction of it: the chance
// that a box of its runs holds as many cases or more if they were as dense
// as in the box without that restriction (one-sided binomial); NaN for a
// factor it does not restrict.
std::vector<double> quasiPValues(const Search& boxes, const Box& box, const std::vector<double>& rangeLow,
                                 const std::vector<double>& rangeHigh) {
  const Counts inside = boxes.count(box);
  std::vector<double> p;
  for (size_t f = 0; f < boxes.factorCount(); ++f) {
    if (!(box.low[f] > rangeLow[f] || box.high[f] < rangeHigh[f])) {
      p.push_back(notANumber);
      continue;
    }
    if (inside.cases == 0) {
      p.push_back(1);
      continue;
    }
    Box without = box;
    without.low[f] = rangeLow[f];
    without.high[f] = rangeHigh[f];
    const boost::math::binomial chance(inside.runs, boxes.count(without).density());
    p.push_back(boost::math::cdf(boost::math::complement(chance, inside.cases - 1)));
  }
  return p;
}

}  // namespace

bool Box::holds(std::span<const std::vector<double>> factors, size_t run) const {
  for (size_t f = 0; f < factors.size(); ++f) {
    const double x = factors[f][run];
    if (x < low[f] || x > high[f]) {
      return false;
    }
  }
  return true;
}

PrimRuns::PrimRuns(std::span<const std::vector<double>> values, const std::vector<bool>& cases)
    : factors(values), isCase(cases), byValue(values.size()) {
  for (size_t f = 0; f < factors.size(); ++f) {
    std::vector<std::uint32_t>& order = byValue[f];
    order.resize(isCase.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    const std::vector<double>& x = factors[f];
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return x[a] < x[b]; });
  }
}

PrimResult prim(std::span<const std::vector<double>> factors, const std::vector<bool>& isCase,
                const PrimSettings& settings) {
  return prim(PrimRuns(factors, isCase), settings);
}

PrimResult prim(const PrimRuns& runs, const PrimSettings& settings, std::span<const std::uint32_t> weights) {
  const std::vector<bool>& isCase = runs.isCase;
  if (isCase.empty()) {
    throw std::invalid_argument("no runs to find boxes in");
  }
  Search boxes(runs, weights);
  const size_t k = runs.factors.size();
  Box box;
  std::vector<double> rangeLow(k), rangeHigh(k);
  for (size_t f = 0; f < k; ++f) {
    const auto& order = runs.byValue[f];
    auto first = std::find_if(order.begin(), order.end(), [&](std::uint32_t r) { return boxes.counted(r); });
    auto last = std::find_if(order.rbegin(), order.rend(), [&](std::uint32_t r) { return boxes.counted(r); });
    rangeLow[f] = runs.factors[f][*first];
    rangeHigh[f] = runs.factors[f][*last];
  }
  box.low = rangeLow;
  box.high = rangeHigh;
  PrimResult result;
  Counts all;
  for (size_t r = 0; r < isCase.size(); ++r) {
    all.runs += boxes.weight(r);
    all.cases += isCase[r] ? boxes.weight(r) : 0;
  }
  result.runs = all.runs;
  result.cases = all.cases;
  boxes.start(box, all);
  auto step = [&](const Box& b, Counts counts) {
    int restricted = 0;
    for (size_t f = 0; f < k; ++f) {
      restricted += b.low[f] > rangeLow[f] || b.high[f] < rangeHigh[f];
    }
    return BoxStep{b,
                   counts.runs,
                   counts.cases,
                   result.cases > 0 ? static_cast<double>(counts.cases) / result.cases : notANumber,
                   counts.density(),
                   static_cast<double>(counts.runs) / result.runs,
                   restricted};
  };
  result.trajectory.push_back(step(box, all));
  std::vector<std::uint32_t> inside;
  while (result.cases > 0 && result.trajectory.back().mass > settings.leastMass) {
    if (!peel(boxes, settings.peel, inside)) {
      break;
    }
    paste(boxes, settings.paste);
    BoxStep s = step(boxes.box, boxes.inside);
    if (s.runs >= result.trajectory.back().runs) {
      break;  // pasting gave back what the peel took
    }
    result.trajectory.push_back(s);
  }
  // The box asked for, or the one with the highest product of coverage and
  // density: dense, and holding most of the cases.
  if (settings.step >= 0) {
    if (static_cast<size_t>(settings.step) >= result.trajectory.size()) {
      throw std::out_of_range("the peeling trajectory has steps 0 to " +
                              std::to_string(result.trajectory.size() - 1) + ", no step " +
                              std::to_string(settings.step));
    }
    result.chosen = static_cast<size_t>(settings.step);
  }
  for (size_t i = 0; settings.step < 0 && i < result.trajectory.size(); ++i) {
    const BoxStep& s = result.trajectory[i];
    const BoxStep& best = result.trajectory[result.chosen];
    if (s.coverage * s.density > best.coverage * best.density) {
      result.chosen = i;
    }
  }
  // The chosen box without its restrictions that chance explains: the
  // least significant first, while one has a quasi-p-value of at least
  // settings.significance.
  Box simpler = result.trajectory[result.chosen].box;
  for (;;) {
    std::vector<double> p = quasiPValues(boxes, simpler, rangeLow, rangeHigh);
    auto worst = std::max_element(p.begin(), p.end(), [](double a, double b) {
      return std::isnan(a) || (!std::isnan(b) && a < b);
    });
    if (worst == p.end() || std::isnan(*worst) || *worst < settings.significance) {
      result.quasiP = p;
      break;
    }
    const size_t f = static_cast<size_t>(worst - p.begin());
    simpler.low[f] = rangeLow[f];
    simpler.high[f] = rangeHigh[f];
    result.dropped.push_back(f);
  }
  result.box = step(simpler, boxes.count(simpler));
  for (size_t f = 0; f < k; ++f) {
    result.restricts.push_back(!std::isnan(result.quasiP[f]));
  }
  return result;
}
