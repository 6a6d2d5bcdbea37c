#include "markets/production.h"

#include "model/power.h"

void produceResource(CountryRecord& country) {
  country.resourceOutput =
      Power(country.resourceHumanCapital * country.resourceLabour,
            country.resourceLabourExponent) *
      Power(country.resourceCapital, country.resourceCapitalExponent) *
      Power(country.resourceExperience, country.resourceExperienceExponent) *
      country.resourceProductivity * country.resourceReserve *
      country.resourceTechnology;
}

void produceSector(SectorRecord& sector, double wageRate, double resourcePrice) {
  sector.resourceInput = (sector.labour * wageRate / resourcePrice) *
                         sector.resourceExponent / sector.labourExponent;
  sector.output = sector.technology * sector.productivity *
                  Power(sector.humanCapital * sector.labour,
                        sector.labourExponent) *
                  Power(sector.capital, sector.capitalExponent) *
                  Power(sector.resourceInput, sector.resourceExponent);
}
