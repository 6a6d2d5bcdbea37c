#include "markets/worldMarket.h"

#include <gtest/gtest.h>

#include <cmath>

#include "markets/unitTechnologies.h"

namespace {

TEST(GoodsDemand, SplitsNominalGdpByTheIncomeRatio) {
  // With the world market's parameters every country spends half of its
  // nominal GDP on the good, whatever its income per head.
  for (double realGdp : {0.0, 1.0, 250.0, 1e6}) {
    SCOPED_TRACE(realGdp);
    EXPECT_DOUBLE_EQ(goodsDemand(realGdp, 10, 100, 5, 0.5, 5, 0.5, 4), 12.5);
  }
  // Income per head 3 gives the ratio 3: a quarter of nominal GDP.
  EXPECT_DOUBLE_EQ(goodsDemand(30, 10, 100, 0, 1, 1, 0, 2), 12.5);
}

TEST(AggregateWorldMarket, SumsTheSevenCountries) {
  Countries countries;
  for (int c = 1; c <= countryCount; ++c) {
    CountryRecord& country = countries[c];
    country.realGdp = 10 * c;
    country.population = c;
    country.nominalGdp = 4 * c;
    country.resourceOutput = c;
    country.service.resourceInput = 2 * c;
    country.industry.resourceInput = 3 * c;
    country.service.output = 4 * c;
    country.industry.output = 5 * c;
  }
  WorldBalances balances{-1, -1, -1, -1, -1, -1};
  aggregateWorldMarket(balances, {.servicePrice = 2, .industryPrice = 0.5}, countries);
  EXPECT_EQ(balances.resourceSupply, 28);
  EXPECT_EQ(balances.resourceDemand, 5 * 28);
  EXPECT_EQ(balances.serviceSupply, 4 * 28);
  EXPECT_EQ(balances.industrySupply, 5 * 28);
  EXPECT_EQ(balances.serviceDemand, 28);       // half of 4c at price 2
  EXPECT_EQ(balances.industryDemand, 4 * 28);  // half of 4c at price 0.5
}

// Seven equal countries whose goods sectors (alpha 0.5, beta 0.25) and
// resource sector (alpha 0.5) have every other factor 1. At goods prices 1
// and wage w the resource search maps a trial price q to 1 / (16 R^2 q^2 w),
// R the reserve.
Countries searchWorld(double wageRate, double previousWage, double reserve) {
  Countries countries;
  for (int c = 1; c <= countryCount; ++c) {
    CountryRecord& country = countries[c];
    setUnitTechnologies(country);
    country.resourceReserve = reserve;
    country.wageRate = wageRate;
    country.previousWage = previousWage;
  }
  return countries;
}

TEST(AdjustWorldPrices, MovesGoodsPricesByAQuarterOfExcessDemand) {
  MarketsMemory kept;
  struct Case {
    double supply, demand, newPrice;
  };
  const Case cases[] = {
      {10, 10, 2}, {10, 20, 2.5}, {10, 0, 1.5}, {0, 5, 20},
  };
  int year = 3;
  const Countries countries = searchWorld(4, 4, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.supply << " " << c.demand);
    WorldPrices prices{.servicePrice = 2, .industryPrice = 2, .resourcePrice = 0.25};
    adjustWorldPrices(year, countries, {.resourceSupply = 0, .resourceDemand = 0, .serviceSupply = c.supply, .serviceDemand = c.demand, .industrySupply = 10, .industryDemand = 10}, prices, kept);
    EXPECT_DOUBLE_EQ(prices.servicePrice, c.newPrice);
    EXPECT_DOUBLE_EQ(prices.industryPrice, 2);
    prices.servicePrice = 2;
    adjustWorldPrices(year, countries, {.resourceSupply = 0, .resourceDemand = 0, .serviceSupply = 10, .serviceDemand = 10, .industrySupply = c.supply, .industryDemand = c.demand}, prices, kept);
    EXPECT_DOUBLE_EQ(prices.industryPrice, c.newPrice);
    EXPECT_DOUBLE_EQ(prices.servicePrice, 2);
  }
}

TEST(AdjustWorldPrices, ResourceSearchUsesWagesExtrapolatedFromYearNine) {
  MarketsMemory kept;
  // Each case makes the searched wage 4, where 0.25 is the fixed point; the
  // last one would be a fixed point only with the extrapolated wage 16.
  struct Case {
    int year;
    double wageRate, previousWage, newPrice;
  };
  const Case cases[] = {
      {1, 4, 1, 0.25}, {8, 4, 1, 0.25}, {9, 2, 1, 0.25}, {9, 4, 4, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    int year = c.year;
    const Countries countries = searchWorld(c.wageRate, c.previousWage, 1);
    WorldPrices prices{.servicePrice = 1, .industryPrice = 1, .resourcePrice = 0.25};
    adjustWorldPrices(year, countries, {.resourceSupply = 0, .resourceDemand = 0, .serviceSupply = 1, .serviceDemand = 1, .industrySupply = 1, .industryDemand = 1}, prices, kept);
    EXPECT_NEAR(prices.resourcePrice, c.newPrice, 1e-15);
  }
}

TEST(AdjustWorldPrices, ResourceSearchMakesSixDampedPasses) {
  MarketsMemory kept;
  int year = 1;
  const Countries countries = searchWorld(4, 4, 1);
  WorldPrices prices{.servicePrice = 1, .industryPrice = 1, .resourcePrice = 0.5};
  adjustWorldPrices(year, countries, {.resourceSupply = 0, .resourceDemand = 0, .serviceSupply = 1, .serviceDemand = 1, .industrySupply = 1, .industryDemand = 1}, prices, kept);

  double trial = 0.5, price = 0;
  for (int pass = 0; pass < 6; ++pass) {
    price = 1 / (64 * trial * trial);
    trial = (trial + price) / 2;
  }
  EXPECT_NEAR(prices.resourcePrice / price, 1, 1e-13);
  EXPECT_GT(std::abs(price - trial), 1e-3);  // the last average is not the result
}

TEST(AdjustWorldPrices, ResourcePriceRisesByHalfEachPassWithoutSupply) {
  MarketsMemory kept;
  int year = 1;
  const Countries countries = searchWorld(4, 4, 0);
  WorldPrices prices{.servicePrice = 1, .industryPrice = 1, .resourcePrice = 2};
  adjustWorldPrices(year, countries, {.resourceSupply = 0, .resourceDemand = 0, .serviceSupply = 1, .serviceDemand = 1, .industrySupply = 1, .industryDemand = 1}, prices, kept);
  EXPECT_DOUBLE_EQ(prices.resourcePrice, 2 * 1.5 * 1.5 * 1.5 * 1.5 * 1.5 * 1.5);
}

}  // namespace
