#include "markets/production.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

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

TEST(ProduceSector, BuysResourceInTheCostRatioAndProduces) {
  SectorRecord sector = sampleSector();
  RecentPowers<1> capitalPower;
  produceSector(sector, 2, 0.25, capitalPower);
  // (4 x 2 / 0.25) x 0.25 / 0.5
  EXPECT_DOUBLE_EQ(sector.resourceInput, 16);
  // 2 x 1.5 x 4^0.5 x 16^0.25 x 16^0.25
  EXPECT_NEAR(sector.output, 24, 1e-13);

  sector.labour = 0;
  produceSector(sector, 2, 0.25, capitalPower);
  EXPECT_EQ(sector.resourceInput, 0);
  EXPECT_EQ(sector.output, 0);
}

TEST(ProduceResource, CombinesLabourCapitalExperienceAndReserve) {
  CountryRecord country;
  country.resourceHumanCapital = 2;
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
TEST(ProduceSector, KeptCapitalPowerServesOnlyTheSameStockAndExponent) {
  SectorRecord sector = sampleSector();
  RecentPowers<1> kept;
  const double stocks[][2] = {{1155.68, 0.3}, {1155.68, 0.3}, {1519.14, 0.3}, {1519.14, 0.25},
                              {1155.68, 0.3}};
  for (const auto& stock : stocks) {
    sector.capital = stock[0];
    sector.capitalExponent = stock[1];
    SectorRecord fresh = sector;
    RecentPowers<1> nothingKept;
    produceSector(sector, 2, 0.25, kept);
    produceSector(fresh, 2, 0.25, nothingKept);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(sector.output),
              std::bit_cast<std::uint64_t>(fresh.output))
        << stock[0] << "^" << stock[1];
  }
}
}  // namespace
