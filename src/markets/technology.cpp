/*
 * Raises technology levels from a country's own research and from foreign investment.
 * advanceTechnology turns smoothed research spending into a gain that waits in a pipeline kept in
 * the country record between calls, so a year's research changes no level until ten calls later.
 * catchUpTechnology changes a single level at once, without the pipeline.
 */
#include "markets/technology.h"

#include "model/power.h"

void advanceTechnology(int year, CountryRecord& country, double diffusionCoefficient) {
  auto& technologyPipeline = country.technologyPipeline;
  double& serviceTechnology = country.service.technology;
  double& industryTechnology = country.industry.technology;
  double& resourceTechnology = country.resourceTechnology;
  double& smoothedResearch = country.smoothedResearch;
  const double researchSpending = country.researchSpending;
  const double humanCapital = country.service.humanCapital;
  // The level before this year's gain.
  const double averageTechnology =
      (serviceTechnology + industryTechnology + resourceTechnology) / 3;
  // The spending when positive, 0 otherwise.
  const double research = Power(researchSpending, 1);

  if (smoothedResearch < 1) {
    smoothedResearch = 1;
  }
  // The newest year weighs 1/year, so year 1 drops the starting value entirely and `year` must not
  // be 0; from year 5 the weight stays 1/5.
  if (year < 5) {
    smoothedResearch = ((year - 1) * smoothedResearch + research) / year;
  } else {
    smoothedResearch = (4 * smoothedResearch + research) / 5;
  }
  if (smoothedResearch < 1) {
    smoothedResearch = 1;
  }

  double gain = 0;
  if (smoothedResearch > 1) {
    gain = naturalLog(smoothedResearch) * diffusionCoefficient /
           Power(averageTechnology, 0.5) * Power(humanCapital, 0.5);
  }

  // Slot 1 has to be applied before the shift below overwrites it.
  serviceTechnology += technologyPipeline[1];
  industryTechnology += technologyPipeline[1];
  resourceTechnology += technologyPipeline[1];
  for (int k = 1; k <= 9; ++k) {
    technologyPipeline[k] = technologyPipeline[k + 1];
  }
  technologyPipeline[10] = gain;
}

void catchUpTechnology(double& technology, double relativeSkill,
                       double inflowShare, double sourceTechnology) {
  if (relativeSkill > 1) {
    relativeSkill = 1;
  }
  // With technology 1, source 4, skill 1 and inflow share 0.5 the result is 0.5 x 1 + 0.5 x (1 +
  // 1) = 1.5.
  if (sourceTechnology - technology > 0) {
    technology = (1 - inflowShare) * technology +
                 inflowShare * (technology + relativeSkill *
                                                 (sourceTechnology - technology) /
                                                 3);
  }
}
