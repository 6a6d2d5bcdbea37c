#include "analysis/prim.h"

#include <algorithm>
#include <cmath>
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

  // The values of factor f of the runs inside `box`, sorted.
  std::vector<double> valuesInside(const Box& box, size_t f) const {
    std::vector<double> values;
    for (size_t r = 0; r < runs_; ++r) {
      if (box.holds(factors_, r)) {
        values.push_back(factors_[f][r]);
      }
    }
    std::sort(values.begin(), values.end());
    return values;
  }

  // The values of factor f of the runs outside `box` in f alone, below
  // (`below`) or above its limit, nearest the limit first.
  std::vector<double> valuesBeside(const Box& box, size_t f, bool below) const {
    Box others = box;
    others.low[f] = -std::numeric_limits<double>::infinity();
    others.high[f] = std::numeric_limits<double>::infinity();
    std::vector<double> values;
    for (size_t r = 0; r < runs_; ++r) {
      const double x = factors_[f][r];
      if ((below ? x < box.low[f] : x > box.high[f]) && others.holds(factors_, r)) {
        values.push_back(x);
      }
    }
    std::sort(values.begin(), values.end());
    if (below) {
      std::reverse(values.begin(), values.end());
    }
    return values;
  }

  size_t factorCount() const { return factors_.size(); }
  size_t runCount() const { return runs_; }

 private:
  std::span<const std::vector<double>> factors_;
  const std::vector<bool>& isCase_;
  size_t runs_;
};

// The box peeled by the best of the 2k slices of about `share` of its runs:
// the one leaving the highest density (the larger box of equals). False
// when no slice can be taken.
bool peel(const Boxes& boxes, Box& box, double share) {
  Box best;
  Counts bestCounts;
  bool found = false;
  for (size_t f = 0; f < boxes.factorCount(); ++f) {
    const std::vector<double> values = boxes.valuesInside(box, f);
    if (values.empty() || values.front() == values.back()) {
      continue;
    }
    const auto n = values.size();
    const size_t take = std::max<size_t>(1, static_cast<size_t>(std::floor(share * static_cast<double>(n))));
    for (bool low : {true, false}) {
      Box candidate = box;
      if (low) {
        // Everything below the first value past the slice (ties go together).
        const double bound = values[std::min(take, n - 1)];
        candidate.low[f] = bound > values.front() ? bound : *std::upper_bound(values.begin(), values.end(), values.front());
      } else {
        const double bound = values[n - 1 - std::min(take, n - 1)];
        candidate.high[f] = bound < values.back() ? bound
                                                  : *(std::lower_bound(values.begin(), values.end(), values.back()) - 1);
      }
      const Counts counts = boxes.count(candidate);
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
  }
  return found;
}

// Widens the box by slices of about `share` of its runs while that raises
// its density, or keeps it and covers more.
void paste(const Boxes& boxes, Box& box, double share) {
  Counts current = boxes.count(box);
  for (;;) {
    Box best;
    Counts bestCounts = current;
    bool found = false;
    const size_t add = std::max<size_t>(1, static_cast<size_t>(std::floor(share * current.runs)));
    for (size_t f = 0; f < boxes.factorCount(); ++f) {
      for (bool below : {true, false}) {
        const std::vector<double> beside = boxes.valuesBeside(box, f, below);
        if (beside.empty()) {
          continue;
        }
        Box candidate = box;
        const double bound = beside[std::min(add, beside.size()) - 1];
        (below ? candidate.low[f] : candidate.high[f]) = bound;
        const Counts counts = boxes.count(candidate);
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
      return;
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
  auto step = [&](const Box& b) {
    const Counts counts = boxes.count(b);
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
  result.trajectory.push_back(step(box));
  while (result.cases > 0 && result.trajectory.back().mass > settings.leastMass) {
    Box next = box;
    if (!peel(boxes, next, settings.peel)) {
      break;
    }
    paste(boxes, next, settings.paste);
    BoxStep s = step(next);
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
  result.box = step(simpler);
  for (size_t f = 0; f < k; ++f) {
    result.restricts.push_back(!std::isnan(result.quasiP[f]));
  }
  return result;
}
