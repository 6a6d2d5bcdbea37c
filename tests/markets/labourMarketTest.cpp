/*
 * Holds the wage search to hand-derived labour demands: the offer rises by 5 % at a time until the
 * hiring of three sectors fits the labour force, and the wage, hires and unemployment left in the
 * country record are compared with closed forms. Further tests pin down the boundary of the
 * search, the two running means that follow from its result, the stop on an empty labour force and
 * the cut that lowers an offer.
 */
#include "markets/labourMarket.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/runError.h"
#include "support/arithmeticStop.h"
#include "markets/unitTechnologies.h"

namespace {

// Both goods sectors with alpha 0.5, beta 0.25 and every other factor 1, the
// resource sector with alpha 0.5 and every factor 1: at unit prices a goods
// sector hires 0.03125 / w^3 and the resource sector 0.25 / w^2 workers.
CountryRecord unitCountry(double labourForce, double offer) {
  CountryRecord country;
  setUnitTechnologies(country);
  country.labourForce = labourForce;
  country.wageRate = offer;
  return country;
}

double goodsDemandAt(double wage) { return 0.03125 / (wage * wage * wage); }
double resourceDemandAt(double wage) { return 0.25 / (wage * wage); }
double totalDemandAt(double wage) {
  return 2 * goodsDemandAt(wage) + resourceDemandAt(wage);
}

// Multiplies step by step because the resulting wage is compared with EXPECT_EQ; a single power of
// 1.05 could differ in the last bit.
double offerRaised(double offer, int raises) {
  double wage = offer;
  for (int k = 0; k < raises; ++k) {
    wage = wage * 1.05;
  }
  return wage;
}

TEST(ClearLabourMarket, SearchRaisesTheOfferUntilDemandFitsTheLabourForce) {
  int year = 1;
  for (int raises : {0, 1, 3, 12}) {
    SCOPED_TRACE(raises);
    // A labour force between the demands at the last two wages of the search.
    const double labourForce =
        raises == 0 ? 2 * totalDemandAt(1)
                    : (totalDemandAt(offerRaised(1, raises - 1)) +
                       totalDemandAt(offerRaised(1, raises))) /
                          2;
    CountryRecord country = unitCountry(labourForce, 1);
    double expectedWage = 0;
    FactorPowers kept;
    clearLabourMarket(year, country, {1, 1, 1}, expectedWage, kept);

    const double wage = offerRaised(1, raises);
    EXPECT_EQ(country.wageRate, wage);
    EXPECT_NEAR(country.service.labour, goodsDemandAt(wage), 1e-13);
    EXPECT_NEAR(country.industry.labour, goodsDemandAt(wage), 1e-13);
    EXPECT_NEAR(country.resourceLabour, resourceDemandAt(wage), 1e-13);
    EXPECT_NEAR(country.unemploymentRate, 1 - totalDemandAt(wage) / labourForce, 1e-12);
    EXPECT_GT(country.unemploymentRate, 0);
  }
}

TEST(ClearLabourMarket, DemandEqualToTheLabourForceEndsTheSearch) {
  int year = 1;
  double expectedWage = 0;
  FactorPowers kept;
  // A huge labour force keeps the probe at its offer of 2, so its hires give the demand there as
  // the market itself rounds it, about 0.0703. The closed form could miss by a bit and spoil the
  // exact comparisons below.
  CountryRecord probe = unitCountry(1e9, 2);
  clearLabourMarket(year, probe, {1, 1, 1}, expectedWage, kept);
  const double demand =
      probe.industry.labour + probe.service.labour + probe.resourceLabour;

  CountryRecord exact = unitCountry(demand, 2);
  clearLabourMarket(year, exact, {1, 1, 1}, expectedWage, kept);
  EXPECT_EQ(exact.wageRate, 2);
  EXPECT_EQ(exact.unemploymentRate, 0);

  CountryRecord justShort = unitCountry(std::nextafter(demand, 0.0), 2);
  clearLabourMarket(year, justShort, {1, 1, 1}, expectedWage, kept);
  EXPECT_EQ(justShort.wageRate, 2 * 1.05);
}

TEST(ClearLabourMarket, RunningMeansSwitchToFixedWeights) {
  struct Case {
    int year;
    double averageUnemployment;  // expected, from an old value of 0.1
    double expectedWage;         // expected, from an old value of 2
  };
  // No raise is needed, so the wage is the offer 1 and unemployment is u.
  const double labourForce = 2 * totalDemandAt(1);
  const double u = 0.5;
  const auto x = [](double average) { return (1 - average) * 1 / 1; };
  // Year 1 drops the old values. The unemployment mean keeps the weights 3 to 1 after year 4,
  // while the wage mean goes on weighting by the year. The wage uses the average just updated: in
  // year 5 that is (0.3 + 0.5) / 4 = 0.2, giving (4 x 2 + 0.8) / 5 = 1.76.
  const Case cases[] = {
      {1, u, x(u)},
      {3, (2 * 0.1 + u) / 3, (2 * 2 + x((2 * 0.1 + u) / 3)) / 3},
      {4, (3 * 0.1 + u) / 4, (3 * 2 + x((3 * 0.1 + u) / 4)) / 4},
      {5, (3 * 0.1 + u) / 4, (4 * 2 + x((3 * 0.1 + u) / 4)) / 5},
      {6, (3 * 0.1 + u) / 4, (5 * 2 + x((3 * 0.1 + u) / 4)) / 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    int year = c.year;
    CountryRecord country = unitCountry(labourForce, 1);
    country.averageUnemployment = 0.1;
    double expectedWage = 2;
    FactorPowers kept;
    clearLabourMarket(year, country, {1, 1, 1}, expectedWage, kept);
    EXPECT_NEAR(country.unemploymentRate, u, 1e-14);
    EXPECT_NEAR(country.averageUnemployment, c.averageUnemployment, 1e-14);
    EXPECT_NEAR(expectedWage, c.expectedWage, 1e-14);
  }
}

TEST(ClearLabourMarket, ZeroLabourForceStopsWithDivisionByZero) {
  CountryRecord country = unitCountry(0, 1);
  double expectedWage = 0;
  FactorPowers kept;
  EXPECT_EQ(arithmeticStopNumber([&] {
              clearLabourMarket(1, country, {1, 1, 1}, expectedWage, kept);
            }),
            divisionByZero);
}

TEST(LowerWageOffer, CutsDeeperWhereUnemploymentWasHigh) {
  struct Case {
    double averageUnemployment;
    double offer;
  };
  // The cut does not deepen steadily: 0.3 and 0.6 themselves lose only a tenth, while 0.45 halves
  // the remaining 90 and 0.7 leaves 0.3 of it.
  const Case cases[] = {
      {0.0, 90}, {0.3, 90}, {0.45, 45}, {0.6, 90}, {0.7, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.averageUnemployment);
    double wageRate = 100;
    double previousWage = 0;
    lowerWageOffer(c.averageUnemployment, wageRate, previousWage);
    EXPECT_EQ(previousWage, 100);
    EXPECT_DOUBLE_EQ(wageRate, c.offer);
  }
}

}  // namespace
