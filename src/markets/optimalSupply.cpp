/*
 * Evaluates the closed-form profit-maximising output of goods and resource sectors, split into
 * factors that stay fixed during a search and one power that follows the trial price or reserve. A
 * search builds the factors once and then evaluates them repeatedly. The one-shot functions take
 * the same path with fresh memories, which keeps their results identical to those of a search.
 */
#include "markets/optimalSupply.h"

#include "model/power.h"

// The products are formed left to right, so a factor computed ahead is the
// same number that the whole expression would have used.

GoodsOutputFactors goodsOutputFactors(const SectorRecord& sector, double wage, double price,
                                      GoodsFactorPowers& kept, RecentPowers<1>& capitalPower) {
  const double productivity = sector.productivity, technology = sector.technology;
  const double humanCapital = sector.humanCapital, capital = sector.capital;
  const double capitalExponent = sector.capitalExponent;
  const double alpha = sector.labourExponent;
  const double beta = sector.resourceExponent;
  // Needs alpha + beta below 1, or the optimum does not exist. With alpha 0.5 and beta 0.3, e is
  // 5, so output moves with the own price to the power 4.
  const double e = 1 / (1 - alpha - beta);
  return {.capacity = Power(productivity * technology *
                                kept.humanCapital.power(humanCapital, alpha) *
                                keptPower(capitalPower, capital, capitalExponent),
                            e),
          .resourceExponent = beta,
          .resourcePriceExponent = beta * e,
          .labour = Power(alpha / wage, alpha * e),
          .ownPrice = keptPower(kept.ownPrice, price, (alpha + beta) * e)};
}

double optimalSectorOutputAt(const GoodsOutputFactors& factors, double resourcePrice,
                             PriceSearchPowers& kept) {
  // Labour and own price stay separate factors because merging them beforehand would change the
  // order of multiplication and so possibly the last bits.
  return factors.capacity *
         keptPower(kept, factors.resourceExponent / resourcePrice,
                   factors.resourcePriceExponent) *
         factors.labour * factors.ownPrice;
}

double optimalSectorOutput(const SectorRecord& sector, double wage, double resourcePrice, double price) {
  GoodsFactorPowers none;
  RecentPowers<1> capitalPower;
  PriceSearchPowers pricePowers;
  return optimalSectorOutputAt(goodsOutputFactors(sector, wage, price, none, capitalPower), resourcePrice,
                               pricePowers);
}

// Every factor but the price's, at `reserve`.
double supplyBeforePrice(const ReserveSupplyFactors& factors, double reserve) {
  // The reserve sits inside the power f: with alpha 0.5, f is 2 and a doubled reserve gives four
  // times the output.
  return factors.labour *
         Power(factors.scale * reserve * factors.capital * factors.experience, factors.f);
}

// Takes the factors by non-const reference because the price power is stored in them; the price is
// fixed during a reserve search, so later calls can reuse it.
double optimalResourceSupplyAtReserve(ReserveSupplyFactors& factors, double reserve) {
  const double fixed = supplyBeforePrice(factors, reserve);
  return fixed * keptPower(factors.pricePower, factors.price, factors.priceExponent);
}

ResourceSupplyFactors resourceSupplyFactors(const CountryRecord& country, double wage, FactorPowers& kept) {
  // The price of 0 is only stored, never used: neither the fixed part nor the exponent depends on
  // it, and the caller supplies the trial price later.
  const ReserveSupplyFactors factors = reserveSupplyFactors(country, country.resourceExperience, wage, 0, kept);
  return {.fixed = supplyBeforePrice(factors, country.resourceReserve), .priceExponent = factors.priceExponent};
}

double optimalResourceSupplyAt(const ResourceSupplyFactors& factors, double price,
                               PriceSearchPowers& kept) {
  return factors.fixed * keptPower(kept, price, factors.priceExponent);
}

double optimalResourceSupply(const CountryRecord& country, double wage, double price) {
  FactorPowers none;
  ReserveSupplyFactors factors = reserveSupplyFactors(country, country.resourceExperience, wage, price, none);
  return optimalResourceSupplyAtReserve(factors, country.resourceReserve);
}
