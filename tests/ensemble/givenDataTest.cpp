// The given-data measures against closed forms, from Latin hypercube
// designs of the ensemble's own sampler: first-order indices of the
// Ishigami and G functions, and delta of a sum of two uniform factors.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>

#include <boost/math/distributions/normal.hpp>

#include "designs/design.h"
#include "analysis/givenData.h"
#include "designs/sampling.h"
#include "sensitivitySamples.h"

namespace {

// The factors' values (by factor, then run) of an LHS design of n points on
// [low, high]^k, and `model` at each.
struct GivenData {
  std::vector<std::vector<double>> factors;
  std::vector<double> y;
};

GivenData lhs(int n, int k, double low, double high, const Model& model, unsigned long long seed = 5) {
  Design design;
  design.sampling = Sampling::latinHypercube;
  design.samples = n;
  design.seed = seed;
  for (int f = 0; f < k; ++f) {
    Factor factor;
    factor.name = "x" + std::to_string(f + 1);
    factor.low = low;
    factor.high = high;
    design.factors.push_back(factor);
  }
  GivenData data;
  data.factors.resize(k);
  for (const Variant& v : makeVariants(design)) {
    for (int f = 0; f < k; ++f) {
      data.factors[f].push_back(v.values[f]);
    }
    data.y.push_back(model(v.values));
  }
  return data;
}

// Sobol's G function with a = 0, 1, 4.5, 9 and its first-order indices.
const double gCoefficients[] = {0, 1, 4.5, 9};
double gFunction(const std::vector<double>& x) {
  double product = 1;
  for (size_t i = 0; i < x.size(); ++i) {
    product *= (std::fabs(4 * x[i] - 2) + gCoefficients[i]) / (1 + gCoefficients[i]);
  }
  return product;
}
std::vector<double> gFirstOrder() {
  std::vector<double> partial;
  double total = 1;
  for (double a : gCoefficients) {
    partial.push_back(1 / (3 * (1 + a) * (1 + a)));
    total *= 1 + partial.back();
  }
  for (double& v : partial) {
    v /= total - 1;
  }
  return partial;
}

// y = z1 + z2 with z_i the standard normal quantile of uniform x_i: y
// given z1 = a is N(a, 1), y is N(0, 2), and delta is half the mean over a
// of their L1 distance (0.3060), computed here by quadrature.
double normalQuantile(double u) { return boost::math::quantile(boost::math::normal(), u); }
double normalSum(const std::vector<double>& x) { return normalQuantile(x[0]) + normalQuantile(x[1]); }
double normalSumDelta() {
  const boost::math::normal all(0, std::sqrt(2.0));
  const int points = 400;
  double mean = 0;
  for (int i = 0; i < points; ++i) {
    const boost::math::normal given(normalQuantile((i + 0.5) / points), 1);
    double distance = 0;
    for (double y = -10; y < 10; y += 0.005) {
      distance += std::fabs(boost::math::pdf(all, y) - boost::math::pdf(given, y)) * 0.005;
    }
    mean += distance / points;
  }
  return mean / 2;
}

TEST(GivenData, FirstOrderIndicesOfIshigamiAndTheGFunctionFromALatinHypercube) {
  // 4096 runs: within 0.015 of the closed forms (largest errors measured:
  // Ishigami 0.0081, G 0.0136; at 1024 runs 0.036 and 0.0074, at 16,384
  // 0.0026 and 0.0053). Most intervals hold the closed form.
  struct Case {
    const char* name;
    GivenData data;
    std::vector<double> exact;
  };
  const Indices ishigamiExact = ishigamiIndices();
  const Case cases[] = {
      {"Ishigami", lhs(4096, 3, -pi, pi, ishigami), {ishigamiExact.first, ishigamiExact.first + 3}},
      {"G", lhs(4096, 4, 0, 1, gFunction), gFirstOrder()},
  };
  for (const Case& c : cases) {
    GivenDataResult result = givenDataIndices(c.data.factors, c.data.y, {200, 1, 0.95});
    EXPECT_EQ(result.runs, 4096);
    EXPECT_EQ(result.firstClasses, 64);
    ASSERT_EQ(result.factors.size(), c.exact.size());
    int inside = 0;
    for (size_t i = 0; i < c.exact.size(); ++i) {
      const GivenDataFactor& f = result.factors[i];
      EXPECT_NEAR(f.first, c.exact[i], 0.015) << c.name << " x" << i + 1;
      EXPECT_LE(f.firstInterval.low, f.first) << c.name << " x" << i + 1;
      EXPECT_GE(f.firstInterval.high, f.first) << c.name << " x" << i + 1;
      inside += f.firstInterval.low <= c.exact[i] && c.exact[i] <= f.firstInterval.high;
    }
    EXPECT_GE(inside, static_cast<int>(c.exact.size()) - 1) << c.name;
  }
}

// PAWN of y = z1 + z2 in ten classes of x1: the class's distribution of y
// is the mean over its z1 = a of N(a, 1), the whole N(0, 2); the median
// over the classes of their largest distance, by quadrature.
double normalSumPawn() {
  const boost::math::normal all(0, std::sqrt(2.0));
  std::vector<double> distances;
  for (int c = 0; c < pawnClasses; ++c) {
    double largest = 0;
    for (double y = -8; y < 8; y += 0.005) {
      double given = 0;
      const int points = 200;
      for (int i = 0; i < points; ++i) {
        given += boost::math::cdf(boost::math::normal(normalQuantile((c + (i + 0.5) / points) / pawnClasses), 1), y);
      }
      largest = std::max(largest, std::fabs(given / points - boost::math::cdf(all, y)));
    }
    distances.push_back(largest);
  }
  std::sort(distances.begin(), distances.end());
  return (distances[4] + distances[5]) / 2;
}

// Ishigami's delta and PAWN (ten classes): by quadrature of the
// conditional distribution functions, y given each of 800 values of x_i
// with the others integrated out (the distributions of 7 sin^2 u and of
// sin u are arcsines in closed form, the remaining factor by a 1200-point
// rule), differenced on a grid of y 0.002 apart; halving both rules and
// doubling the grid's step moves them by less than 2e-4. (A step of 0.001
// with a 600-point rule gives 0.0005 more: the rule's ripples in the
// differences add to the L1 distance.)
constexpr double ishigamiDelta[] = {0.2633, 0.4250, 0.2103};
constexpr double ishigamiPawn[] = {0.2380, 0.3914, 0.0807};

struct Expected {
  const char* name;
  GivenData data;
  std::vector<double> delta;
  std::vector<double> pawn;
  double tolerance;
};

TEST(GivenData, DeltaAndPawnAgainstClosedFormsWithAFactorWithoutInfluence) {
  // 10,000 runs; x3 of the sum no part of y. Errors measured: the sum's
  // delta +0.0066 and -0.0070, of the factor without influence -0.0025 with
  // the interval [-0.025, 0.020], PAWN -0.0024 and -0.0098; Ishigami's
  // delta -0.013, +0.0093 and -0.012, PAWN -0.024, +0.0004 and -0.0021.
  const double sumDelta = normalSumDelta();
  EXPECT_NEAR(sumDelta, 0.3060, 5e-4);
  const double sumPawn = normalSumPawn();
  const Expected cases[] = {
      {"sum", lhs(10000, 3, 0, 1, normalSum), {sumDelta, sumDelta, 0}, {sumPawn, sumPawn, 0}, 0.02},
      {"Ishigami", lhs(10000, 3, -pi, pi, ishigami), {ishigamiDelta[0], ishigamiDelta[1], ishigamiDelta[2]},
       {ishigamiPawn[0], ishigamiPawn[1], ishigamiPawn[2]}, 0.02},
  };
  for (const Expected& c : cases) {
    GivenDataResult result = givenDataIndices(c.data.factors, c.data.y, {200, 1, 0.95});
    ASSERT_GE(result.factors.size(), c.delta.size());
    for (size_t i = 0; i < c.delta.size(); ++i) {
      const GivenDataFactor& f = result.factors[i];
      if (c.delta[i] > 0) {
        EXPECT_NEAR(f.delta, c.delta[i], c.tolerance) << c.name << " x" << i + 1;
        EXPECT_NEAR(f.pawn, c.pawn[i], 0.03) << c.name << " x" << i + 1;
      }
      EXPECT_LT(f.deltaInterval.low, f.delta) << c.name << " x" << i + 1;
      EXPECT_GT(f.deltaInterval.high, f.delta) << c.name << " x" << i + 1;
    }
  }
  const GivenDataFactor none = givenDataIndices(cases[0].data.factors, cases[0].data.y, {200, 1, 0.95}).factors[2];
  EXPECT_LE(none.deltaInterval.low, 0);
  EXPECT_GE(none.deltaInterval.high, 0);
  EXPECT_NEAR(none.delta, 0, 0.01);
}

TEST(GivenData, DeltaAndPawnIntervalsHoldTheClosedFormOnMostDesigns) {
  // 40 designs of 2000 runs of the sum with a factor without influence and
  // 16 of 10,000 runs of Ishigami (200 designs each in
  // docs/sensitivity.md): at least 80 % of the intervals of delta and of
  // PAWN hold the exact value. Ishigami's densities have poles, whose share
  // of delta cells of these sizes lose unless extrapolated to finer cells
  // (without that its intervals held the exact value in 0 to 15 % of
  // designs); PAWN's intervals without the spread its bias correction adds
  // held 0 for the factor without influence in 67 % of designs.
  struct Case {
    const char* name;
    int runs, designs, factors;
    double low, high;
    Model model;
    std::vector<double> delta, pawn;
  };
  const double sumPawn = normalSumPawn();
  const Case cases[] = {
      {"sum", 2000, 40, 3, 0, 1, normalSum, {0.3060, 0.3060, 0}, {sumPawn, sumPawn, 0}},
      {"Ishigami", 10000, 16, 3, -pi, pi, ishigami, {ishigamiDelta[0], ishigamiDelta[1], ishigamiDelta[2]},
       {ishigamiPawn[0], ishigamiPawn[1], ishigamiPawn[2]}},
  };
  auto holds = [](const Interval& i, double value) { return i.low <= value && value <= i.high; };
  for (const Case& c : cases) {
    int delta = 0, pawn = 0, pawnOfNone = 0;
    const auto nones = std::count(c.pawn.begin(), c.pawn.end(), 0.0);
    for (int d = 0; d < c.designs; ++d) {
      GivenData data = lhs(c.runs, c.factors, c.low, c.high, c.model, 100 + d);
      GivenDataResult result = givenDataIndices(data.factors, data.y, {200, static_cast<std::uint64_t>(d + 1), 0.95});
      for (int f = 0; f < c.factors; ++f) {
        delta += holds(result.factors[f].deltaInterval, c.delta[f]);
        pawn += holds(result.factors[f].pawnInterval, c.pawn[f]);
        pawnOfNone += c.pawn[f] == 0 && holds(result.factors[f].pawnInterval, 0);
      }
    }
    EXPECT_GE(delta, 0.8 * c.factors * c.designs) << c.name;
    EXPECT_GE(pawn, 0.8 * c.factors * c.designs) << c.name;
    EXPECT_GE(pawnOfNone, 0.8 * static_cast<double>(nones) * c.designs) << c.name;
  }
}

TEST(GivenData, AConstantOrHugeOutcomeGivesNaNOrFiniteMeasuresWithoutACrash) {
  GivenData data = lhs(200, 2, 0, 1, [](const std::vector<double>&) { return 0.1; });
  GivenDataResult constant = givenDataIndices(data.factors, data.y, {50, 1, 0.95});
  EXPECT_TRUE(constant.constant);
  ASSERT_EQ(constant.factors.size(), 2u);
  for (const GivenDataFactor& f : constant.factors) {
    EXPECT_TRUE(std::isnan(f.first) && std::isnan(f.delta) && std::isnan(f.pawn));
    EXPECT_TRUE(std::isnan(f.firstInterval.low) && std::isnan(f.deltaInterval.high));
  }
  // Near the largest double: the ranks carry delta and PAWN, S1 given has
  // no finite variance.
  GivenData huge = lhs(200, 2, 0, 1, [](const std::vector<double>& x) { return 1.7e308 * (x[0] - 0.5); });
  GivenDataResult result = givenDataIndices(huge.factors, huge.y, {50, 1, 0.95});
  ASSERT_EQ(result.factors.size(), 2u);
  EXPECT_GT(result.factors[0].delta, 0.5);
  EXPECT_GT(result.factors[0].pawn, 0.5);
  EXPECT_TRUE(std::isfinite(result.factors[1].delta));
}

TEST(GivenData, AFactorOfFewValuesHasAClassForEachAndTooFewRunsGiveNothing) {
  const std::vector<double> x = {3, 1, 2, 1, 3, 2, 2, 1};
  int count = 0;
  EXPECT_EQ(classesOf(x, 4, &count), (std::vector<int>{2, 0, 1, 0, 2, 1, 1, 0}));
  EXPECT_EQ(count, 3);
  const std::vector<double> ranked = {0.9, 0.1, 0.5, 0.3, 0.7, 0.2};
  EXPECT_EQ(classesOf(ranked, 2, &count), (std::vector<int>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(count, 2);
  // y = 10 v with v of three values: it explains all of y.
  std::vector<double> y;
  for (double v : x) {
    y.push_back(10 * v);
  }
  const std::vector<int> classes = classesOf(x, 4, &count);
  EXPECT_NEAR(firstOrderOfClasses(classes, count, y), 1, 1e-12);

  GivenData few = lhs(19, 2, 0, 1, [](const std::vector<double>& p) { return p[0]; });
  EXPECT_TRUE(givenDataIndices(few.factors, few.y, {50, 1, 0.95}).factors.empty());
}

// Past the most runs the measures take, they rest on a random subset of
// them, the same for a seed: the measures of exactly those runs.
TEST(GivenData, MoreRunsThanTheMostAreThinnedToARandomSubsetOfThem) {
  GivenData data = lhs(600, 2, 0, 1, [](const std::vector<double>& x) { return x[0] + 0.1 * x[1]; });
  data.y[7] = std::nan("");
  std::vector<size_t> finite;
  for (size_t r = 0; r < data.y.size(); ++r) {
    if (std::isfinite(data.y[r])) finite.push_back(r);
  }
  const std::vector<size_t> chosen = chooseRuns(finite, 250, 3);
  ASSERT_EQ(chosen.size(), 250u);
  EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end()));
  EXPECT_EQ(std::adjacent_find(chosen.begin(), chosen.end()), chosen.end());
  EXPECT_EQ(std::count(chosen.begin(), chosen.end(), size_t{7}), 0);
  EXPECT_GT(std::count_if(chosen.begin(), chosen.end(), [](size_t r) { return r >= 450; }), 40);  // not a prefix
  EXPECT_NE(chooseRuns(finite, 250, 4), chosen);
  EXPECT_EQ(chooseRuns(finite, 600, 3), finite);

  GivenData subset;
  subset.factors.resize(2);
  for (size_t r : chosen) {
    subset.factors[0].push_back(data.factors[0][r]);
    subset.factors[1].push_back(data.factors[1][r]);
    subset.y.push_back(data.y[r]);
  }
  const GivenDataResult thinned = givenDataIndices(data.factors, data.y, {50, 3, 0.95}, 250);
  const GivenDataResult direct = givenDataIndices(subset.factors, subset.y, {50, 3, 0.95});
  EXPECT_EQ(thinned.runs, 250);
  EXPECT_EQ(thinned.finiteRuns, 599);
  ASSERT_EQ(thinned.factors.size(), 2u);
  for (size_t f = 0; f < 2; ++f) {
    EXPECT_EQ(thinned.factors[f].delta, direct.factors[f].delta);
    EXPECT_EQ(thinned.factors[f].pawn, direct.factors[f].pawn);
    EXPECT_EQ(thinned.factors[f].firstInterval.low, direct.factors[f].firstInterval.low);
  }
}

}  // namespace
