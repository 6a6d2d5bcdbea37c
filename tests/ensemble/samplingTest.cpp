// The points of each sampling method: how many, inside their ranges, the
// Latin hypercube's one point per stratum, the Morris and Saltelli layouts,
// and the same points again from the same seed, today as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include <boost/random/sobol.hpp>

#include "designs/sampling.h"
#include "running/fileText.h"

namespace {

// `name` also makes up the input path, so "a" is read as world.a. A log-uniform factor needs `low`
// above 0, as its scale is a ratio of the ends.
Factor rangeFactor(const char* name, double low, double high, Distribution distribution = Distribution::uniform) {
  Factor factor;
  factor.name = name;
  factor.input = std::string("world.") + name;
  factor.low = low;
  factor.high = high;
  factor.distribution = distribution;
  return factor;
}

// low and high keep their defaults, so checks on a list factor must look at `values` and not at
// the range.
Factor listFactor(const char* name, std::vector<double> values) {
  Factor factor;
  factor.name = name;
  factor.input = std::string("world.") + name;
  factor.values = std::move(values);
  factor.distribution = Distribution::values;
  return factor;
}

// The tests set what has no parameter here (groups, replicates, second order, policies) on the
// returned design, before they pass it to makeVariants or runCount.
Design designOf(Sampling sampling, int samples, std::vector<Factor> factors, unsigned long long seed = 5,
                int levels = 4) {
  Design design;
  design.sampling = sampling;
  design.samples = samples;
  design.levels = levels;
  design.seed = seed;
  design.factors = std::move(factors);
  return design;
}

// Three factors of the three kinds.
std::vector<Factor> mixedFactors() {
  // The order counts: tests address these factors by index, 0 and 1 for the ranges and 2 for the
  // list.
  return {rangeFactor("a", -2, 3), rangeFactor("b", 0.01, 100, Distribution::logUniform),
          listFactor("c", {1, 2, 4})};
}

// Needs variants that still carry their unit points, as it indexes `unit` by factor. A failed
// ASSERT leaves only this helper; the calling test goes on.
void expectInsideRanges(const Design& design, const std::vector<Variant>& variants) {
  for (const Variant& variant : variants) {
    ASSERT_EQ(variant.values.size(), design.factors.size());
    for (std::size_t i = 0; i < design.factors.size(); ++i) {
      const Factor& factor = design.factors[i];
      EXPECT_GE(variant.unit[i], 0.0);
      EXPECT_LE(variant.unit[i], 1.0);
      if (factor.distribution == Distribution::values) {
        // Compared exactly: a list factor must return one of its entries to the bit, not a number
        // computed near it.
        EXPECT_NE(std::find(factor.values.begin(), factor.values.end(), variant.values[i]), factor.values.end());
      } else {
        EXPECT_GE(variant.values[i], factor.low);
        EXPECT_LE(variant.values[i], factor.high);
      }
    }
  }
}

TEST(Sampling, EveryMethodMakesItsCountInsideTheRangesAgainFromTheSameSeed) {
  struct Case {
    Sampling sampling;
    int samples;
    long long runs;  // with three factors
  };
  // With three factors, grid gives 4 levels x 4 levels x 3 entries = 48 runs whatever `samples`
  // says, Morris 6 trajectories of 3 + 1 points = 24, and Saltelli 8 blocks of 3 + 2 points = 40.
  for (const Case& c : {Case{Sampling::grid, 0, 4 * 4 * 3}, Case{Sampling::random, 17, 17}, Case{Sampling::latinHypercube, 20, 20},
                        Case{Sampling::sobol, 64, 64}, Case{Sampling::morris, 6, 6 * 4},
                        Case{Sampling::saltelli, 8, 8 * 5}}) {
    SCOPED_TRACE(samplingName(c.sampling));
    const Design design = designOf(c.sampling, c.samples, mixedFactors());
    const std::vector<Variant> variants = makeVariants(design);
    EXPECT_EQ(static_cast<long long>(variants.size()), c.runs);
    EXPECT_EQ(runCount(design), c.runs);
    // Runs are numbered from 1 in the order of the vector, so run r sits at index r - 1.
    for (std::size_t i = 0; i < variants.size(); ++i) EXPECT_EQ(variants[i].run, static_cast<int>(i) + 1);
    expectInsideRanges(design, variants);

    const std::vector<Variant> again = makeVariants(design);
    for (std::size_t i = 0; i < variants.size(); ++i) EXPECT_EQ(again[i].values, variants[i].values);
    // Without the unit points, the very same runs and values.
    const std::vector<Variant> valuesOnly = makeVariants(design, UnitPoints::dropped);
    // Stops here on a wrong count, since the loop below indexes both vectors by the same i.
    ASSERT_EQ(valuesOnly.size(), variants.size());
    for (std::size_t i = 0; i < variants.size(); ++i) {
      EXPECT_EQ(valuesOnly[i].values, variants[i].values);
      EXPECT_EQ(std::tie(valuesOnly[i].run, valuesOnly[i].block, valuesOnly[i].point),
                std::tie(variants[i].run, variants[i].block, variants[i].point));
      EXPECT_TRUE(valuesOnly[i].unit.empty());
    }
    // Grid and the two Sobol-based methods are not asked to change with the seed: a grid draws
    // nothing, and plain Sobol points are held to Boost's unseeded sequence in a test below.
    if (c.sampling != Sampling::grid && c.sampling != Sampling::sobol && c.sampling != Sampling::saltelli) {
      const std::vector<Variant> other = makeVariants(designOf(c.sampling, c.samples, mixedFactors(), 6));
      EXPECT_NE(other[0].values, variants[0].values) << "another seed gives other points";
    }
  }
}

// Every run of a design, to the bit: its numbers, unit point and values.
std::string pointsText(const Design& design) {
  // This text is what the pinned digests are taken of, so a changed separator, field order or
  // number format breaks every digest even when the points are the same.
  std::string text;
  // Room enough: a space, a sign and a double such as 0x1.fffffffffffffp+1023 take 25 characters,
  // and the terminating zero one more.
  char number[40];
  for (const Variant& variant : makeVariants(design)) {
    text += std::to_string(variant.run) + " " + std::to_string(variant.block) + " " + std::to_string(variant.point);
    // Pointers, because a braced list of the vectors themselves would copy both for each variant.
    for (const std::vector<double>* numbers : {&variant.unit, &variant.values})
      for (double x : *numbers) {
        // Hexadecimal floating point writes a double without rounding, so a change in its last bit
        // shows in the digest; a short decimal form could hide it.
        std::snprintf(number, sizeof number, " %a", x);
        text += number;
      }
    text += '\n';
  }
  return text;
}

// An ensemble resumed, or run in parts, makes its runs again from the seed,
// and an ensemble begun by an earlier build is continued by a later one: a
// seed gives the points it always gave. Each design's runs are pinned by
// their digest, made when the points were first drawn.
TEST(Sampling, ASeedGivesThePointsItGaveBefore) {
  // Four factors in three groups: a and d move together as g, while b and c stand alone.
  std::vector<Factor> grouped = mixedFactors();
  grouped.push_back(rangeFactor("d", 1, 2));
  grouped[0].group = grouped[3].group = "g";
  Design replicated = designOf(Sampling::saltelli, 6, grouped, 9);
  replicated.replicates = 3;
  replicated.secondOrder = true;
  Design crossed = designOf(Sampling::latinHypercube, 7, grouped, 4);
  // The crossed design starts from the grouped factors, so their group is taken off again; its
  // four factors are a, b, c and d, each by itself.
  for (Factor& factor : crossed.factors) factor.group.clear();
  crossed.uncertainties = 2;
  crossed.policies = 3;
  // Copied once `crossed` is complete, so the two designs differ in the listed policies alone. The
  // rows hold a value for c and one for d: 4 and 2 are entries of c's list, 1.5 and 1.25 lie in
  // d's range.
  Design listed = crossed;
  listed.listedPolicies = {{4, 1.5}, {2, 1.25}};
  struct Case {
    const char* name;
    Design design;
    const char* digest;
  };
  const std::vector<Case> cases{
      {"grid", designOf(Sampling::grid, 0, mixedFactors(), 1, 3),
       "0e0c39f87a886c6cea090ef8fdbc498d8d64a2c1"},
      {"random", designOf(Sampling::random, 50, mixedFactors(), 3),
       "61c24ec8a91cc0681a7ec1934871ed48c46a446a"},
      {"lhs of a few points", designOf(Sampling::latinHypercube, 9, mixedFactors(), 3),
       "640335be7a70e73f0076c55e7f3c2229757a5c81"},
      {"lhs", designOf(Sampling::latinHypercube, 700, mixedFactors(), 3),
       "04e1decc3d62c813ae3f2476124dd4c8b096e269"},
      {"sobol", designOf(Sampling::sobol, 40, mixedFactors()),
       "504f4a7d0884b460591381043d071de8f9fce6ae"},
      {"morris", designOf(Sampling::morris, 20, grouped, 2, 6),
       "8b1f266ee2768186a4852c98e4bd0de765c0f6de"},
      {"saltelli", designOf(Sampling::saltelli, 16, mixedFactors()),
       "4e54d85fd3f18d5fe53ad2ff920494f5ef039c2e"},
      {"saltelli replicated", replicated,
       "a95fbf0bfc7aa769ece7609b8072ede8937c7d64"},
      {"crossed", crossed,
       "eaecc75f27aee20a08acebd3c448cd75d40050b1"},
      {"crossed, listed policies", listed,
       "bb8a21441b64374e831e967e6cc6e2fcd856185f"},
  };
  for (const Case& c : cases) {
    // A mismatch tells only that some bit of the design differs. To find the run, compare the
    // pointsText of both builds.
    EXPECT_EQ(digestOf(pointsText(c.design)), c.digest) << c.name;
  }
}

// The check is on the unit points, before a distribution is applied, so the log-uniform factor is
// held to the same equal strata as the uniform ones.
TEST(Sampling, LatinHypercubeHasOnePointInEachStratumOfEachFactor) {
  for (int n : {2, 7, 100}) {
    const Design design = designOf(Sampling::latinHypercube, n, {rangeFactor("a", 0, 1), rangeFactor("b", 10, 20),
                                                                  rangeFactor("c", 1, 1000, Distribution::logUniform)});
    const std::vector<Variant> variants = makeVariants(design);
    for (std::size_t d = 0; d < design.factors.size(); ++d) {
      std::set<int> strata;
      // Stratum s covers s/n up to (s + 1)/n: with n = 7 a unit value of 0.5 falls in floor(3.5) =
      // 3. A value of exactly 1 would give stratum n and fail the check on the last one.
      for (const Variant& variant : variants) strata.insert(static_cast<int>(std::floor(variant.unit[d] * n)));
      // n points in n different strata leave no stratum with two. The two checks that follow tie
      // those n whole numbers to 0 to n - 1, so none is missed either.
      EXPECT_EQ(static_cast<int>(strata.size()), n) << "factor " << d << " with " << n << " points";
      EXPECT_EQ(*strata.begin(), 0);
      EXPECT_EQ(*strata.rbegin(), n - 1);
    }
  }
}

TEST(Sampling, SobolPointsAreBoostsSequence) {
  const Design design = designOf(Sampling::sobol, 10, {rangeFactor("a", 0, 1), rangeFactor("b", 0, 2)});
  // The engine hands out one coordinate per call, the two dimensions in turn. Each variant must
  // therefore take exactly two draws, a before b, or later points would be compared with the wrong
  // coordinates.
  boost::random::sobol engine(2);
  for (const Variant& variant : makeVariants(design)) {
    // The engine's 64-bit integers are scaled by 2^-64 to the unit interval. Scaling by a power of
    // two adds no rounding, nor does doubling b for its range of 0 to 2, which is why the values
    // can be compared exactly.
    const double a = std::ldexp(static_cast<double>(engine()), -64);
    const double b = std::ldexp(static_cast<double>(engine()), -64);
    EXPECT_EQ(variant.values[0], a);
    EXPECT_EQ(variant.values[1], 2 * b);
  }
}

TEST(Sampling, MorrisTrajectoriesStepOneFactorAtATimeByDelta) {
  for (int levels : {2, 4, 6}) {
    const int k = 4, r = 10;
    const Design design = designOf(Sampling::morris, r, {rangeFactor("a", 0, 1), rangeFactor("b", 0, 1),
                                                          rangeFactor("c", 0, 1), rangeFactor("d", 0, 1)},
                                   3, levels);
    const std::vector<Variant> variants = makeVariants(design);
    ASSERT_EQ(static_cast<int>(variants.size()), r * (k + 1));
    const double delta = morrisDelta(levels);
    // Delta is half the number of levels, counted in grid spacings: 1 for two levels, 2/3 for four
    // (two spacings of 1/3) and 0.6 for six (three of 0.2). A step thus lands on the grid again.
    EXPECT_DOUBLE_EQ(delta, levels / (2.0 * (levels - 1)));
    for (int t = 0; t < r; ++t) {
      std::set<int> moved;
      for (int p = 0; p <= k; ++p) {
        // Trajectories lie one after the other, k + 1 = 5 points each: trajectory 2, point 3 is at
        // index 13.
        const Variant& variant = variants[t * (k + 1) + p];
        EXPECT_EQ(variant.block, t + 1);
        EXPECT_EQ(variant.point, p);
        for (double u : variant.unit) {  // on the grid of levels
          const double level = u * (levels - 1);
          EXPECT_NEAR(level, std::round(level), 1e-9);
        }
        // A starting point has no step behind it; the variant before it ends the previous
        // trajectory.
        if (p == 0) continue;
        const Variant& before = variants[t * (k + 1) + p - 1];
        int changed = 0;
        for (int i = 0; i < k; ++i) {
          // Exact on purpose: a factor that does not step must keep its value to the bit, or it
          // would count as changed.
          if (variant.unit[i] == before.unit[i]) continue;
          ++changed;
          moved.insert(i);
          EXPECT_NEAR(std::abs(variant.unit[i] - before.unit[i]), delta, 1e-12);
        }
        EXPECT_EQ(changed, 1) << "trajectory " << t << " point " << p;
      }
      // With one change in each of the k steps, k different factors mean that none stepped twice.
      EXPECT_EQ(static_cast<int>(moved.size()), k) << "every factor moves once";
    }
  }
}

TEST(Sampling, MorrisVisitsEveryEntryOfAListAndStepsBetweenEachPairOfNeighbours) {
  for (int levels : {4, 6}) {
    // Lengths run past the number of levels, such as 7 entries on 4 levels, where a list read off
    // the grid of levels alone could not reach every entry.
    for (int length = 2; length <= 7; ++length) {
      std::vector<double> values;
      // The entries are distinct, so a value identifies its position, and unevenly spaced, so
      // neighbours have to be told by position and not by the difference of their values.
      for (int j = 0; j < length; ++j) values.push_back(1 << j);  // 1, 2, 4, 8, ...
      const int r = 200;
      const Design design =
          designOf(Sampling::morris, r, {rangeFactor("a", 0, 1), listFactor("b", values)}, 3, levels);
      const std::vector<Variant> variants = makeVariants(design);
      std::set<double> visited;
      std::set<std::pair<double, double>> stepped;  // (lower, upper) entry
      for (int t = 0; t < r; ++t) {
        for (int p = 1; p <= 2; ++p) {
          const Variant& before = variants[t * 3 + p - 1];
          const Variant& after = variants[t * 3 + p];
          visited.insert(before.values[1]);
          visited.insert(after.values[1]);
          // A step that leaves the entry as it was, as a step of factor a does, is no step of the
          // list.
          if (before.values[1] == after.values[1]) continue;
          const auto from = std::find(values.begin(), values.end(), before.values[1]) - values.begin();
          const auto to = std::find(values.begin(), values.end(), after.values[1]) - values.begin();
          EXPECT_EQ(std::abs(from - to), 1) << "a step between neighbours, list of " << length;
          // Put in order, so that a step up and a step down between the same two entries count as
          // one pair.
          stepped.insert(std::minmax(before.values[1], after.values[1]));
        }
      }
      EXPECT_EQ(static_cast<int>(visited.size()), length) << "levels " << levels << ", list of " << length;
      // As steps join neighbours only, a list of 7 has 6 possible pairs, and each has to turn up
      // among the 200 trajectories.
      EXPECT_EQ(static_cast<int>(stepped.size()), length - 1) << "levels " << levels << ", list of " << length;
    }
  }
}

TEST(Sampling, SaltelliBlocksHoldAThenBThenAWithOneFactorFromB) {
  const int k = 3, n = 5;
  const Design design = designOf(Sampling::saltelli, n, mixedFactors());
  const std::vector<Variant> variants = makeVariants(design);
  ASSERT_EQ(static_cast<int>(variants.size()), n * (k + 2));
  for (int b = 0; b < n; ++b) {
    // Blocks of k + 2 = 5 variants: block index 1 has A at 5, B at 6 and the mixed points for
    // factors 0 to 2 at 7 to 9.
    const Variant& a = variants[b * (k + 2)];
    const Variant& bPoint = variants[b * (k + 2) + 1];
    EXPECT_EQ(a.block, b + 1);
    EXPECT_EQ(a.point, 0);
    EXPECT_EQ(bPoint.point, 1);
    // If A and B were the same point, the comparison of the mixed points below would hold whatever
    // factor was swapped.
    EXPECT_NE(a.unit, bPoint.unit);
    for (int i = 0; i < k; ++i) {
      const Variant& mixed = variants[b * (k + 2) + 2 + i];
      EXPECT_EQ(mixed.block, b + 1);
      EXPECT_EQ(mixed.point, 2 + i);
      for (int j = 0; j < k; ++j) EXPECT_EQ(mixed.unit[j], j == i ? bPoint.unit[j] : a.unit[j]);
    }
  }
}

TEST(Sampling, AGroupStepsAndSwapsItsFactorsTogether) {
  // a and the list c in group g, b alone: Morris points 0..2, each step
  // moving all of one group, its factors the same way; Saltelli blocks of
  // 2g + 2 = 6 points with second-order points, AB_1 taking a and c from B
  // and BA_1 from A.
  std::vector<Factor> factors = mixedFactors();
  factors[0].group = factors[2].group = "g";
  const Design morris = designOf(Sampling::morris, 200, factors, 7);
  const std::vector<Variant> steps = makeVariants(morris);
  ASSERT_EQ(static_cast<long long>(steps.size()), runCount(morris));
  // Two groups make two steps, hence three points a trajectory, although there are three factors.
  ASSERT_EQ(steps.size(), 200u * 3);
  std::set<double> cVisited;
  for (std::size_t t = 0; t < 200; ++t) {
    std::set<std::vector<int>> moved;
    for (int p = 1; p <= 2; ++p) {
      const Variant& before = steps[t * 3 + p - 1];
      const Variant& after = steps[t * 3 + p];
      std::vector<int> changed;
      std::set<bool> up;
      for (int f = 0; f < 3; ++f) {
        if (after.unit[f] == before.unit[f]) continue;
        changed.push_back(f);
        up.insert(after.unit[f] > before.unit[f]);
      }
      // One member means that the factors that moved went the same way. A step that moves nothing
      // leaves the set empty and fails too.
      EXPECT_EQ(up.size(), 1u) << "trajectory " << t << " point " << p << ": one direction";
      moved.insert(changed);
      cVisited.insert(after.values[2]);
    }
    // `changed` is filled in ascending order, so the group reads {0, 2}; the outer set leaves open
    // which of the two groups steps first.
    EXPECT_EQ(moved, (std::set<std::vector<int>>{{0, 2}, {1}})) << "trajectory " << t;
  }
  EXPECT_EQ(cVisited.size(), 3u) << "the list's every entry, grouped";

  Design saltelli = designOf(Sampling::saltelli, 5, factors);
  saltelli.secondOrder = true;
  const std::vector<Variant> blocks = makeVariants(saltelli);
  ASSERT_EQ(static_cast<long long>(blocks.size()), runCount(saltelli));
  ASSERT_EQ(blocks.size(), 5u * 6);  // A, B, AB_g, AB_b, BA_g, BA_b
  for (std::size_t b = 0; b < 5; ++b) {
    const std::vector<double>& a = blocks[b * 6].unit;
    const std::vector<double>& bPoint = blocks[b * 6 + 1].unit;
    // With only two groups, taking g from B is the same as taking b from A, so AB_g equals BA_b
    // here, and AB_b equals BA_g. The order of the last two rows still shows which group each BA
    // point belongs to.
    EXPECT_EQ(blocks[b * 6 + 2].unit, (std::vector<double>{bPoint[0], a[1], bPoint[2]}));
    EXPECT_EQ(blocks[b * 6 + 3].unit, (std::vector<double>{a[0], bPoint[1], a[2]}));
    EXPECT_EQ(blocks[b * 6 + 4].unit, (std::vector<double>{a[0], bPoint[1], a[2]}));
    EXPECT_EQ(blocks[b * 6 + 5].unit, (std::vector<double>{bPoint[0], a[1], bPoint[2]}));
  }
}

TEST(Sampling, GridTakesEveryCombinationOfLevelsAndListedValues) {
  const Design design = designOf(Sampling::grid, 0, {rangeFactor("a", 1, 2), listFactor("c", {5, 7})}, 1, 3);
  const std::vector<Variant> variants = makeVariants(design);
  // The last factor runs fastest. Three levels on [1, 2] give 1, 1.5 and 2, while the list
  // contributes its two entries whatever the number of levels.
  const std::vector<std::vector<double>> expected = {{1, 5}, {1, 7}, {1.5, 5}, {1.5, 7}, {2, 5}, {2, 7}};
  ASSERT_EQ(variants.size(), expected.size());
  EXPECT_EQ(runCount(design), 6);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(variants[i].values, expected[i]);
    // Grid points form no trajectories or blocks of several runs, so each run is a block of its
    // own with point 0.
    EXPECT_EQ(variants[i].block, variants[i].run);
    EXPECT_EQ(variants[i].point, 0);
  }
}

TEST(Sampling, FactorValuesFollowTheirDistribution) {
  const Factor logUniform = rangeFactor("b", 0.01, 100, Distribution::logUniform);
  // Halfway on a log scale is the geometric mean: the square root of 0.01 x 100 is 1, where a
  // uniform factor would give about 50.
  EXPECT_DOUBLE_EQ(factorValue(logUniform, 0.5), 1.0);
  // The ends must come back exactly, without the rounding of a logarithm and its inverse; a value
  // just beyond them would fail the range checks of expectInsideRanges.
  EXPECT_EQ(factorValue(logUniform, 0), 0.01);
  EXPECT_EQ(factorValue(logUniform, 1), 100);
  const Factor list = listFactor("c", {1, 2, 4});
  EXPECT_EQ(factorValue(list, 0), 1);
  EXPECT_EQ(factorValue(list, 0.34), 2);
  // A unit value of 1 belongs to the last entry and must not index past the end of the list.
  EXPECT_EQ(factorValue(list, 1), 4);
}

}  // namespace
