/*
 * Runs a country's yearly exploration: it prices the effort, moves earlier finds along a five-slot
 * pipeline into the reserve, and adds the new find at the far end. The cost and yield formulas are
 * separate functions that work on plain numbers.
 */
#include "markets/resourceDiscovery.h"

#include "model/power.h"

void exploreResources(CountryRecord& country) {
  const double realWage = country.realToNominal * country.wageRate;
  const double realRent = country.realToNominal * country.rentRate;
  // Priced with the reserve before this year's maturing discovery.
  const double unitCost =
      explorationUnitCost(realRent, realWage, country.resourceReserve,
                          country.resourceTechnology, country.resourceHumanCapital);

  // Slot 1 must be added before the shift below overwrites it.
  country.resourceReserve = country.resourceReserve + country.discoveryPipeline[1];
  for (int k = 1; k <= 4; ++k) {
    country.discoveryPipeline[k] = country.discoveryPipeline[k + 1];
  }

  const double effort = country.explorationSpending / unitCost;
  const double depletion =
      discoveryDepletion(country.cumulativeDiscoveries, country.initialResourceReserve);
  // Slot 5 still holds last year's find after the shift, so it is overwritten here. Four later
  // shifts bring the new find to slot 1, and the fifth year adds it to the reserve.
  country.discoveryPipeline[5] = discoveryFromEffort(effort, depletion);
  // A find counts towards depletion from next year on, well before it reaches the reserve.
  country.cumulativeDiscoveries =
      country.cumulativeDiscoveries + country.discoveryPipeline[5];
}

double explorationUnitCost(double realRent, double realWage, double reserve,
                           double resourceTechnology, double resourceHumanCapital) {
  RecentBases<1> none;
  return explorationUnitCost(realRent, realWage, reserve, resourceTechnology,
                             resourceHumanCapital, none);
}

double explorationUnitCost(double realRent, double realWage, double reserve,
                           double resourceTechnology, double resourceHumanCapital,
                           RecentBases<1>& humanCapitalBase) {
  // The reserve is in the divisor: doubling it halves the unit cost, and a zero reserve leaves no
  // finite cost.
  return Power(realRent / 0.7, 0.7) * Power(realWage / 0.3, 0.3) /
         (0.25 * reserve * resourceTechnology * humanCapitalBase.power(resourceHumanCapital, 0.3));
}

double discoveryDepletion(double cumulativeDiscoveries, double initialResourceReserve) {
  return Power(0.1, cumulativeDiscoveries / initialResourceReserve);
}

double discoveryFromEffort(double effort, double depletion) {
  // Both branches give `depletion` at effort 1, so the curve has no jump. An effort of 32 yields 8
  // x depletion.
  if (effort >= 1) {
    return Power(effort, 0.6) * depletion;
  }
  return effort * depletion;
}
