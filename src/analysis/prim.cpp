#include "analysis/prim.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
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

class Boxes {
 public:
  Boxes(std::span<const std::vector<double>> factors, const std::vector<bool>& isCase)
      : factors_(factors), isCase_(isCase), runs_(isCase.size()) {}

  Counts count(const Box& box) const {
    Counts counts;
    for (size_t r = 0; r < runs_; ++r) {
      if (box.holds(factors_, r)) {
        ++counts.runs;
        counts.cases += isCase_[r];
      }
    }
    return counts;
  }

  // The runs inside `box`.
  std::vector<size_t> inside(const Box& box) const {
    std::vector<size_t> runs;
    for (size_t r = 0; r < runs_; ++r) {
      if (box.holds(factors_, r)) {
        runs.push_back(r);
      }
    }
    return runs;
  }

  // The runs outside `box` in factor f alone, below its low limit (`below`)
  // or above its high one: beside[2 f] below, beside[2 f + 1] above.
  std::vector<std::vector<size_t>> beside(const Box& box) const {
    std::vector<std::vector<size_t>> runs(2 * factors_.size());
    const size_t none = runs.size();
    for (size_t r = 0; r < runs_; ++r) {
      size_t outside = none;
      bool many = false;
      for (size_t f = 0; f < factors_.size() && !many; ++f) {
        const double x = factors_[f][r];
        if (x < box.low[f] || x > box.high[f]) {
          many = outside != none;
          outside = 2 * f + (x > box.high[f]);
        }
      }
      if (!many && outside != none) {
        runs[outside].push_back(r);
      }
    }
    return runs;
  }

  double value(size_t f, size_t run) const { return factors_[f][run]; }
  bool isCase(size_t run) const { return isCase_[run]; }
  size_t factorCount() const { return factors_.size(); }
  size_t runCount() const { return runs_; }

 private:
  std::span<const std::vector<double>> factors_;
  const std::vector<bool>& isCase_;
  size_t runs_;
};

// The box peeled by the best of the 2k slices of about `share` of its runs:
// the one leaving the highest density (the larger box of equals), and its
// counts. False when no slice can be taken.
bool peel(const Boxes& boxes, Box& box, double share, Counts& peeled) {
  Box best;
  Counts bestCounts;
  bool found = false;
  // A slice's candidate box differs from `box` in one limit, so its runs are
  // those of the box on that side of the new limit.
  const std::vector<size_t> inside = boxes.inside(box);
  std::vector<char> cases(inside.size());
  for (size_t i = 0; i < inside.size(); ++i) {
    cases[i] = boxes.isCase(inside[i]);
  }
  std::vector<double> xs(inside.size()), values(inside.size());
  for (size_t f = 0; f < boxes.factorCount(); ++f) {
    for (size_t i = 0; i < inside.size(); ++i) {
      xs[i] = boxes.value(f, inside[i]);
    }
    values = xs;
    if (values.empty()) {
      continue;
    }
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const double front = *lowest, back = *highest;
    if (front == back) {
      continue;
    }
    const auto n = values.size();
    const size_t take = std::min(
        n - 1, std::max<size_t>(1, static_cast<size_t>(std::floor(share * static_cast<double>(n)))));
    // The order statistics take and n - 1 - take of the sorted values.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(take), values.end());
    const double lowBound = values[take];
    // The values from `take` on are those at or above it, which hold the other
    // statistic when it is the higher (a share of at most a half).
    const auto from = values.begin() + static_cast<std::ptrdiff_t>(n - 1 - take >= take ? take : 0);
    std::nth_element(from, values.begin() + static_cast<std::ptrdiff_t>(n - 1 - take), values.end());
    const double highBound = values[n - 1 - take];
    for (bool low : {true, false}) {
      Box candidate = box;
      double limit;
      if (low) {
        // Everything below the first value past the slice (ties go together).
        limit = lowBound;
        if (!(lowBound > front)) {
          limit = back;
          for (double v : values) {
            if (v > front && v < limit) limit = v;
          }
        }
        candidate.low[f] = limit;
      } else {
        limit = highBound;
        if (!(highBound < back)) {
          limit = front;
          for (double v : values) {
            if (v < back && v > limit) limit = v;
          }
        }
        candidate.high[f] = limit;
      }
      Counts counts;
      for (size_t i = 0; i < xs.size(); ++i) {
        const bool keeps = low ? xs[i] >= limit : xs[i] <= limit;
        counts.runs += keeps;
        counts.cases += keeps && cases[i];
      }
      if (counts.runs == 0) {
        continue;
      }
      const bool better = !found || counts.density() > bestCounts.density() ||
                          (counts.density() == bestCounts.density() && counts.runs > bestCounts.runs);
      if (better) {
        best = candidate;
        bestCounts = counts;
        found = true;
      }
    }
  }
  if (found) {
    box = best;
    peeled = bestCounts;
  }
  return found;
}

// Widens the box, whose counts are `current`, by slices of about `share` of
// its runs while that raises its density, or keeps it and covers more; the
// counts of the box it leaves.
Counts paste(const Boxes& boxes, Box& box, double share, Counts current) {
  for (;;) {
    Box best;
    Counts bestCounts = current;
    bool found = false;
    const size_t add = std::max<size_t>(1, static_cast<size_t>(std::floor(share * current.runs)));
    // A candidate widens one limit, so it holds the box's runs and those
    // beside that limit up to the new one.
    const std::vector<std::vector<size_t>> beside = boxes.beside(box);
    std::vector<double> values;
    for (size_t f = 0; f < boxes.factorCount(); ++f) {
      for (bool below : {true, false}) {
        const std::vector<size_t>& runs = beside[2 * f + (below ? 0 : 1)];
        if (runs.empty()) {
          continue;
        }
        values.clear();
        for (size_t r : runs) {
          values.push_back(boxes.value(f, r));
        }
        // The value `add` nearest the limit (or the farthest of fewer).
        const size_t at = std::min(add, values.size()) - 1;
        if (below) {
          std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end(),
                           std::greater<>());
        } else {
          std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
        }
        const double bound = values[at];
        Box candidate = box;
        (below ? candidate.low[f] : candidate.high[f]) = bound;
        Counts counts = current;
        for (size_t r : runs) {
          const double x = boxes.value(f, r);
          if (below ? x >= bound : x <= bound) {
            ++counts.runs;
            counts.cases += boxes.isCase(r);
          }
        }
        const bool better = counts.density() > bestCounts.density() ||
                            (counts.density() == bestCounts.density() && counts.cases > bestCounts.cases);
        if (better) {
          best = candidate;
          bestCounts = counts;
          found = true;
        }
      }
    }
    if (!found) {
      return current;
    }
    box = best;
    current = bestCounts;
  }
}

// By factor, the quasi-p-value of the box's restriction of it: the chance
// that a box of its runs holds as many cases or more if they were as dense
// as in the box without that restriction (one-sided binomial); NaN for a
// factor it does not restrict.
std::vector<double> quasiPValues(const Boxes& boxes, const Box& box, const std::vector<double>& rangeLow,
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

PrimResult prim(std::span<const std::vector<double>> factors, const std::vector<bool>& isCase,
                const PrimSettings& settings) {
  if (isCase.empty()) {
    throw std::invalid_argument("no runs to find boxes in");
  }
  const Boxes boxes(factors, isCase);
  const size_t k = factors.size();
  Box box;
  std::vector<double> rangeLow(k), rangeHigh(k);
  for (size_t f = 0; f < k; ++f) {
    auto [low, high] = std::minmax_element(factors[f].begin(), factors[f].end());
    rangeLow[f] = *low;
    rangeHigh[f] = *high;
  }
  box.low = rangeLow;
  box.high = rangeHigh;
  PrimResult result;
  result.runs = static_cast<int>(isCase.size());
  result.cases = static_cast<int>(std::count(isCase.begin(), isCase.end(), true));
  auto step = [&](const Box& b, const Counts& counts) {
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
  result.trajectory.push_back(step(box, boxes.count(box)));
  while (result.cases > 0 && result.trajectory.back().mass > settings.leastMass) {
    Box next = box;
    Counts peeled;
    if (!peel(boxes, next, settings.peel, peeled)) {
      break;
    }
    const Counts pasted = paste(boxes, next, settings.paste, peeled);
    BoxStep s = step(next, pasted);
    if (s.runs >= result.trajectory.back().runs) {
      break;  // pasting gave back what the peel took
    }
    box = next;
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
