#include "markets/labourMarket.h"

#include "model/power.h"
#include "model/year.h"

namespace {

// Workers a goods sector hires at wage `wage` when labour and the resource
// input are both paid their marginal revenue products with capital fixed.
// Kept as this product of five powers (not the shorter closed form) so that
// the results agree to the last bit.
double goodsLabourDemand(const SectorRecord& sector, double wage, double price,
                         double resourcePrice) {
  const double alpha = sector.labourExponent;
  const double beta = sector.resourceExponent;
  const double e = 1 / (alpha + beta - 1);
  return Power(1 / wage, (beta - 1) * e) * Power(alpha, (beta - 1) * e) *
         Power(1 / beta, beta * e) * Power(resourcePrice, beta * e) *
         Power(1 / (Power(sector.humanCapital, alpha) *
                    Power(sector.capital, sector.capitalExponent) *
                    sector.productivity * price * sector.technology),
               e);
}

// Workers the resource sector hires at wage `wage`.
double resourceLabourDemand(const CountryRecord& country, double wage,
                            double resourcePrice) {
  const double alpha = country.resourceLabourExponent;
  return Power(resourcePrice * country.resourceProductivity *
                   country.resourceReserve * country.resourceTechnology *
                   alpha *
                   Power(country.resourceExperience,
                         country.resourceExperienceExponent) *
                   Power(country.resourceCapital,
                         country.resourceCapitalExponent) *
                   Power(country.resourceHumanCapital, alpha) / wage,
               1 / (1 - alpha));
}

}  // namespace

void clearLabourMarket(CountryRecord& country, double resourcePrice,
                       double industryPrice, double servicePrice,
                       double& expectedWage) {
  double wage = country.wageRate;
  const double labourForce = country.labourForce;

  double industryDemand = 0;
  double serviceDemand = 0;
  double resourceDemand = 0;
  // Every demand falls as the wage rises, so the search ends; it stops at
  // the first wage at which demand is no longer above the labour force.
  for (;;) {
    industryDemand =
        goodsLabourDemand(country.industry, wage, industryPrice, resourcePrice);
    serviceDemand =
        goodsLabourDemand(country.service, wage, servicePrice, resourcePrice);
    resourceDemand = resourceLabourDemand(country, wage, resourcePrice);
    if (industryDemand + serviceDemand + resourceDemand > labourForce) {
      wage = wage * 1.05;
    } else {
      break;
    }
  }

  country.resourceLabour = resourceDemand;
  country.industry.labour = industryDemand;
  country.service.labour = serviceDemand;
  country.wageRate = wage;

  country.unemploymentRate =
      1 - (country.industry.labour + country.service.labour +
           country.resourceLabour) /
              labourForce;

  if (year <= 3) {
    country.averageUnemployment =
        ((year - 1) * country.averageUnemployment + country.unemploymentRate) /
        year;
  } else {
    country.averageUnemployment =
        (3 * country.averageUnemployment + country.unemploymentRate) / 4;
  }

  const double wagePerSkill = (1 - country.averageUnemployment) * wage /
                              country.service.humanCapital;
  if (year <= 5) {
    expectedWage = ((year - 1) * expectedWage + wagePerSkill) / year;
  } else {
    expectedWage = (5 * expectedWage + wagePerSkill) / 6;
  }
}

void lowerWageOffer(double averageUnemployment, double& wageRate,
                    double& previousWage) {
  previousWage = wageRate;
  wageRate = 0.9 * wageRate;
  if (averageUnemployment > 0.3 && averageUnemployment < 0.6) {
    wageRate = 0.5 * wageRate;
  }
  if (averageUnemployment > 0.6) {
    wageRate = 0.3 * wageRate;
  }
}
