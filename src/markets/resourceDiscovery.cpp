/*
 * Turns exploration spending into new reserves that arrive after a delay. Spending divided by a
 * unit cost gives effort, which depletion scales down to a discovery; this enters the end of a
 * five-slot pipeline and reaches the reserve five calls later. The cost and depletion functions
 * can also be called alone, with or without a memory.
 */
#include "markets/resourceDiscovery.h"

#include "model/power.h"

void exploreResources(CountryRecord& country) {
  ExplorationFactors none;
  exploreResources(country, none);
}

void exploreResources(CountryRecord& country, ExplorationFactors& kept) {
  const double realWage = country.realToNominal * country.wageRate;
  const double realRent = country.realToNominal * country.rentRate;
  // Priced with the reserve before this year's maturing discovery.
  RecentBases<1> humanCapitalBase;
  const double unitCost =
      explorationUnitCost(realRent, realWage, country.resourceReserve,
                          country.resourceTechnology, country.resourceHumanCapital, kept,
                          humanCapitalBase);

  country.resourceReserve = country.resourceReserve + country.discoveryPipeline[1];
  // Ascending order reads each slot before it is overwritten; going down would copy slot 5 into
  // all the others. Slot 5 keeps its old value until the new discovery replaces it.
  for (int k = 1; k <= 4; ++k) {
    country.discoveryPipeline[k] = country.discoveryPipeline[k + 1];
  }

  const double effort = country.explorationSpending / unitCost;
  // Uses the cumulative total before this year's find, so a discovery lowers the yield of later
  // years but not its own.
  const double depletion =
      discoveryDepletion(country.cumulativeDiscoveries, country.initialResourceReserve, kept);
  country.discoveryPipeline[5] = discoveryFromEffort(effort, depletion);
  country.cumulativeDiscoveries =
      country.cumulativeDiscoveries + country.discoveryPipeline[5];
}

double explorationUnitCost(double realRent, double realWage, double reserve,
                           double resourceTechnology, double resourceHumanCapital) {
  ExplorationFactors none;
  RecentBases<1> humanCapitalBase;
  return explorationUnitCost(realRent, realWage, reserve, resourceTechnology,
                             resourceHumanCapital, none, humanCapitalBase);
}

// The product is formed left to right, so the factor prices' part kept apart
// is the number the whole expression forms first.
double explorationUnitCost(double realRent, double realWage, double reserve,
                           double resourceTechnology, double resourceHumanCapital,
                           ExplorationFactors& kept, RecentBases<1>& humanCapitalBase) {
  const double factorPrices = kept.factorPrices.get(
      {realRent, realWage}, [&] { return Power(realRent / 0.7, 0.7) * Power(realWage / 0.3, 0.3); });
  const double humanCapitalPower = kept.humanCapitalPower.get(
      {resourceHumanCapital}, [&] { return humanCapitalBase.power(resourceHumanCapital, 0.3); });
  // Cost is inversely proportional to the reserve: half the reserve doubles the price of a unit of
  // effort.
  return factorPrices / (0.25 * reserve * resourceTechnology * humanCapitalPower);
}

double discoveryDepletion(double cumulativeDiscoveries, double initialResourceReserve) {
  // Gives 1 when nothing has been found, about 0.32 when finds reach half the initial reserve and
  // 0.1 when they equal it. The initial reserve must not be zero.
  return Power(0.1, cumulativeDiscoveries / initialResourceReserve);
}

double discoveryDepletion(double cumulativeDiscoveries, double initialResourceReserve,
                          ExplorationFactors& kept) {
  return kept.depletion.get({cumulativeDiscoveries, initialResourceReserve}, [&] {
    return discoveryDepletion(cumulativeDiscoveries, initialResourceReserve);
  });
}

double discoveryFromEffort(double effort, double depletion) {
  // Returns diminish only from effort 1 upwards: effort 32 counts as 8. Both branches give 1 at
  // effort 1, so there is no jump; below it the power would exceed the effort itself.
  if (effort >= 1) {
    return Power(effort, 0.6) * depletion;
  }
  return effort * depletion;
}
