/*
 * Computes the output a goods or resource sector chooses when it maximises profit at given prices
 * with its capital fixed. Each formula is split in two: one step gathers the factors that stay
 * fixed during a search, the other multiplies in the power of the variable being searched, which
 * is the resource price or the reserve. The one-call versions run the same two steps with empty
 * stores for the kept powers, so a search and a single call agree to the last bit. That agreement
 * rests on the order of the multiplications.
 */
#include "markets/optimalSupply.h"

#include "model/power.h"

// The products are formed left to right, so a factor computed ahead is the
// same number that the whole expression would have used.

GoodsOutputFactors goodsOutputFactors(double labourExponent, double resourceExponent,
                                      double productivity, double technology,
                                      double humanCapital, double capital,
                                      double capitalExponent, double wage, double price,
                                      GoodsFactorPowers& kept, RecentPowers<1>& capitalPower) {
  const double alpha = labourExponent;
  const double beta = resourceExponent;
  // The exponents of labour and resource input must sum to less than 1, otherwise this divides by
  // zero or turns negative. With 0.5 and 0.25, e is 4, so capacity grows with the fourth power of
  // productivity.
  const double e = 1 / (1 - alpha - beta);
  // The human capital and own-price powers go through `kept`, which both goods sectors can share,
  // while the capital power has a store of its own because each sector has its own stock.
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
  // Floating-point products depend on their order, so regrouping these four factors could change
  // the last bits. The resource price is a divisor inside the power, so output falls as it rises.
  return factors.capacity *
         keptPower(kept, factors.resourceExponent / resourcePrice,
                   factors.resourcePriceExponent) *
         factors.labour * factors.ownPrice;
}

double optimalSectorOutput(double labourExponent, double resourceExponent,
                           double productivity, double technology,
                           double humanCapital, double capital,
                           double capitalExponent, double wage,
                           double resourcePrice, double price) {
  // Fresh stores hold nothing from earlier calls and vanish on return, so this form suits a single
  // evaluation and a search should keep its own.
  GoodsFactorPowers none;
  RecentPowers<1> capitalPower;
  PriceSearchPowers pricePowers;
  return optimalSectorOutputAt(
      goodsOutputFactors(labourExponent, resourceExponent, productivity, technology,
                         humanCapital, capital, capitalExponent, wage, price, none,
                         capitalPower),
      resourcePrice, pricePowers);
}

ReserveSupplyFactors reserveSupplyFactors(double humanCapital, double labourExponent,
                                          double wage, double productivity,
                                          double technology, double capital,
                                          double capitalExponent, double experienceExponent,
                                          double experience, double price, FactorPowers& kept) {
  const double alpha = labourExponent;
  const double f = 1 / (1 - alpha);
  // The price is stored but not yet raised to its exponent. With a labour exponent of 0.5, f is 2
  // and the price exponent 1, so supply is proportional to the price and to the square of the
  // reserve.
  return {.labour = Power(humanCapital * alpha / wage, alpha * f),
          .scale = productivity * technology,
          .capital = keptPower(kept.resourceCapital, capital, capitalExponent),
          .experience = keptPower(kept.resourceExperience, experience, experienceExponent),
          .f = f,
          .price = price,
          .priceExponent = alpha * f};
}

// Every factor but the price's, at `reserve`.
double supplyBeforePrice(const ReserveSupplyFactors& factors, double reserve) {
  // `scale` already holds productivity x technology, so the reserve comes third in the product, as
  // it would in the whole expression.
  return factors.labour *
         Power(factors.scale * reserve * factors.capital * factors.experience, factors.f);
}

// `factors` is not const because the price power is kept inside it. Later trials of the reserve
// with the same factors can then reuse that power.
double optimalResourceSupplyAtReserve(ReserveSupplyFactors& factors, double reserve) {
  const double fixed = supplyBeforePrice(factors, reserve);
  return fixed * keptPower(factors.pricePower, factors.price, factors.priceExponent);
}

ResourceSupplyFactors resourceSupplyFactors(double humanCapital, double labourExponent,
                                            double wage, double productivity,
                                            double technology, double capital,
                                            double capitalExponent, double reserve,
                                            double experienceExponent, double experience,
                                            FactorPowers& kept) {
  // The price passed here is a placeholder 0. Only the part before the price and the price
  // exponent are read from the result, so it never reaches a power.
  const ReserveSupplyFactors factors =
      reserveSupplyFactors(humanCapital, labourExponent, wage, productivity, technology,
                           capital, capitalExponent, experienceExponent, experience, 0, kept);
  return {.fixed = supplyBeforePrice(factors, reserve), .priceExponent = factors.priceExponent};
}

double optimalResourceSupplyAt(const ResourceSupplyFactors& factors, double price,
                               PriceSearchPowers& kept) {
  return factors.fixed * keptPower(kept, price, factors.priceExponent);
}

double optimalResourceSupply(double humanCapital, double labourExponent,
                             double wage, double productivity,
                             double technology, double capital,
                             double capitalExponent, double reserve,
                             double experienceExponent, double experience,
                             double price) {
  FactorPowers none;
  ReserveSupplyFactors factors =
      reserveSupplyFactors(humanCapital, labourExponent, wage, productivity, technology,
                           capital, capitalExponent, experienceExponent, experience, price, none);
  return optimalResourceSupplyAtReserve(factors, reserve);
}
