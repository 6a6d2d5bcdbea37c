// Profit-maximising output of a sector at given prices, with its capital
// fixed. The world market and the investment planner both use them.
#pragma once

#include "model/countryRecord.h"
#include "model/power.h"
#include "model/recentResults.h"

// The sectors are read from their records: exponents, productivity,
// technology, human capital and capital (and a resource sector's reserve and
// experience); their labour and resource input are what is chosen.

// Output of goods sector `sector` that chooses labour and resource input to
// maximise profit at wage `wage`, resource price `resourcePrice` and its own
// price `price`.
double optimalSectorOutput(const SectorRecord& sector, double wage, double resourcePrice, double price);

// Output of the resource sector of `country` that chooses labour to maximise
// profit at wage `wage` and resource price `price`.
double optimalResourceSupply(const CountryRecord& country, double wage, double price);

// The factors of a goods sector's optimal output that do not depend on the
// resource price, for a search over that price; with e = 1 / (1 - alpha -
// beta), alpha the labour and beta the resource exponent.
struct GoodsOutputFactors {
  double capacity = 0;        // (productivity x technology x h^alpha x K^capitalExponent)^e
  double resourceExponent = 0;      // beta
  double resourcePriceExponent = 0;  // beta x e
  double labour = 0;          // (alpha / wage)^(alpha e)
  double ownPrice = 0;        // price^((alpha + beta) e)
};
// Powers that the goods sectors of one price search share: the logarithm of
// the human capital, which both sectors of a country have, and the power of
// each sector's own price, the same in every country with the same exponents.
struct GoodsFactorPowers {
  RecentBases<1> humanCapital;
  RecentPowers<2> ownPrice;
};
// A country's capital stocks and resource experience raised to their
// exponents, by (stock, exponent): the price adjustment at a year's end
// and the next year's labour market and production raise the same stocks
// to the same exponents. Lives in the run's state, one for each country.
struct FactorPowers {
  RecentPowers<1> serviceCapital, industryCapital, resourceCapital, resourceExperience;
};

// `capitalPower` keeps capital^capitalExponent.
GoodsOutputFactors goodsOutputFactors(const SectorRecord& sector, double wage, double price,
                                      GoodsFactorPowers& kept, RecentPowers<1>& capitalPower);
// The powers of a trial price that the countries of one price search share
// when their exponents are the same.
using PriceSearchPowers = RecentPowers<4>;
// optimalSectorOutput at `resourcePrice`, bit for bit, with the power of the
// price taken from, and kept in, `kept`.
double optimalSectorOutputAt(const GoodsOutputFactors& factors, double resourcePrice,
                             PriceSearchPowers& kept);

// The same for a resource sector, whose output depends on its price only
// through one factor.
struct ResourceSupplyFactors {
  double fixed = 0;          // every factor but the price's
  double priceExponent = 0;  // alpha / (1 - alpha)
};
ResourceSupplyFactors resourceSupplyFactors(const CountryRecord& country, double wage, FactorPowers& kept);
// optimalResourceSupply at `price`, bit for bit.
double optimalResourceSupplyAt(const ResourceSupplyFactors& factors, double price,
                               PriceSearchPowers& kept);

// The factors of a resource sector's optimal output that do not depend on
// its reserve, for a search over the reserve; f = 1 / (1 - alpha).
struct ReserveSupplyFactors {
  double labour = 0;      // (humanCapital x alpha / wage)^(alpha f)
  double scale = 0;       // productivity x technology
  double capital = 0;     // capital^capitalExponent
  double experience = 0;  // experience^experienceExponent
  double f = 0;
  double price = 0;
  double priceExponent = 0;   // alpha f
  RecentPowers<1> pricePower{};  // price^(alpha f), taken with the first output
};
// The powers of the capital and the experience are taken from, and kept
// in, `kept`; the sector's experience is `experience` and its reserve the
// search's. Inline: where `kept` is fresh, as in the planner, the kept
// powers fold away.
inline ReserveSupplyFactors reserveSupplyFactors(const CountryRecord& country, double experience,
                                                 double wage, double price, FactorPowers& kept) {
  const double humanCapital = country.resourceHumanCapital, productivity = country.resourceProductivity;
  const double technology = country.resourceTechnology, capital = country.resourceCapital;
  const double capitalExponent = country.resourceCapitalExponent;
  const double experienceExponent = country.resourceExperienceExponent;
  const double alpha = country.resourceLabourExponent;
  const double f = 1 / (1 - alpha);
  return {.labour = Power(humanCapital * alpha / wage, alpha * f),
          .scale = productivity * technology,
          .capital = keptPower(kept.resourceCapital, capital, capitalExponent),
          .experience = keptPower(kept.resourceExperience, experience, experienceExponent),
          .f = f,
          .price = price,
          .priceExponent = alpha * f};
}

// optimalResourceSupply at `reserve`, bit for bit.
double optimalResourceSupplyAtReserve(ReserveSupplyFactors& factors, double reserve);
