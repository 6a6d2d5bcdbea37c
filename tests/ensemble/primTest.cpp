// PRIM on outcomes whose box is known: the cases are the runs with
// x1 > 0.6 and x2 < 0.3, x3 is no part of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <utility>

#include "analysis/prim.h"

namespace {

struct Cases {
  std::vector<std::vector<double>> factors;
  std::vector<bool> isCase;
};

// `runs` uniform points; a share `noise` of the labels flipped.
Cases knownBox(int runs, double noise, unsigned seed = 3) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  Cases c;
  c.factors.assign(3, {});
  for (int r = 0; r < runs; ++r) {
    for (auto& f : c.factors) {
      f.push_back(unit(random));
    }
    bool inside = c.factors[0].back() > 0.6 && c.factors[1].back() < 0.3;
    c.isCase.push_back(unit(random) < noise ? !inside : inside);
  }
  return c;
}

TEST(Prim, FindsTheKnownBoxAndOnlyItsFactors) {
  struct Case {
    double noise;
    double limitTolerance;
    double leastDensity;
    double leastCoverage;
  };
  // Without noise the box is found to within a peel's slice; with 10 % of
  // the labels flipped to within 0.05. The flips put 0.088 of the runs
  // among the cases outside the box against 0.108 inside it: the true box
  // has a density of 0.9 and covers 0.55 of the cases.
  for (const Case& c : {Case{0, 0.02, 0.97, 0.97}, Case{0.1, 0.05, 0.85, 0.5}}) {
    Cases data = knownBox(4000, c.noise);
    PrimResult result = prim(data.factors, data.isCase);
    const BoxStep& box = result.box;
    SCOPED_TRACE(c.noise);
    EXPECT_NEAR(box.box.low[0], 0.6, c.limitTolerance);
    EXPECT_NEAR(box.box.high[1], 0.3, c.limitTolerance);
    EXPECT_GT(box.density, c.leastDensity);
    EXPECT_GT(box.coverage, c.leastCoverage);
    EXPECT_EQ(result.restricts, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(box.restricted, 2);
    EXPECT_LT(result.quasiP[0], 1e-6);
    EXPECT_LT(result.quasiP[1], 1e-6);
    EXPECT_TRUE(std::isnan(result.quasiP[2]));
    // The trajectory starts with every run and trades coverage for density.
    EXPECT_EQ(result.trajectory.front().mass, 1);
    EXPECT_EQ(result.trajectory.front().coverage, 1);
    for (size_t i = 1; i < result.trajectory.size(); ++i) {
      EXPECT_LT(result.trajectory[i].runs, result.trajectory[i - 1].runs);
      EXPECT_LE(result.trajectory[i].coverage, result.trajectory[i - 1].coverage + 1e-12);
    }
  }
}

TEST(Prim, FactorsOfFewValuesArePeeledAValueAtATime) {
  // The cases are the runs with the list factor at its top value of three.
  std::vector<std::vector<double>> factors(2);
  std::vector<bool> isCase;
  std::mt19937_64 random(5);
  for (int r = 0; r < 900; ++r) {
    factors[0].push_back(static_cast<double>(r % 3));
    factors[1].push_back(std::uniform_real_distribution<double>(0, 1)(random));
    isCase.push_back(r % 3 == 2);
  }
  PrimResult result = prim(factors, isCase);
  const BoxStep& box = result.box;
  EXPECT_EQ(box.box.low[0], 2);
  EXPECT_EQ(box.density, 1);
  EXPECT_EQ(box.coverage, 1);
  EXPECT_EQ(result.restricts, (std::vector<bool>{true, false}));
}

TEST(Prim, NoCasesLeaveTheWholeRange) {
  Cases data = knownBox(100, 0);
  data.isCase.assign(100, false);
  PrimResult result = prim(data.factors, data.isCase);
  ASSERT_EQ(result.trajectory.size(), 1u);
  EXPECT_EQ(result.cases, 0);
  EXPECT_EQ(result.restricts, (std::vector<bool>{false, false, false}));
}

// A resample counts a run as often as it is drawn: PRIM on the runs with
// those weights must find what it finds on a table that repeats each run
// so often, in any order, with ties in a factor of few values, with and
// without pasting.
TEST(Prim, WeightsCountARunAsOftenAsATableRepeatsIt) {
  Cases data = knownBox(3000, 0.15, 11);
  std::mt19937_64 random(13);
  for (double& x : data.factors[2]) {
    x = std::floor(x * 4);  // four values, many runs on each
  }
  std::vector<std::uint32_t> weights(data.isCase.size());
  Cases repeated;
  repeated.factors.assign(3, {});
  std::vector<size_t> rows;
  for (size_t r = 0; r < weights.size(); ++r) {
    weights[r] = static_cast<std::uint32_t>(random() % 4);
    rows.insert(rows.end(), weights[r], r);
  }
  std::shuffle(rows.begin(), rows.end(), random);
  for (size_t r : rows) {
    for (size_t f = 0; f < 3; ++f) {
      repeated.factors[f].push_back(data.factors[f][r]);
    }
    repeated.isCase.push_back(data.isCase[r]);
  }
  const PrimRuns runs(data.factors, data.isCase);
  for (PrimSettings settings : {PrimSettings{}, PrimSettings{0.1, 0.2, 0.02}, PrimSettings{0.3, 0.02, 0.05}, PrimSettings{0.03, 0, 0.1}}) {
    SCOPED_TRACE(settings.peel);
    const PrimResult weighted = prim(runs, settings, weights);
    const PrimResult plain = prim(repeated.factors, repeated.isCase, settings);
    ASSERT_EQ(weighted.trajectory.size(), plain.trajectory.size());
    EXPECT_GT(plain.trajectory.size(), 10u);
    for (size_t i = 0; i < plain.trajectory.size(); ++i) {
      EXPECT_EQ(weighted.trajectory[i].box.low, plain.trajectory[i].box.low) << "step " << i;
      EXPECT_EQ(weighted.trajectory[i].box.high, plain.trajectory[i].box.high) << "step " << i;
      EXPECT_EQ(weighted.trajectory[i].runs, plain.trajectory[i].runs) << "step " << i;
      EXPECT_EQ(weighted.trajectory[i].cases, plain.trajectory[i].cases) << "step " << i;
    }
    EXPECT_EQ(weighted.chosen, plain.chosen);
    EXPECT_EQ(weighted.box.box.low, plain.box.box.low);
    EXPECT_EQ(weighted.box.box.high, plain.box.box.high);
    EXPECT_EQ(weighted.box.runs, plain.box.runs);
    EXPECT_EQ(weighted.restricts, plain.restricts);
    EXPECT_EQ(weighted.dropped, plain.dropped);
    EXPECT_EQ(weighted.runs, plain.runs);
    EXPECT_EQ(weighted.cases, plain.cases);
  }
}

// Each box of the trajectory reports the runs and cases that it holds, on
// many factors, with ties (values on a grid) and without, for thin and
// thick slices: the counts a slice or paste is chosen by are those of the
// box it leaves.
TEST(Prim, EveryStepCountsTheRunsItsBoxHolds) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  for (double grid : {0.0, 10.0}) {
    for (auto [peel, paste] : {std::pair{0.05, 0.05}, std::pair{0.2, 0.1}}) {
      Cases c;
      c.factors.assign(8, {});
      for (int r = 0; r < 5000; ++r) {
        for (auto& f : c.factors) {
          f.push_back(grid > 0 ? std::round(unit(random) * grid) / grid : unit(random));
        }
        // Sobol's G function above 1.8: the cases sit at both ends of the first
        // factors, and a paste often wins.
        double g = 1;
        for (size_t f = 0; f < c.factors.size(); ++f) {
          const double a = std::array{0.0, 1.0, 4.5, 9.0, 99.0, 99.0, 99.0, 99.0}[f];
          g *= (std::fabs(4 * c.factors[f].back() - 2) + a) / (1 + a);
        }
        c.isCase.push_back(g > 1.8);
      }
      const PrimResult result = prim(c.factors, c.isCase, PrimSettings{peel, paste});
      SCOPED_TRACE(testing::Message() << "grid " << grid << ", peel " << peel);
      ASSERT_GT(result.trajectory.size(), 3u);
      for (const BoxStep& step : result.trajectory) {
        int runs = 0, cases = 0;
        for (size_t r = 0; r < c.isCase.size(); ++r) {
          if (step.box.holds(c.factors, r)) {
            ++runs;
            cases += c.isCase[r];
          }
        }
        EXPECT_EQ(step.runs, runs);
        EXPECT_EQ(step.cases, cases);
      }
    }
  }
}

}  // namespace
