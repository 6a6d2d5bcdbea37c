/*
 * Checks that production turns the labour already set in a country record into output, with the
 * goods sectors first buying resource input in proportion to their wage bill. The inputs are
 * chosen so that the powers come out as small whole numbers. A last test runs one memory of kept
 * powers through changing capital stocks and demands the same bits as a computation that starts
 * with none.
 */
#include "markets/production.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "markets/optimalSupply.h"

namespace {

SectorRecord sampleSector() {
  SectorRecord sector;
  sector.labourExponent = 0.5;
  sector.resourceExponent = 0.25;
  sector.capitalExponent = 0.25;
  sector.technology = 2;
  sector.productivity = 1.5;
  sector.humanCapital = 1;
  sector.labour = 4;
  sector.capital = 16;
  return sector;
}

// A country whose two goods sectors are the sample sector, at wage 2.
CountryRecord goodsCountry() {
  CountryRecord country;
  country.wageRate = 2;
  country.service = sampleSector();
  country.industry = sampleSector();
  return country;
}

TEST(ProduceGoods, BuysResourceInTheCostRatioAndProduces) {
  CountryRecord country = goodsCountry();
  // Without labour the wage bill is 0, so industry must buy no resource and produce exactly 0,
  // while service beside it produces normally.
  country.industry.labour = 0;
  FactorPowers kept;
  produceGoods(country, 0.25, kept);
  // (4 x 2 / 0.25) x 0.25 / 0.5
  EXPECT_DOUBLE_EQ(country.service.resourceInput, 16);
  // 2 x 1.5 x 4^0.5 x 16^0.25 x 16^0.25
  EXPECT_NEAR(country.service.output, 24, 1e-13);
  EXPECT_EQ(country.industry.resourceInput, 0);
  EXPECT_EQ(country.industry.output, 0);
}

TEST(ProduceResource, CombinesLabourCapitalExperienceAndReserve) {
  CountryRecord country;
  country.resourceHumanCapital = 2;
  // Human capital multiplies the workers before the exponent applies: 2 x 8 = 16 and 16^0.5 = 4.
  // The full product is 4 x 3 x 2 x 1.5 x 2 x 0.5 = 36.
  country.resourceLabour = 8;
  country.resourceLabourExponent = 0.5;
  country.resourceCapital = 9;
  country.resourceCapitalExponent = 0.5;
  country.resourceExperience = 16;
  country.resourceExperienceExponent = 0.25;
  country.resourceProductivity = 1.5;
  country.resourceReserve = 2;
  country.resourceTechnology = 0.5;
  FactorPowers kept;
  produceResource(country, kept);
  // 16^0.5 x 9^0.5 x 16^0.25 x 1.5 x 2 x 0.5
  EXPECT_NEAR(country.resourceOutput, 36, 1e-13);
}


// A power kept from an earlier year serves only the same capital and
// exponent: after either changes the output is the fresh computation's.
TEST(ProduceGoods, KeptCapitalPowerServesOnlyTheSameStockAndExponent) {
  FactorPowers kept;
  CountryRecord country = goodsCountry();
  // The rounds repeat a pair, change the stock alone, then the exponent alone, and at last return
  // to the first pair. A power matched on only one of the two values would fail here.
  const double stocks[][2] = {{1155.68, 0.3}, {1155.68, 0.3}, {1519.14, 0.3}, {1519.14, 0.25},
                              {1155.68, 0.3}};
  for (const auto& stock : stocks) {
    country.service.capital = country.industry.capital = stock[0];
    country.service.capitalExponent = country.industry.capitalExponent = stock[1];
    // Copied before producing, so both runs start from the same inputs and differ only in what is
    // kept.
    CountryRecord fresh = country;
    produceGoods(country, 0.25, kept);
    FactorPowers nothingKept;
    produceGoods(fresh, 0.25, nothingKept);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(country.service.output),
              std::bit_cast<std::uint64_t>(fresh.service.output))
        << stock[0] << "^" << stock[1];
    EXPECT_EQ(std::bit_cast<std::uint64_t>(country.industry.output),
              std::bit_cast<std::uint64_t>(fresh.industry.output));
  }
}
}  // namespace
