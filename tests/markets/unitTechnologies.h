// A country whose production functions make hand-checked results easy:
// both goods sectors with alpha 0.5, beta 0.25, gamma 0.25 and every other
// factor 1; the resource sector with alpha 0.5, gamma 0.3, delta 0.2 and
// every other factor 1.
#pragma once

#include "model/countryRecord.h"

inline void setUnitTechnologies(CountryRecord& country) {
  for (SectorRecord* sector : {&country.service, &country.industry}) {
    sector->labourExponent = 0.5;
    sector->resourceExponent = 0.25;
    sector->capitalExponent = 0.25;
    sector->productivity = 1;
    sector->technology = 1;
    sector->humanCapital = 1;
    sector->capital = 1;
  }
  country.resourceLabourExponent = 0.5;
  country.resourceCapitalExponent = 0.3;
  country.resourceExperienceExponent = 0.2;
  country.resourceProductivity = 1;
  country.resourceReserve = 1;
  country.resourceTechnology = 1;
  country.resourceHumanCapital = 1;
  country.resourceCapital = 1;
  country.resourceExperience = 1;
}
