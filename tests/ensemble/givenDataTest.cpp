// The given-data measures against closed forms, from Latin hypercube
// designs of the ensemble's own sampler: first-order indices of the
// Ishigami and G functions, and delta of a sum of two uniform factors.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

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

TEST(GivenData, DeltaOfASumOfTwoNormalFactorsAndOfOneWithoutInfluence) {
  // 4096 runs, x3 no part of y: delta of x1 and x2 within 0.025 of 0.3060
  // (0.290 and 0.296 measured: the kernels smooth the densities a little;
  // 0.294 at 16,384 runs), of x3 below 0.04 (0.026; 0.018 at 16,384 runs);
  // their first-order indices 0.5, 0.5 and 0.
  const double exact = normalSumDelta();
  EXPECT_NEAR(exact, 0.3060, 5e-4);
  GivenData data = lhs(4096, 3, 0, 1, normalSum);
  GivenDataResult result = givenDataIndices(data.factors, data.y, {200, 1, 0.95});
  EXPECT_EQ(result.deltaClasses, 16);
  for (int i : {0, 1}) {
    const GivenDataFactor& f = result.factors[i];
    EXPECT_NEAR(f.delta, exact, 0.025) << "x" << i + 1;
    EXPECT_LT(f.deltaInterval.low, f.delta);
    EXPECT_GT(f.deltaInterval.high, f.delta);
    EXPECT_NEAR(f.first, 0.5, 0.015) << "x" << i + 1;
  }
  EXPECT_LT(result.factors[2].delta, 0.04);
  EXPECT_NEAR(result.factors[2].first, 0, 0.01);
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

}  // namespace
