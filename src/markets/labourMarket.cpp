#include "markets/labourMarket.h"

#include "model/power.h"
#include "model/recentResults.h"

namespace {

// Labour demand of a goods sector is the product of five powers, of which
// only the first depends on the wage; the other four are found once per
// search. Kept as this product (not the shorter closed form) so that the
// results agree to the last bit.
struct GoodsLabourFactors {
  double wageExponent = 0;  // (beta - 1) / (alpha + beta - 1)
  double alphaTerm = 0, betaTerm = 0, resourcePriceTerm = 0, capacityTerm = 0;
};

// `bases` keeps the logarithms of the resource price and of the human
// capital, which the two goods sectors and the resource sector share.
GoodsLabourFactors goodsLabourFactors(const SectorRecord& sector, double price,
                                      double resourcePrice, RecentBases<2>& bases,
                                      RecentPowers<1>& capitalPower) {
  const double alpha = sector.labourExponent;
  const double beta = sector.resourceExponent;
  const double e = 1 / (alpha + beta - 1);
  return {.wageExponent = (beta - 1) * e,
          .alphaTerm = Power(alpha, (beta - 1) * e),
          .betaTerm = Power(1 / beta, beta * e),
          .resourcePriceTerm = bases.power(resourcePrice, beta * e),
          .capacityTerm = Power(1 / (bases.power(sector.humanCapital, alpha) *
                                     keptPower(capitalPower, sector.capital,
                                               sector.capitalExponent) *
                                     sector.productivity * price * sector.technology),
                                e)};
}

// Workers a goods sector hires at wage `wage` when labour and the resource
// input are both paid their marginal revenue products with capital fixed;
// `inverseWage` is 1 / wage, whose logarithm both goods sectors use.
double goodsLabourDemand(const GoodsLabourFactors& f, PowerBase& inverseWage) {
  return inverseWage.raisedTo(f.wageExponent) * f.alphaTerm * f.betaTerm *
         f.resourcePriceTerm * f.capacityTerm;
}

// The resource sector's labour demand is a power of (its revenue per unit
// of labour at wage 1) / wage; the first part does not depend on the wage.
struct ResourceLabourFactors {
  double revenueTerm = 0;
  double exponent = 0;  // 1 / (1 - alpha)
};

ResourceLabourFactors resourceLabourFactors(const CountryRecord& country,
                                            double resourcePrice, RecentBases<2>& bases,
                                            FactorPowers& kept) {
  const double alpha = country.resourceLabourExponent;
  return {.revenueTerm = resourcePrice * country.resourceProductivity *
                         country.resourceReserve * country.resourceTechnology * alpha *
                         keptPower(kept.resourceExperience, country.resourceExperience,
                                   country.resourceExperienceExponent) *
                         keptPower(kept.resourceCapital, country.resourceCapital,
                                   country.resourceCapitalExponent) *
                         bases.power(country.resourceHumanCapital, alpha),
          .exponent = 1 / (1 - alpha)};
}

// Workers the resource sector hires at wage `wage`.
double resourceLabourDemand(const ResourceLabourFactors& f, double wage) {
  return Power(f.revenueTerm / wage, f.exponent);
}

}  // namespace

void clearLabourMarket(int year, CountryRecord& country, const WorldPrices& prices,
                       double& expectedWage, FactorPowers& factorPowers) {
  const double servicePrice = prices.servicePrice, industryPrice = prices.industryPrice,
               resourcePrice = prices.resourcePrice;
  double wage = country.wageRate;
  const double labourForce = country.labourForce;

  double industryDemand = 0;
  double serviceDemand = 0;
  double resourceDemand = 0;
  RecentBases<2> bases;
  const GoodsLabourFactors industry =
      goodsLabourFactors(country.industry, industryPrice, resourcePrice, bases,
                         factorPowers.industryCapital);
  const GoodsLabourFactors service =
      goodsLabourFactors(country.service, servicePrice, resourcePrice, bases,
                         factorPowers.serviceCapital);
  const ResourceLabourFactors resource =
      resourceLabourFactors(country, resourcePrice, bases, factorPowers);
  // Every demand falls as the wage rises, so the search ends; it stops at
  // the first wage at which demand is no longer above the labour force.
  for (;;) {
    PowerBase inverseWage(1 / wage);
    industryDemand = goodsLabourDemand(industry, inverseWage);
    serviceDemand = goodsLabourDemand(service, inverseWage);
    resourceDemand = resourceLabourDemand(resource, wage);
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
