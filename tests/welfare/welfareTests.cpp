/*
 * Checks the welfare arithmetic from the bottom up: the weight of the environment, the index built
 * with it, the consumption that makes up for a change in pollution, and the yearly record. The
 * later tests compute their expected values with the functions tested before them, so when several
 * fail, the first is the one to look at.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "model/power.h"
#include "support/caseName.h"
#include "welfare/welfare.h"

namespace {

TEST(EnvironmentWeight, RisesFromATenthWithIncome) {
  const double laggard = 40;
  // With this base, base to the power of income is 0.75 at the laggard's income. The weight 0.8 -
  // 0.7 * base^income is then 0.1 at income 0, 0.275 at 40 and close to 0.8 for very large
  // incomes.
  const double base = std::pow(0.75, 1 / laggard);
  EXPECT_NEAR(environmentWeight(base, 0), 0.1, 1e-15);
  EXPECT_NEAR(environmentWeight(base, laggard), 0.8 - 0.7 * 0.75, 1e-14);
  EXPECT_NEAR(environmentWeight(base, 1e6), 0.8, 1e-12);
}

TEST(WelfareIndex, QualityOneAndBelowUseTheirOwnForms) {
  // The two weights add up to 1, as welfareIndex takes only `a` and derives the other.
  const double a = 0.3, b = 0.7, c = 50;
  EXPECT_DOUBLE_EQ(welfareIndex(1, c, a), Power(c, b));
  // Below 1 the quality divides: a worse quality of 0.5 gives more welfare.
  EXPECT_GT(welfareIndex(0.5, c, a), welfareIndex(1, c, a));
  EXPECT_DOUBLE_EQ(welfareIndex(0.5, c, a), Power(c, b) / Power(0.5, a));
  // A negative quality enters by its size: -2 divides by 2^0.3, which gives less welfare than
  // quality 1.
  EXPECT_DOUBLE_EQ(welfareIndex(-2, c, a), Power(c, b) / Power(2, a));
  EXPECT_DOUBLE_EQ(welfareIndex(4, c, a), Power(4, a) * Power(c, b));
}

struct EquivalentCase {
  double p0, p1;  // capacity 1000: qualities above and below 1 both reached
};

class ConsumptionEquivalent : public testing::TestWithParam<EquivalentCase> {};

// The result is the extra consumption that restores the welfare of p0 at p1.
TEST_P(ConsumptionEquivalent, RestoresTheWelfareOfTheFirstPollution) {
  const auto [p0, p1] = GetParam();
  const double consumption = 8000, population = 200, capacity = 1000;
  const double base = std::pow(0.75, 1.0 / 40), income = 30;
  const double a = environmentWeight(base, income);
  const double extra =
      consumptionEquivalent(consumption, population, p0, p1, income, base, capacity);
  const double before = welfareIndex(capacity - p0, consumption / population, a);
  const double after =
      welfareIndex(capacity - p1, (consumption + extra) / population, a);
  // Compared as a ratio, so the tolerance does not depend on the size of the index.
  EXPECT_NEAR(after / before, 1, 1e-12);
  // Only a rise in pollution has its sign checked; the case from 300 to 100 is held by the ratio
  // alone.
  if (p1 > p0) {
    EXPECT_GT(extra, 0);
  }
  // Exact, since `a` comes from the same income and base that the first function was given.
  EXPECT_EQ(extra, consumptionEquivalentAtWeight(consumption, population, p0, p1, a,
                                                 capacity));
}

// At capacity 1000 these pollutions give the qualities 900, 700, 0.5, -3 and -500, so the pairs
// stay above 1, cross it, and go from below 1 to negative.
INSTANTIATE_TEST_SUITE_P(Qualities, ConsumptionEquivalent,
                         testing::Values(EquivalentCase{100, 300},
                                         EquivalentCase{300, 100},
                                         EquivalentCase{100, 999.5},
                                         EquivalentCase{999.5, 1003},
                                         EquivalentCase{100, 1500}),
                         [](const testing::TestParamInfo<EquivalentCase>& pollution) {
                           // caseName drops the spaces and the point, so 100 and 999.5 become
                           // Pollution100To9995. Names must stay distinct after that.
                           char name[64];
                           std::snprintf(name, sizeof name, "pollution %g to %g", pollution.param.p0, pollution.param.p1);
                           return caseName(name);
                         });

TEST(ConsumptionEquivalentEqualPollution, IsZero) {
  const double base = std::pow(0.75, 1.0 / 40);
  // Qualities 990, 0.5 and -1000, one for each form of the index.
  for (double p : {10.0, 999.5, 2000.0}) {
    EXPECT_NEAR(consumptionEquivalent(8000, 200, p, p, 30, base, 1000), 0, 1e-8) << p;
  }
}

TEST(ComputeWelfare, RecordsTheYearAndReturnsTheOtherTerms) {
  ByCountry pollutionByCountry{};
  for (int i = 1; i <= countryCount; ++i) pollutionByCountry[i] = 100.0 * i;
  const double base = std::pow(0.75, 1.0 / 40);
  CountryRecord country;
  country.consumption = 4000;
  country.population = 100;  // 40 a head
  // Equal to entry 3 of the array filled above, in line with the 3 passed to computeWelfare.
  country.pollution = 300;
  country.smoothedIncome = 30;
  country.environmentCapacity = 5000;
  const WelfareTerms terms = computeWelfare(country, base, pollutionByCountry, 3);

  const double a = environmentWeight(base, 30);
  EXPECT_EQ(country.welfarePollution, 300);
  // Capacity less pollution: 5000 - 300.
  EXPECT_EQ(country.environmentQuality, 4700);
  EXPECT_EQ(country.welfare, welfareIndex(4700, 40, a));
  // 100 * (1 + ... + 7), so the expected number holds for seven countries and changes with
  // countryCount.
  EXPECT_EQ(terms.worldPollution, 2800);
  EXPECT_EQ(terms.environmentWeight, a);
  EXPECT_EQ(terms.consumptionPerHead, 40);
  EXPECT_EQ(terms.consumptionWeight, 1 - a);
}

}  // namespace
