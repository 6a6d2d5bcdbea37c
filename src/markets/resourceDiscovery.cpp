#include "markets/resourceDiscovery.h"

#include "model/power.h"

void exploreResources(CountryRecord& country) {
  const double realWage = country.realToNominal * country.wageRate;
  const double realRent = country.realToNominal * country.rentRate;
  // Priced with the reserve before this year's maturing discovery.
  const double unitCost =
      Power(realRent / 0.7, 0.7) * Power(realWage / 0.3, 0.3) /
      (0.25 * country.resourceReserve * country.resourceTechnology *
       Power(country.resourceHumanCapital, 0.3));

  country.resourceReserve = country.resourceReserve + country.discoveryPipeline[1];
  for (int k = 1; k <= 4; ++k) {
    country.discoveryPipeline[k] = country.discoveryPipeline[k + 1];
  }

  const double effort = country.explorationSpending / unitCost;
  // 1 at the start, 0.1 once the discoveries equal the initial reserve.
  const double depletion =
      Power(0.1, country.cumulativeDiscoveries / country.initialResourceReserve);
  if (effort >= 1) {
    country.discoveryPipeline[5] = Power(effort, 0.6) * depletion;
  } else {
    country.discoveryPipeline[5] = effort * depletion;
  }
  country.cumulativeDiscoveries =
      country.cumulativeDiscoveries + country.discoveryPipeline[5];
}
