/*
 * Ties the closed-form optimal supplies to the market that is meant to reach them. Two tests check
 * the formulas against hand-worked numbers; the third clears the labour market, lets the sectors
 * produce with the labour hired, and compares their outputs with the optimum at the cleared wage.
 * That order matters, since production reads the labour and the wage that clearing leaves in the
 * country record.
 */
#include "markets/optimalSupply.h"

#include <gtest/gtest.h>

#include "markets/labourMarket.h"
#include "markets/production.h"

namespace {

TEST(OptimalSectorOutput, MatchesTheClosedForm) {
  // alpha 0.5, beta 0.25: output = (A T h^a K^g)^4 (b / pR) (a / w)^2 p^3.
  const auto sector = [](double productivity, double humanCapital, double capital) {
    return SectorRecord{.productivity = productivity, .technology = 1, .humanCapital = humanCapital,
                        .capital = capital, .labourExponent = 0.5, .capitalExponent = 0.25,
                        .resourceExponent = 0.25};
  };
  // The arguments after the sector are wage, resource price and product price. Here b / pR is 0.25
  // / 0.25 = 1 and (a / w)^2 is 0.25, which is the whole result.
  EXPECT_NEAR(optimalSectorOutput(sector(1, 1, 1), 1, 0.25, 1), 0.25, 1e-15);
  EXPECT_NEAR(optimalSectorOutput(sector(2, 4, 16), 2, 0.5, 3),
              // (2 x 2 x 2)^4 x 0.5 x 0.0625 x 27
              4096 * 0.5 * 0.0625 * 27, 1e-9);
}

TEST(OptimalResourceSupply, MatchesTheClosedForm) {
  // alpha 0.5: supply = (h a / w) (A T R K^g E^d)^2 p.
  CountryRecord country;
  country.resourceHumanCapital = 2;
  country.resourceLabourExponent = 0.5;
  country.resourceProductivity = 1.5;
  country.resourceTechnology = 2;
  country.resourceCapital = 16;
  country.resourceCapitalExponent = 0.25;
  country.resourceReserve = 3;
  country.resourceExperienceExponent = 0.5;
  country.resourceExperience = 4;
  // The square is 1 / (1 - alpha). Both 16^0.25 and 4^0.5 are 2, so the bracket is 36 and the
  // supply is 0.25 x 1296 x 0.8 = 259.2.
  EXPECT_NEAR(optimalResourceSupply(country, 4, 0.8),
              (2 * 0.5 / 4) * (1.5 * 2 * 3 * 2 * 2) * (1.5 * 2 * 3 * 2 * 2) * 0.8, 1e-11);
}

// The labour the market hires at its wage is the profit-maximising choice,
// so what the sectors then produce is the optimal output at that wage.
TEST(OptimalSupply, AgreesWithWhatTheMarketHiresAndProduces) {
  int year = 1;
  CountryRecord country;
  country.service = {.productivity = 1.2, .technology = 1.1, .humanCapital = 1.3,
                     .capital = 50, .labourExponent = 0.55, .capitalExponent = 0.3,
                     .resourceExponent = 0.15};
  country.industry = {.productivity = 0.9, .technology = 1.4, .humanCapital = 1.3,
                      .capital = 80, .labourExponent = 0.45, .capitalExponent = 0.35,
                      .resourceExponent = 0.2};
  country.resourceLabourExponent = 0.6;
  country.resourceCapitalExponent = 0.3;
  country.resourceExperienceExponent = 0.1;
  country.resourceProductivity = 0.8;
  country.resourceReserve = 3;
  country.resourceTechnology = 1.1;
  country.resourceHumanCapital = 1.3;
  country.resourceCapital = 20;
  country.resourceExperience = 5;
  country.labourForce = 100;
  country.wageRate = 0.1;
  const double resourcePrice = 0.7, industryPrice = 1.2, servicePrice = 0.9;
  double expectedWage = 0;
  FactorPowers kept;
  clearLabourMarket(year, country,
                    {.servicePrice = servicePrice, .industryPrice = industryPrice, .resourcePrice = resourcePrice},
                    expectedWage, kept);
  ASSERT_GT(country.wageRate, 0.1);  // the search did raise the wage
  // The optimum has to be taken at the cleared wage. At the starting offer of 0.1 it would be
  // larger than what the labour actually hired can produce.
  const double wage = country.wageRate;
  produceResource(country, kept);
  produceGoods(country, resourcePrice, kept);

  // The prices differ, so each sector must be paired with its own; a mix-up inside the market or
  // the formula would show as a ratio away from 1.
  for (const auto& [sector, price] : {std::pair{&country.service, servicePrice},
                                      std::pair{&country.industry, industryPrice}}) {
    const double optimum = optimalSectorOutput(*sector, wage, resourcePrice, price);
    // The ratio makes the tolerance relative, whatever the size of the output. It leaves room only
    // for rounding, as the two sides reach the value through different powers.
    EXPECT_NEAR(sector->output / optimum, 1, 1e-12);
  }
  const double supply = optimalResourceSupply(country, wage, resourcePrice);
  EXPECT_NEAR(country.resourceOutput / supply, 1, 1e-12);
}

}  // namespace
