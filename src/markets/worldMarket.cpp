/*
 * Sums the world market and moves its prices, in two steps joined by WorldBalances.
 * aggregateWorldMarket totals what the countries supply and demand; adjustWorldPrices then reads
 * the goods totals and changes the prices in place. The goods prices move first, because the
 * search for the resource price values the sectors' output at the new ones. That search does not
 * use the summed resource balances but works from factors computed once per country.
 */
#include "markets/worldMarket.h"

#include <array>

#include "markets/optimalSupply.h"

double goodsDemand(double realGdp, double population, double nominalGdp,
                   double c1, double s1, double c2, double s2, double price) {
  // Equal coefficients make the ratio 1 whatever the income: nominal GDP 100 at price 2 then gives
  // 100 / ((1 + 1) x 2) = 25 units. `population` must not be 0.
  const double incomePerHead = realGdp / population;
  return nominalGdp /
         (((incomePerHead * s1 + c1) / (incomePerHead * s2 + c2) + 1) * price);
}

void aggregateWorldMarket(WorldBalances& balances, const WorldPrices& prices,
                          const Countries& countries) {
  double& resourceSupply = balances.resourceSupply;
  double& resourceDemand = balances.resourceDemand;
  double& serviceSupply = balances.serviceSupply;
  double& serviceDemand = balances.serviceDemand;
  double& industrySupply = balances.industrySupply;
  double& industryDemand = balances.industryDemand;
  const double servicePrice = prices.servicePrice, industryPrice = prices.industryPrice;
  serviceDemand = 0;
  industryDemand = 0;
  resourceSupply = 0;
  resourceDemand = 0;
  serviceSupply = 0;
  industrySupply = 0;
  for (int c = 1; c <= countryCount; ++c) {
    const CountryRecord& country = countries[c];
    serviceDemand += goodsDemand(country.realGdp, country.population,
                                 country.nominalGdp, 5, 0.5, 5, 0.5,
                                 servicePrice);
    industryDemand += goodsDemand(country.realGdp, country.population,
                                  country.nominalGdp, 5, 0.5, 5, 0.5,
                                  industryPrice);
    resourceSupply += country.resourceOutput;
    // Taken from the inputs recorded in the sectors, not from a demand curve at the current
    // resource price.
    resourceDemand +=
        country.service.resourceInput + country.industry.resourceInput;
    serviceSupply += country.service.output;
    industrySupply += country.industry.output;
  }
}

namespace {

// The factors of one country's resource supply and demand that stay fixed
// while the resource price is searched.
struct ResourceMarketFactors {
  ResourceSupplyFactors supply;
  GoodsOutputFactors industry, service;
};

ResourceMarketFactors resourceMarketFactors(const CountryRecord& country, double wage,
                                            double servicePrice, double industryPrice,
                                            GoodsFactorPowers& goodsPowers, FactorPowers& kept) {
  ResourceMarketFactors factors;
  factors.supply = resourceSupplyFactors(country, wage, kept);
  const auto goods = [wage, &goodsPowers](const SectorRecord& sector, double price,
                                          RecentPowers<1>& capitalPower) {
    return goodsOutputFactors(sector, wage, price, goodsPowers, capitalPower);
  };
  factors.industry = goods(country.industry, industryPrice, kept.industryCapital);
  factors.service = goods(country.service, servicePrice, kept.serviceCapital);
  return factors;
}

// Value of the resource good a goods sector would buy at trial price
// `resourcePrice`, producing at its profit-maximising output.
double resourceInputValue(const SectorRecord& sector, const GoodsOutputFactors& factors,
                          double resourcePrice, double price, PriceSearchPowers& kept) {
  // With a constant output elasticity, a sector at its profit maximum spends the share
  // `resourceExponent` of its revenue on the input, so the result is money, not units.
  return price * sector.resourceExponent * optimalSectorOutputAt(factors, resourcePrice, kept);
}

}  // namespace

void adjustWorldPrices(int year, const Countries& countries, const WorldBalances& balances,
                       WorldPrices& prices, MarketsMemory& memory) {
  const double serviceSupply = balances.serviceSupply, serviceDemand = balances.serviceDemand;
  const double industrySupply = balances.industrySupply,
               industryDemand = balances.industryDemand;
  double& servicePrice = prices.servicePrice;
  double& industryPrice = prices.industryPrice;
  double& resourcePrice = prices.resourcePrice;
  const double divisor = 4;
  // Demand 120 against supply 100 moves a price of 10 to 10 + 0.2 x 10 / 4 = 10.5; with no demand
  // at all the price loses a quarter. A supply of 0 has no ratio, hence the separate branch.
  if (serviceSupply != 0) {
    servicePrice =
        servicePrice + (serviceDemand / serviceSupply - 1) * servicePrice / divisor;
  } else {
    servicePrice = 10 * servicePrice;
  }
  if (industrySupply != 0) {
    industryPrice = industryPrice +
                    (industryDemand / industrySupply - 1) * industryPrice / divisor;
  } else {
    industryPrice = 10 * industryPrice;
  }

  // Each country's supply and demand at next year's wage; `previousWage`
  // still holds last year's.
  std::array<ResourceMarketFactors, countryCount + 1> factors;
  GoodsFactorPowers goodsPowers;
  for (int c = 1; c <= countryCount; ++c) {
    const CountryRecord& country = countries[c];
    double wage = country.wageRate;
    if (year >= 9) {
      // Repeats the latest growth rate: 10 last year and 11 now give 12.1. Before year 9 the
      // current wage is used unchanged.
      wage = ((country.wageRate - country.previousWage) / country.previousWage + 1) *
             country.wageRate;
    }
    factors[c] = resourceMarketFactors(country, wage, servicePrice, industryPrice, goodsPowers,
                                       memory.factorPowers[c]);
  }

  double trialPrice = resourcePrice;
  // All six passes run, with no test for convergence. Averaging trial and answer damps the swings:
  // a trial price of 2 answered by 4 is followed by a trial of 3.
  for (int pass = 1; pass <= 6; ++pass) {
    double supply = 0;
    double demandValue = 0;
    // Countries with the same exponents share the powers of the trial price.
    PriceSearchPowers supplyPowers, demandPowers;
    for (int c = 1; c <= countryCount; ++c) {
      const CountryRecord& country = countries[c];
      supply += optimalResourceSupplyAt(factors[c].supply, trialPrice, supplyPowers);
      demandValue += resourceInputValue(country.industry, factors[c].industry, trialPrice,
                                        industryPrice, demandPowers) +
                     resourceInputValue(country.service, factors[c].service, trialPrice,
                                        servicePrice, demandPowers);
    }
    if (supply > 0) {
      // Demand is a value and supply a quantity, so the quotient is the price at which that value
      // buys exactly the supply.
      resourcePrice = demandValue / supply;
    } else {
      // Grows from the previous pass's answer, not from the trial price, so passes without supply
      // compound: 1.5 times, then 2.25 times the starting price.
      resourcePrice = 1.5 * resourcePrice;
    }
    // The average after the last pass is not used.
    trialPrice = (trialPrice + resourcePrice) / 2;
  }
}
