/*
 * Checks the yearly world figures worked out from a ModelState: base prices, the income ranking of
 * the country groups with the constants derived from it, and relative wages. Each test fills in
 * just the fields its function needs, calls it and compares the result with values worked out by
 * hand. The functions write their results back into the state, so a state used again carries the
 * earlier results along.
 */
#include "run/worldIndicators.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/runError.h"
#include "support/arithmeticStop.h"

namespace {

TEST(UpdateBasePrices, AveragesTheStartOfYearPricesOfYearsTwoToFive) {
  ModelState state;
  state.basePrices.servicePrice = 1.0;
  state.basePrices.industryPrice = 2.0;
  state.basePrices.resourcePrice = 3.0;
  const double startPrices[] = {0, 0, 1.2, 1.4, 1.0, 1.6};  // by year
  // Running means of startPrices: year 4 gives (1.2 + 1.4 + 1.0) / 3 = 1.2. Year 2 gives 1.2
  // itself, so the base prices set above do not enter the mean.
  const double basePrices[] = {0, 0, 1.2, 1.3, 1.2, 1.3};
  for (int year = 2; year <= 5; ++year) {
    state.year = year;
    state.prices.servicePrice = startPrices[year];
    // The factors 2 and 3 keep the three goods apart, so a mix-up between them would show.
    state.prices.industryPrice = 2 * startPrices[year];
    state.prices.resourcePrice = 3 * startPrices[year];
    updateBasePrices(state);
    EXPECT_NEAR(state.basePrices.servicePrice, basePrices[year], 1e-15) << "year " << year;
    EXPECT_NEAR(state.basePrices.industryPrice, 2 * basePrices[year], 2e-15) << "year " << year;
    EXPECT_NEAR(state.basePrices.resourcePrice, 3 * basePrices[year], 4e-15) << "year " << year;
  }
}

ModelState incomeWorld(double rich1, double rich2, double poor1, double poor2) {
  ModelState state;
  // Index 0 is a filler, as countries count from 1. The middle incomes 1, 2 and 6 have the mean 3
  // but the median 2, so the two cannot be confused.
  state.incomeIndex = {0, rich1, rich2, 1, 2, 6, poor1, poor2};
  state.countries[1].realGdp = 100;
  state.countries[2].realGdp = 50;
  state.countries[1].service.humanCapital = 4;
  state.countries[4].service.technology = 2;
  return state;
}

TEST(UpdateGroupIncomes, RanksTheGroupsAndDerivesTheWorldConstants) {
  struct Case {
    double rich1, rich2, poor1, poor2;
    double leader, laggard, poorLeader;
  };
  const Case cases[] = {
      {30, 20, 0.5, 0.25, 30, 20, 0.5},
      {20, 30, 0.25, 0.5, 30, 20, 0.5},
      {25, 25, 0.5, 0.5, 25, 25, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rich1 << " " << c.rich2);
    ModelState state = incomeWorld(c.rich1, c.rich2, c.poor1, c.poor2);
    updateGroupIncomes(state);
    EXPECT_EQ(state.incomes.richLeaderIncome, c.leader);
    EXPECT_EQ(state.incomes.richLaggardIncome, c.laggard);
    EXPECT_EQ(state.incomes.poorLeaderIncome, c.poorLeader);
    EXPECT_EQ(state.incomes.middleIncome, 3);
    EXPECT_NEAR(state.welfareIncomeBase, std::pow(0.75, 1 / c.laggard), 1e-15);
  }

  ModelState state = incomeWorld(30, 20, 0.5, 0.25);
  state.countries[2].realGdp = 200;
  updateGroupIncomes(state);
  EXPECT_EQ(state.richMaxGdp, 200);
  // (2 x 0.05) / (ln(0.1 x 200) x 4^0.5)
  EXPECT_NEAR(state.diffusionCoefficient, 0.1 / (std::log(20.0) * 2), 1e-15);
}

TEST(UpdateGroupIncomes, StopsOnAZeroLaggardIncomeOrRichGdp) {
  ModelState poorLaggard = incomeWorld(30, 0, 0.5, 0.25);
  EXPECT_EQ(arithmeticStopNumber([&] { updateGroupIncomes(poorLaggard); }), divisionByZero);

  ModelState state = incomeWorld(30, 20, 0.5, 0.25);
  // Both must be 0, since the larger of the two goes into the logarithm.
  state.countries[1].realGdp = 0;
  state.countries[2].realGdp = 0;
  try {
    updateGroupIncomes(state);
    ADD_FAILURE() << "the logarithm of 0 went through";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, 207);
  }
}

TEST(RelativeWage, ComparesWithTheRichAndTheOtherMiddleOrAllOthers) {
  ModelState state;
  state.expectedWage = {0, 3, 3, 3, 3, 3, 3, 3};
  for (int k = 3; k <= 7; ++k) {
    EXPECT_EQ(relativeWage(state, k), 1) << "country " << k;
  }
  // With powers of two every choice of countries has its own sum. Country 3 is compared with 1, 2,
  // 4 and 5: (1 + 2 + 8 + 16) / 4, divided by its own 4.
  state.expectedWage = {0, 1, 2, 4, 8, 16, 32, 64};
  EXPECT_DOUBLE_EQ(relativeWage(state, 3), (27.0 / 4) / 4);
  EXPECT_DOUBLE_EQ(relativeWage(state, 4), (23.0 / 4) / 8);
  EXPECT_DOUBLE_EQ(relativeWage(state, 5), (15.0 / 4) / 16);
  EXPECT_DOUBLE_EQ(relativeWage(state, 6), (95.0 / 6) / 32);
  EXPECT_DOUBLE_EQ(relativeWage(state, 7), (63.0 / 6) / 64);
}

}  // namespace
