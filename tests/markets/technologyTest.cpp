/*
 * Follows discoveries and research gains from the spending that causes them to the year they take
 * effect. Both enter the last slot of a pipeline in the country record and move one slot per
 * yearly call, so a discovery raises the reserve after five further calls and a gain raises the
 * technologies after ten. The tests also check the formulas for effort, depletion and smoothed
 * research, the reuse of factors kept by a planning call, and the catch-up towards a more advanced
 * source.
 */
#include "markets/technology.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "markets/resourceDiscovery.h"
#include "model/power.h"

namespace {

// Real wage 0.3, real rent 0.7 and 0.25 x reserve x technology x human
// capital^0.3 = 1 make the unit cost of exploration exactly 1, so the
// effort equals the spending.
CountryRecord explorer(double spending) {
  CountryRecord country;
  country.realToNominal = 1;
  country.wageRate = 0.3;
  country.rentRate = 0.7;
  country.resourceReserve = 4;
  country.resourceTechnology = 1;
  country.resourceHumanCapital = 1;
  country.initialResourceReserve = 4;
  country.explorationSpending = spending;
  return country;
}

TEST(ExploreResources, DiscoveryFollowsTheEffortAndFallsWithCumulativeDiscoveries) {
  struct Case {
    double spending;
    double discovery;  // before depletion
  };
  // Up to an effort of 1 the discovery equals the effort; above it the effort is raised to 0.6, so
  // 32 gives 8. Depletion is 0.1^(4 / 4) = 0.1 from the total before this year's find: the last
  // case adds 0.8 and the total becomes 4.8.
  for (Case c : {Case{0, 0}, Case{0.5, 0.5}, Case{1, 1}, Case{32, 8}}) {
    CountryRecord country = explorer(c.spending);
    country.cumulativeDiscoveries = 4;  // the whole initial reserve: depletion 0.1
    exploreResources(country);
    EXPECT_NEAR(country.discoveryPipeline[5], c.discovery * 0.1, 1e-12)
        << "spending " << c.spending;
    EXPECT_EQ(country.cumulativeDiscoveries, 4 + country.discoveryPipeline[5]);
  }
  // At an effort of exactly 1 both formulas give the depletion factor itself.
  CountryRecord country = explorer(1);
  country.cumulativeDiscoveries = 2;
  exploreResources(country);
  EXPECT_EQ(country.discoveryPipeline[5], Power(0.1, 0.5));
}

// The factors a planning call keeps give the year's discovery the bits it has
// without them; a changed factor price, human capital or discovery total
// finds nothing kept.
TEST(ExploreResources, FactorsKeptByThePlanningCallGiveTheSameDiscovery) {
  struct Case { double wageRate, humanCapital, cumulativeDiscoveries; };
  const Case planned{0.37, 1.3, 1.1};
  for (const Case c : {planned, Case{0.38, 1.3, 1.1}, Case{0.37, 1.2, 1.1}, Case{0.37, 1.3, 1.7}}) {
    // Made anew for each case, so the only factors that can be found are those of the planned
    // values.
    ExplorationFactors kept;
    RecentBases<1> humanCapitalBase;
    // The planning call's unit cost (at the initial reserve) and depletion.
    explorationUnitCost(0.7 * 1.13, planned.wageRate * 1.13, 4, 1.1, planned.humanCapital, kept,
                        humanCapitalBase);
    discoveryDepletion(planned.cumulativeDiscoveries, 4, kept);
    CountryRecord country = explorer(9);
    country.realToNominal = 1.13;
    country.wageRate = c.wageRate;
    country.resourceHumanCapital = c.humanCapital;
    country.resourceTechnology = 1.1;
    // The reserve differs from the 4 used in planning on purpose: it divides the unit cost outside
    // the powers, so the kept factors must still serve.
    country.resourceReserve = 3.5;
    country.cumulativeDiscoveries = c.cumulativeDiscoveries;
    CountryRecord alone = country;
    exploreResources(country, kept);
    exploreResources(alone);
    EXPECT_EQ(country.discoveryPipeline[5], alone.discoveryPipeline[5])
        << c.wageRate << " " << c.humanCapital << " " << c.cumulativeDiscoveries;
    // Agreement between the two runs would not reveal an error they share, so the discovery is
    // also held to the written-out formula. Its order of operations matters, as the comparison is
    // exact.
    EXPECT_EQ(country.discoveryPipeline[5],
              Power(9 / (Power(0.7 * 1.13 / 0.7, 0.7) * Power(c.wageRate * 1.13 / 0.3, 0.3) /
                         (0.25 * 3.5 * 1.1 * Power(c.humanCapital, 0.3))),
                    0.6) *
                  Power(0.1, c.cumulativeDiscoveries / 4));
  }
}

TEST(ExploreResources, ADiscoveryReachesTheReserveFiveYearsLater) {
  CountryRecord country = explorer(1);
  exploreResources(country);
  EXPECT_EQ(country.discoveryPipeline[5], 1);
  // With no further spending, the first discovery is the only amount in the pipeline and can be
  // followed slot by slot.
  country.explorationSpending = 0;
  for (int later = 1; later <= 4; ++later) {
    exploreResources(country);
    EXPECT_EQ(country.resourceReserve, 4) << later;
    EXPECT_EQ(country.discoveryPipeline[5 - later], 1) << later;
  }
  exploreResources(country);
  EXPECT_EQ(country.resourceReserve, 5);
  EXPECT_EQ(country.discoveryPipeline, (std::array<double, 6>{}));
}

// A country with these technologies and service human capital.
CountryRecord technologies(double service, double industry, double resource, double humanCapital) {
  CountryRecord country;
  country.service.technology = service;
  country.industry.technology = industry;
  country.resourceTechnology = resource;
  country.service.humanCapital = humanCapital;
  return country;
}

TEST(AdvanceTechnology, SmoothedResearchIsARunningMeanThenAFixedWeightAverageNeverBelowOne) {
  struct Case {
    int year;
    double smoothedResearch;
    double researchSpending;
    double smoothed;
  };
  // Year 3 gives (2 x 2 + 5) / 3 = 3. In year 4 the old 0.5 counts as 1: (3 x 1 + 5) / 4 = 2.
  // Negative spending counts as 0: (3 + 0) / 2 = 1.5. By year 6 the weights are 4 to 1: (4 x 2 +
  // 7) / 5 = 3, and the last case's mean of 0.8 is held at 1.
  for (Case c : {Case{1, 1, 3, 3}, Case{3, 2, 5, 3}, Case{4, 0.5, 5, 2},
                 Case{2, 3, -1, 1.5}, Case{6, 2, 7, 3}, Case{6, 0.2, 0, 1}}) {
    CountryRecord country = technologies(1, 1, 1, 1);
    country.smoothedResearch = c.smoothedResearch;
    country.researchSpending = c.researchSpending;
    advanceTechnology(c.year, country, 0.5);
    SCOPED_TRACE(testing::Message() << "year " << c.year << " spending "
                                    << c.researchSpending);
    EXPECT_NEAR(country.smoothedResearch, c.smoothed, 1e-12);
    if (country.smoothedResearch == 1) {
      EXPECT_EQ(country.technologyPipeline[10], 0);  // a stock of exactly 1 gives no gain
    }
  }
}

TEST(AdvanceTechnology, AGainReachesTheTechnologyTenYearsLater) {
  CountryRecord country = technologies(3, 4, 5, 9);
  country.smoothedResearch = 1;
  country.researchSpending = std::exp(2.0);
  // ln(e^2) x 0.3 / sqrt(4) x sqrt(9) = 0.9.
  advanceTechnology(1, country, 0.3);
  EXPECT_NEAR(country.technologyPipeline[10], 0.9, 1e-12);
  const double gain = country.technologyPipeline[10];
  country.researchSpending = 0;
  // The check comes before the call, so technology must still be 3 after nine shifts; the tenth,
  // in year 11, delivers the gain.
  for (int year = 2; year <= 11; ++year) {
    EXPECT_EQ(country.service.technology, 3) << year;
    // Resets the stock so that no later year adds a gain. Left alone, year 2 would average e^2 and
    // 0 to about 3.7, whose logarithm is positive.
    country.smoothedResearch = 1;
    advanceTechnology(year, country, 0.3);
  }
  EXPECT_EQ(country.service.technology, 3 + gain);
  EXPECT_EQ(country.industry.technology, 4 + gain);
  EXPECT_EQ(country.resourceTechnology, 5 + gain);
  EXPECT_EQ(country.technologyPipeline, (std::array<double, 11>{}));
}

TEST(CatchUpTechnology, ClosesPartOfTheGapInProportionToTheInflow) {
  struct Case {
    double technology;
    double relativeSkill;
    double inflowShare;
    double sourceTechnology;
    double result;
  };
  // Full skill and inflow lift technology from 1 to 2, a third of the gap of 3, and skill above 1
  // adds nothing. Half of each gives 0.5 x 0.5 of that step, 0.25. A country level with the source
  // or ahead of it keeps its technology.
  for (Case c : {Case{1, 1, 1, 4, 2}, Case{1, 2.5, 1, 4, 2},
                 Case{1, 0.5, 0.5, 4, 1.25}, Case{1, 1, 0, 4, 1},
                 Case{5, 1, 1, 4, 5}, Case{4, 1, 1, 4, 4}}) {
    double technology = c.technology;
    catchUpTechnology(technology, c.relativeSkill, c.inflowShare,
                      c.sourceTechnology);
    EXPECT_DOUBLE_EQ(technology, c.result)
        << c.technology << " skill " << c.relativeSkill << " share "
        << c.inflowShare << " source " << c.sourceTechnology;
  }
}

}  // namespace
