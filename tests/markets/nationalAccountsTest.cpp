/*
 * Checks the yearly bookkeeping of one country: valuing its production, wearing its capital down
 * and adding new investment. The functions read and update the same CountryRecord, so fields a
 * call must leave alone are given marker values beforehand. Total capital links the steps:
 * depreciation leaves it as it was, accumulation computes it again from the sector stocks, and the
 * rent rate is a return per unit of it.
 */
#include "markets/nationalAccounts.h"

#include <gtest/gtest.h>


namespace {

// The world prices of the cases and the base prices real GDP is valued at.
constexpr WorldPrices samplePrices{.servicePrice = 2, .industryPrice = 1, .resourcePrice = 0.5};
constexpr WorldPrices sampleBasePrices{.servicePrice = 1.5, .industryPrice = 1, .resourcePrice = 1};

// Service 10 units at price 2, industry 20 at price 1, resource price 0.5;
// base prices 1.5, 1 and 1.
CountryRecord producingCountry(double resourceOutput, double serviceInput,
                               double industryInput) {
  CountryRecord country;
  country.service.output = 10;
  country.industry.output = 20;
  country.resourceOutput = resourceOutput;
  country.service.resourceInput = serviceInput;
  country.industry.resourceInput = industryInput;
  country.service.capitalExponent = 0.3;
  country.industry.capitalExponent = 0.2;
  country.resourceCapitalExponent = 0.4;
  country.totalCapital = 50;
  // The 99, 0.7 and 0.01 are markers that none of the expected calculations produce, so finding
  // one afterwards shows that the field was not written.
  country.realGdp = 99;
  country.realToNominal = 0.7;
  country.rentRate = 0.01;
  return country;
}

TEST(ComputeNationalAccounts, ValuesProductionAtWorldAndBasePrices) {
  struct Case {
    const char* what;
    double resourceOutput, serviceInput, industryInput;
    double nominalGdp, realGdp;
  };
  // The importer buys 5 units for 2.5, charged to the sectors by their use: 1 to service and 1.5
  // to industry, leaving 19 and 18.5 before revaluation. Without resource output or use, real GDP
  // keeps its old 99 although goods were produced.
  const Case cases[] = {
      // 10 x 1.5 + 20 x 1 + 5 x 1
      {"net exporter", 10, 2, 3, 20 + 20 + 2.5, 15 + 20 + 5},
      // (20 - 5 x 0.5 x 2 / 5) x 1.5 / 2 + (20 - 5 x 0.5 x 3 / 5) x 1 / 1
      {"net importer", 0, 2, 3, 20 + 20 - 2.5, 19 * 0.75 + 18.5},
      {"no resource output or use", 0, 0, 0, 40, 99},
  };
  int year = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountryRecord country = producingCountry(c.resourceOutput, c.serviceInput, c.industryInput);
    computeNationalAccounts(year, country, samplePrices, sampleBasePrices);
    EXPECT_DOUBLE_EQ(country.nominalGdp, c.nominalGdp);
    EXPECT_DOUBLE_EQ(country.realGdp, c.realGdp);
    EXPECT_DOUBLE_EQ(country.realToNominal, c.realGdp / c.nominalGdp);
    EXPECT_EQ(country.rentRate, 0.01);  // set from the opening data in year 1 only
  }
}

TEST(ComputeNationalAccounts, KeepsRealToNominalWhenNominalGdpIsNotPositive) {
  int year = 2;
  CountryRecord country = producingCountry(0, 2, 3);
  // Without goods output only the import bill is left, so both GDP figures are negative. Their
  // quotient, -2.25 / -2.5 = 0.9, would look plausible, which is why the old 0.7 has to survive.
  country.service.output = 0;
  country.industry.output = 0;
  computeNationalAccounts(year, country, samplePrices, sampleBasePrices);
  EXPECT_DOUBLE_EQ(country.nominalGdp, -2.5);
  EXPECT_DOUBLE_EQ(country.realGdp, -1 * 0.75 - 1.5);
  EXPECT_EQ(country.realToNominal, 0.7);
}

TEST(ComputeNationalAccounts, SetsTheOpeningRentRateInYearOne) {
  int year = 1;
  CountryRecord country = producingCountry(10, 2, 3);
  // The rent counts the whole resource output of 10, not the 5 left after the sectors' own use.
  computeNationalAccounts(year, country, samplePrices, sampleBasePrices);
  // (2 x 0.3 x 10 + 1 x 0.2 x 20 + 0.5 x 0.4 x 10) / 50
  EXPECT_DOUBLE_EQ(country.rentRate, 12.0 / 50);
}

TEST(DepreciateCapital, WearsStocksDownAndSmoothsExperienceAboveOne) {
  CountryRecord country;
  country.service.capital = 10;
  country.industry.capital = 20;
  country.resourceCapital = 30;
  country.totalCapital = 60;
  // 9 is seven eighths of the old experience 8 plus one eighth of the output 16.
  country.resourceExperience = 8;
  country.resourceOutput = 16;
  depreciateCapital(country, 0.1);
  EXPECT_DOUBLE_EQ(country.service.capital, 9);
  EXPECT_DOUBLE_EQ(country.industry.capital, 18);
  EXPECT_DOUBLE_EQ(country.resourceCapital, 27);
  // The stocks now add up to 54, but the total stays at 60 until accumulateCapital sums them
  // again.
  EXPECT_EQ(country.totalCapital, 60);
  EXPECT_EQ(country.resourceExperience, 9);

  // Any average of 1 and an output of 0 would fall below 1, so this reaches the floor.
  country.resourceExperience = 1;
  country.resourceOutput = 0;
  depreciateCapital(country, 0.1);
  EXPECT_EQ(country.resourceExperience, 1);
}

TEST(AccumulateCapital, AddsInvestmentAtCostAndDilutesForeignShares) {
  CountryRecord country;
  // Real wage 2, rent 0.2, resource price 0.3 over technology 0.5 and the
  // root of human capital 4: a unit of capital costs 2.
  country.realToNominal = 1;
  country.wageRate = 2;
  // This old rent goes into the capital cost; the same call replaces it at the end with one based
  // on the enlarged stocks.
  country.rentRate = 0.2;
  country.industry.technology = 0.5;
  country.service.humanCapital = 4;
  country.service.capital = 10;
  country.service.foreignShare = 0.5;
  country.serviceInvestment = 20;
  country.industry.capital = 10;
  country.industry.foreignShare = 0.4;
  country.industryInvestment = 0;
  country.resourceCapital = 5;
  country.resourceForeignShare = 0.2;
  country.resourceInvestment = 30;
  country.service.output = 10;
  country.service.capitalExponent = 0.3;
  country.industry.output = 20;
  country.industry.capitalExponent = 0.2;
  country.resourceOutput = 10;
  country.resourceCapitalExponent = 0.4;

  // At a cost of 2, spending 20 adds 10 units to service and spending 30 adds 15 to the resource
  // sector. Foreign owners keep their units while the stock grows: 0.5 x 10 / 20 = 0.25 and 0.2 x
  // 5 / 20 = 0.05.
  accumulateCapital(country, {.servicePrice = 2, .industryPrice = 1, .resourcePrice = 0.3});
  EXPECT_NEAR(country.capitalCost, 2, 1e-14);
  EXPECT_NEAR(country.service.capital, 20, 1e-13);
  EXPECT_EQ(country.industry.capital, 10);
  EXPECT_NEAR(country.resourceCapital, 20, 1e-13);
  EXPECT_NEAR(country.totalCapital, 50, 1e-13);
  EXPECT_NEAR(country.service.foreignShare, 0.25, 1e-15);   // capital doubled
  EXPECT_DOUBLE_EQ(country.industry.foreignShare, 0.4);     // no investment
  EXPECT_NEAR(country.resourceForeignShare, 0.05, 1e-15);
  // (2 x 0.3 x 10 + 1 x 0.2 x 20 + 0.3 x 0.4 x 10) / 50
  EXPECT_NEAR(country.rentRate, 11.2 / 50, 1e-15);
}

}  // namespace
