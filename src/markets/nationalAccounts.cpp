/*
 * Measures a country's GDP in current and base prices, then ages its capital and adds the year's
 * investment. computeNationalAccounts sets the ratio of real to nominal GDP, which
 * accumulateCapital uses to express factor prices in real terms, so the accounts must come first.
 * The rent rate runs in a loop: it enters the cost of new capital and is then renewed from the
 * enlarged stocks, to be used by later calls.
 */
#include "markets/nationalAccounts.h"

#include "markets/capitalCost.h"
#include "model/power.h"

void computeNationalAccounts(int year, CountryRecord& country, const WorldPrices& prices,
                             const WorldPrices& basePrices) {
  const double servicePrice = prices.servicePrice, industryPrice = prices.industryPrice,
               resourcePrice = prices.resourcePrice;
  const double baseServicePrice = basePrices.servicePrice, baseIndustryPrice = basePrices.industryPrice,
               baseResourcePrice = basePrices.resourcePrice;
  SectorRecord& service = country.service;
  SectorRecord& industry = country.industry;
  // Year 1 derives the rent rate as capital income over total capital; afterwards the rate left by
  // accumulateCapital stands.
  if (year == 1) {
    country.rentRate =
        (servicePrice * service.capitalExponent * service.output +
         industryPrice * industry.capitalExponent * industry.output +
         resourcePrice * country.resourceCapitalExponent *
             country.resourceOutput) /
        country.totalCapital;
  }

  // Net export of the resource good; negative for a net importer.
  const double net =
      country.resourceOutput - (service.resourceInput + industry.resourceInput);
  country.nominalGdp = service.output * servicePrice +
                       industry.output * industryPrice + net * resourcePrice;

  if (net > 0) {
    country.realGdp = service.output * baseServicePrice +
                      industry.output * baseIndustryPrice +
                      net * baseResourcePrice;
  } else {
    const double resourceUse = service.resourceInput + industry.resourceInput;
    // Without resource output or use the real GDP of last year stands.
    if (resourceUse > 0) {
      // The import bill is split between the sectors by their resource use, and each sector's
      // remainder is deflated by its own price. Take outputs 100 and 50, prices 2 and 4, base
      // prices 1 and 2, a net of -10 at price 3 and inputs of 4 and 6: services give (200 - 12) /
      // 2 = 94, industry (200 - 18) / 2 = 91, so real GDP is 185.
      country.realGdp =
          (service.output * servicePrice +
           net * resourcePrice * service.resourceInput / resourceUse) *
              baseServicePrice / servicePrice +
          (industry.output * industryPrice +
           net * resourcePrice * industry.resourceInput / resourceUse) *
              baseIndustryPrice / industryPrice;
    }
  }

  // With zero or negative nominal GDP the ratio would be undefined or negative, so the previous
  // one is kept.
  if (country.nominalGdp > 0) {
    country.realToNominal = country.realGdp / country.nominalGdp;
  }
}

// Leaves totalCapital as it was until accumulateCapital sums the sectors again. Foreign shares
// need no change, as domestic and foreign capital shrink alike.
void depreciateCapital(CountryRecord& country, double depreciationRate) {
  country.industry.capital = country.industry.capital * (1 - depreciationRate);
  country.service.capital = country.service.capital * (1 - depreciationRate);
  country.resourceCapital = country.resourceCapital * (1 - depreciationRate);

  // A slow running mean: experience of 16 and output of 8 give 15.
  country.resourceExperience =
      (7 * country.resourceExperience + country.resourceOutput) / 8;
  // Experience is a factor of the resource sector's labour demand, raised to an exponent. The
  // floor keeps it from fading towards zero while the sector produces nothing.
  if (country.resourceExperience < 1) {
    country.resourceExperience = 1;
  }
}

void accumulateCapital(CountryRecord& country, const WorldPrices& prices) {
  const double servicePrice = prices.servicePrice, industryPrice = prices.industryPrice,
               resourcePrice = prices.resourcePrice;
  SectorRecord& service = country.service;
  SectorRecord& industry = country.industry;

  // The three prices are scaled by the same ratio, which scales the unit cost by that ratio too.
  // The rent used is the old one, as rentRate is renewed only at the end.
  const double realWage = country.realToNominal * country.wageRate;
  const double realRent = country.realToNominal * country.rentRate;
  const double realResourcePrice = country.realToNominal * resourcePrice;
  // New capital is made from labour, capital and the resource good with
  // cost shares 0.5, 0.2 and 0.3.
  country.capitalCost = capitalCreationCost(realWage, realRent, realResourcePrice,
                                            industry.technology, service.humanCapital);

  // Foreign-owned capital before this year's domestic investment.
  const double serviceForeign = service.foreignShare * service.capital;
  const double industryForeign = industry.foreignShare * industry.capital;
  const double resourceForeign =
      country.resourceForeignShare * country.resourceCapital;

  // Investment amounts become units of capital on division by the unit cost, so the cost must
  // already be set.
  industry.capital += country.industryInvestment / country.capitalCost;
  service.capital += country.serviceInvestment / country.capitalCost;
  country.resourceCapital += country.resourceInvestment / country.capitalCost;
  country.totalCapital =
      industry.capital + service.capital + country.resourceCapital;

  // Domestic investment dilutes the foreign share while the foreign amount stays the same: 20
  // units in 100 become 20 / 125 = 0.16 after 25 are added.
  service.foreignShare = serviceForeign / service.capital;
  industry.foreignShare = industryForeign / industry.capital;
  country.resourceForeignShare = resourceForeign / country.resourceCapital;

  // Marginal capital income per unit of each new stock.
  const double serviceRent = servicePrice * service.capitalExponent *
                             service.output / service.capital;
  const double industryRent = industryPrice * industry.capitalExponent *
                              industry.output / industry.capital;
  const double resourceRent = resourcePrice * country.resourceCapitalExponent *
                              country.resourceOutput / country.resourceCapital;
  // Weighting by the stocks cancels the divisions above, so this is total capital income over
  // total capital, as in year 1, but with this year's investment already in the total. More
  // investment at the same output thus lowers the rate.
  country.rentRate = (service.capital * serviceRent +
                      industry.capital * industryRent +
                      country.resourceCapital * resourceRent) /
                     country.totalCapital;
}
