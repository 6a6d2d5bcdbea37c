/*
 * Turns hired labour into output with one Cobb-Douglas form for the resource sector and another
 * for the two goods sectors. Labour and the wage must already be settled, and each capital power
 * goes through the memory belonging to its own sector.
 */
#include "markets/production.h"

#include "model/power.h"

void produceResource(CountryRecord& country, FactorPowers& kept) {
  country.resourceOutput =
      Power(country.resourceHumanCapital * country.resourceLabour,
            country.resourceLabourExponent) *
      keptPower(kept.resourceCapital, country.resourceCapital, country.resourceCapitalExponent) *
      keptPower(kept.resourceExperience, country.resourceExperience,
                country.resourceExperienceExponent) *
      country.resourceProductivity * country.resourceReserve *
      country.resourceTechnology;
}

namespace {

void produceSector(SectorRecord& sector, double wageRate, double resourcePrice,
                   RecentPowers<1>& capitalPower) {
  // Must precede the output, which reads it. Labour 10, wage 2, price 4 and exponents 0.3
  // (resource) and 0.6 (labour) give 2.5 units, costing 10 against a wage bill of 20.
  sector.resourceInput = (sector.labour * wageRate / resourcePrice) *
                         sector.resourceExponent / sector.labourExponent;
  sector.output = sector.technology * sector.productivity *
                  Power(sector.humanCapital * sector.labour,
                        sector.labourExponent) *
                  keptPower(capitalPower, sector.capital, sector.capitalExponent) *
                  Power(sector.resourceInput, sector.resourceExponent);
}

}  // namespace

void produceGoods(CountryRecord& country, double resourcePrice, FactorPowers& kept) {
  produceSector(country.service, country.wageRate, resourcePrice, kept.serviceCapital);
  produceSector(country.industry, country.wageRate, resourcePrice, kept.industryCapital);
}
