// The sensitivity estimators against functions whose indices are known in
// closed form: the Ishigami function and linear functions. Each test names
// the sample count and the tolerance that count reaches.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/sensitivity.h"
#include "sensitivitySamples.h"

namespace {

TEST(SobolIndices, IshigamiWithin0_02At20000Blocks) {
  // 20,000 blocks (100,000 runs) of pseudo-random points: every index within
  // 0.02 of its closed form (the largest error, 0.015 here, is 0.008 to
  // 0.015 with other seeds; 10,000 blocks reach only 0.03).
  Ensemble e = saltelliEnsemble(20000, ishigamiScales, ishigami);
  SobolResult result = sobolIndices(e.runs, e.outcome, 3, {});
  Indices exact = ishigamiIndices();
  ASSERT_EQ(result.factors.size(), 3u);
  EXPECT_EQ(result.blocks.used, 20000);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(result.factors[i].first, exact.first[i], 0.02) << "S1 of x" << i + 1;
    EXPECT_NEAR(result.factors[i].total, exact.total[i], 0.02) << "ST of x" << i + 1;
  }
}

TEST(SobolIndices, BootstrapIntervalsMatchTheSpreadOverReplicates) {
  // 40 independent ensembles of 500 Ishigami blocks: the 95 % intervals hold
  // the closed-form value in at least 80 % of the cases (95 % expected), and
  // their mean width is within 30 % of 3.92 standard deviations of the
  // estimates across the ensembles.
  const int replicates = 40;
  Indices exact = ishigamiIndices();
  std::vector<double> estimates[6];
  double width[6] = {};
  int inside[6] = {};
  for (int r = 0; r < replicates; ++r) {
    Ensemble e = saltelliEnsemble(500, ishigamiScales, ishigami, 100 + r);
    SobolResult result = sobolIndices(e.runs, e.outcome, 3, {200, 5, 0.95});
    for (int i = 0; i < 3; ++i) {
      const SobolFactor& f = result.factors[i];
      const std::pair<double, Interval> measures[] = {{f.first, f.firstInterval}, {f.total, f.totalInterval}};
      for (int m = 0; m < 2; ++m) {
        auto [value, interval] = measures[m];
        double truth = m == 0 ? exact.first[i] : exact.total[i];
        estimates[2 * i + m].push_back(value);
        width[2 * i + m] += (interval.high - interval.low) / replicates;
        inside[2 * i + m] += interval.low <= truth && truth <= interval.high;
      }
    }
  }
  for (int s = 0; s < 6; ++s) {
    double mean = 0;
    for (double v : estimates[s]) {
      mean += v / replicates;
    }
    double squares = 0;
    for (double v : estimates[s]) {
      squares += (v - mean) * (v - mean);
    }
    double spread = 3.92 * std::sqrt(squares / (replicates - 1));
    const char* name[] = {"S1", "ST"};
    EXPECT_GE(inside[s], 32) << name[s % 2] << " of x" << s / 2 + 1;
    EXPECT_NEAR(width[s], spread, 0.3 * spread) << name[s % 2] << " of x" << s / 2 + 1;
  }
}

TEST(SobolIndices, LinearFunctionWithin0_03At4000Blocks) {
  // y = 3 x1 + x2 - 2 x3 on ranges of widths 1, 2, 0.5: S1 = ST = the share
  // of c_i^2 w_i^2 (9, 4, 1 of 14). 4000 blocks of pseudo-random points
  // reach 0.03 (the largest error is 0.011 here, 0.012 to 0.028 with other
  // seeds).
  const std::vector<FactorScale> scales = {{0, 1}, {-1, 1}, {2, 2.5}};
  Ensemble e = saltelliEnsemble(4000, scales, [](const std::vector<double>& x) {
    return 3 * x[0] + x[1] - 2 * x[2];
  });
  SobolResult result = sobolIndices(e.runs, e.outcome, 3, {});
  const double share[] = {9.0 / 14, 4.0 / 14, 1.0 / 14};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(result.factors[i].first, share[i], 0.03) << "S1 of x" << i + 1;
    EXPECT_NEAR(result.factors[i].total, share[i], 0.03) << "ST of x" << i + 1;
  }
}

TEST(SobolIndices, IncompleteBlocksAreDroppedWhole) {
  Ensemble e = saltelliEnsemble(50, ishigamiScales, ishigami);
  Ensemble kept = e;
  // Leave out one AB point of block 3 and the A point of block 10.
  e.outcome[3 * 5 + 4] = NAN;
  e.outcome[10 * 5] = NAN;
  SobolResult result = sobolIndices(e.runs, e.outcome, 3, {});
  EXPECT_EQ(result.blocks.used, 48);
  EXPECT_EQ(result.blocks.dropped, 2);
  // The same as the ensemble without those two blocks.
  Ensemble without;
  for (size_t r = 0; r < kept.runs.size(); ++r) {
    int block = kept.runs[r].block;
    if (block != 3 && block != 10) {
      without.runs.push_back(kept.runs[r]);
      without.outcome.push_back(kept.outcome[r]);
    }
  }
  SobolResult expected = sobolIndices(without.runs, without.outcome, 3, {});
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(result.factors[i].first, expected.factors[i].first);
    EXPECT_DOUBLE_EQ(result.factors[i].total, expected.factors[i].total);
  }
}

TEST(SobolIndices, BootstrapIsReproducibleFromItsSeed) {
  Ensemble e = saltelliEnsemble(250, ishigamiScales, ishigami);
  BootstrapSettings settings{200, 42, 0.95};
  SobolResult once = sobolIndices(e.runs, e.outcome, 3, settings);
  SobolResult again = sobolIndices(e.runs, e.outcome, 3, settings);
  SobolResult other = sobolIndices(e.runs, e.outcome, 3, {200, 43, 0.95});
  SobolResult narrower = sobolIndices(e.runs, e.outcome, 3, {200, 42, 0.5});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(once.factors[i].totalInterval.low, again.factors[i].totalInterval.low);
    EXPECT_EQ(once.factors[i].totalInterval.high, again.factors[i].totalInterval.high);
    EXPECT_NE(once.factors[i].totalInterval.low, other.factors[i].totalInterval.low);
    EXPECT_GT(narrower.factors[i].totalInterval.low, once.factors[i].totalInterval.low);
    EXPECT_LT(narrower.factors[i].totalInterval.high, once.factors[i].totalInterval.high);
  }
}

TEST(SobolIndices, ConstantOutcomeAndNoCompleteBlockGiveNoIndices) {
  Ensemble constant = saltelliEnsemble(20, ishigamiScales, [](const std::vector<double>&) { return 5.0; });
  SobolResult flat = sobolIndices(constant.runs, constant.outcome, 3, {});
  EXPECT_EQ(flat.variance, 0);
  EXPECT_TRUE(std::isnan(flat.factors[0].first));
  std::vector<double> stopped(constant.outcome.size(), NAN);
  SobolResult none = sobolIndices(constant.runs, stopped, 3, {});
  EXPECT_EQ(none.blocks.dropped, 20);
  EXPECT_TRUE(none.factors.empty());
}

TEST(SobolIndices, BlocksWithoutTheirPointsAreALayoutError) {
  Ensemble e = saltelliEnsemble(3, ishigamiScales, ishigami);
  Ensemble lacking = e;
  lacking.runs.erase(lacking.runs.begin() + 7);
  lacking.outcome.erase(lacking.outcome.begin() + 7);
  EXPECT_THROW(sobolIndices(lacking.runs, lacking.outcome, 3, {}), DesignLayoutError);
  Ensemble twice = e;
  twice.runs[6].point = 2;
  EXPECT_THROW(sobolIndices(twice.runs, twice.outcome, 3, {}), DesignLayoutError);
  EXPECT_THROW(sobolIndices(e.runs, e.outcome, 4, {}), DesignLayoutError);
}

TEST(MorrisEffects, LinearFunctionGivesItsSlopesTimesTheRangesExactly) {
  // y = 3 x1 - 2 x2 + 0 x3 + 5 ln(x4), x4 log-uniform on [1, e^2]: each
  // elementary effect is the change over the whole range, the same in every
  // trajectory; 10 trajectories, tolerance 1e-12.
  const std::vector<FactorScale> scales = {{0, 2}, {-1, 1}, {5, 6}, {1, std::exp(2.0), true}};
  Ensemble e = morrisEnsemble(10, scales, [](const std::vector<double>& x) {
    return 3 * x[0] - 2 * x[1] + 5 * std::log(x[3]);
  });
  MorrisResult result = morrisEffects(e.runs, e.outcome, scales, {});
  ASSERT_EQ(result.factors.size(), 4u);
  EXPECT_EQ(result.trajectories.used, 10);
  const double effect[] = {6, -4, 0, 10};
  for (int f = 0; f < 4; ++f) {
    EXPECT_NEAR(result.factors[f].mu, effect[f], 1e-12) << "x" << f + 1;
    EXPECT_NEAR(result.factors[f].muStar, std::fabs(effect[f]), 1e-12) << "x" << f + 1;
    EXPECT_NEAR(result.factors[f].sigma, 0, 1e-12) << "x" << f + 1;
    EXPECT_NEAR(result.factors[f].muStarInterval.low, std::fabs(effect[f]), 1e-12);
    EXPECT_NEAR(result.factors[f].muStarInterval.high, std::fabs(effect[f]), 1e-12);
  }
}

TEST(MorrisEffects, IshigamiRanksItsFactorsAndNonlinearityShowsInSigma) {
  // 500 trajectories: x3 acts only with x1, so its mean effect is near zero
  // while mu* and sigma are not; x2's effect has no sign (mu near 0, mu*
  // large). Tolerances from the 1000-trajectory values, within 15 %.
  Ensemble e = morrisEnsemble(500, ishigamiScales, ishigami);
  MorrisResult result = morrisEffects(e.runs, e.outcome, ishigamiScales, {});
  const MorrisFactor& x1 = result.factors[0];
  const MorrisFactor& x2 = result.factors[1];
  const MorrisFactor& x3 = result.factors[2];
  EXPECT_LT(std::fabs(x2.mu), 0.25 * x2.muStar);
  EXPECT_LT(std::fabs(x3.mu), 0.25 * x3.muStar);
  EXPECT_GT(x3.sigma, x3.muStar);
  EXPECT_GT(x1.muStar, x3.muStar);
  for (const MorrisFactor& f : result.factors) {
    EXPECT_LE(f.muStarInterval.low, f.muStar);
    EXPECT_GE(f.muStarInterval.high, f.muStar);
    EXPECT_LE(std::fabs(f.mu), f.muStar);
  }
}

TEST(MorrisEffects, IncompleteTrajectoriesAreDroppedAndBadLayoutsRefused) {
  const std::vector<FactorScale> scales = {{0, 1}, {0, 1}};
  Model model = [](const std::vector<double>& x) { return x[0] + 10 * x[1]; };
  Ensemble e = morrisEnsemble(6, scales, model);
  e.outcome[4] = NAN;  // trajectory 1, point 1
  MorrisResult result = morrisEffects(e.runs, e.outcome, scales, {});
  EXPECT_EQ(result.trajectories.used, 5);
  EXPECT_EQ(result.trajectories.dropped, 1);
  EXPECT_NEAR(result.factors[1].muStar, 10, 1e-12);

  Ensemble twoAtOnce = e;
  twoAtOnce.runs[1].factors = {twoAtOnce.runs[1].factors[0] + 0.25, twoAtOnce.runs[1].factors[1] + 0.25};
  EXPECT_THROW(morrisEffects(twoAtOnce.runs, twoAtOnce.outcome, scales, {}), DesignLayoutError);
  Ensemble sameTwice = e;
  sameTwice.runs[2].factors = sameTwice.runs[1].factors;
  EXPECT_THROW(morrisEffects(sameTwice.runs, sameTwice.outcome, scales, {}), DesignLayoutError);
}

TEST(SpearmanCorrelation, RanksWithTiesAndMonotoneFunctions) {
  // Hand-computed: x ranks 1 2 3 4 5, y ranks 2 1 4 4 4 (ties share 4).
  const double x[] = {1, 2, 3, 4, 5};
  const double y[] = {2, 1, 7, 7, 7};
  int pairs = 0;
  EXPECT_NEAR(spearmanCorrelation(x, y, &pairs), 7 / std::sqrt(10.0 * 8), 1e-15);
  EXPECT_EQ(pairs, 5);
  // A monotone but non-linear function: exactly 1, or -1 when decreasing.
  std::vector<double> u;
  std::vector<double> up;
  std::vector<double> down;
  for (int i = 0; i < 50; ++i) {
    u.push_back(std::sin(i * 1.7));
    up.push_back(std::exp(5 * u.back()));
    down.push_back(-std::pow(u.back(), 3));
  }
  EXPECT_DOUBLE_EQ(spearmanCorrelation(u, up), 1);
  EXPECT_DOUBLE_EQ(spearmanCorrelation(u, down), -1);
  // Missing values are left out with their pair; a constant side gives NaN.
  const double withGaps[] = {2, NAN, 7, 7, 7};
  EXPECT_NEAR(spearmanCorrelation(x, withGaps, &pairs), spearmanCorrelation(std::vector<double>{1, 3, 4, 5},
                                                                            std::vector<double>{2, 7, 7, 7}),
              1e-15);
  EXPECT_EQ(pairs, 4);
  const double flat[] = {3, 3, 3, 3, 3};
  EXPECT_TRUE(std::isnan(spearmanCorrelation(x, flat)));
}

TEST(SobolConvergence, EstimatesOnPrefixesOfTheBlocksEndWithTheWholeDesignsAndApproachIshigami) {
  // 1000 pseudo-random blocks: counts 4, 8, ..., 512 and 1000; the last
  // equal to sobolIndices on every block; the error at 1000 blocks well
  // under that at 8.
  Ensemble e = saltelliEnsemble(1000, ishigamiScales, ishigami);
  SobolConvergence c = sobolConvergence(e.runs, e.outcome, 3, 0);
  EXPECT_EQ(c.counts, (std::vector<int>{4, 8, 16, 32, 64, 128, 256, 512, 1000}));
  SobolResult whole = sobolIndices(e.runs, e.outcome, 3, {20, 1, 0.95});
  const Indices exact = ishigamiIndices();
  double early = 0;
  double late = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(c.first.back()[i], whole.factors[i].first);
    EXPECT_DOUBLE_EQ(c.total.back()[i], whole.factors[i].total);
    early += std::fabs(c.total[1][i] - exact.total[i]);
    late += std::fabs(c.total.back()[i] - exact.total[i]);
  }
  EXPECT_LT(late, early / 3);
  // Two replicates of 500 blocks (numbered from 1, as the design numbers
  // them): the mean of each one's prefixes.
  for (DesignRun& run : e.runs) {
    ++run.block;
  }
  SobolConvergence replicated = sobolConvergence(e.runs, e.outcome, 3, 500);
  EXPECT_EQ(replicated.counts.back(), 500);
  SobolResult halves = replicatedSobolIndices(e.runs, e.outcome, 3, 500, 0.95);
  EXPECT_DOUBLE_EQ(replicated.total.back()[1], halves.factors[1].total);
  // Fewer than 4 complete blocks: nothing to chart.
  Ensemble few = saltelliEnsemble(3, ishigamiScales, ishigami);
  EXPECT_TRUE(sobolConvergence(few.runs, few.outcome, 3, 0).counts.empty());
}

}  // namespace
