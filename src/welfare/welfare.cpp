/*
 * Computes the welfare index of a country and inverts it to express a change of pollution as
 * consumption. The index and its inverse split at the same quality of 1 and use the same weights,
 * so a change to one formula needs the matching change in the other. Overloads without `kept` pass
 * a fresh WelfarePowers and share nothing between calls, while the others let one planning call
 * reuse its powers.
 */
#include "welfare/welfare.h"

#include <cmath>

#include "model/power.h"

// At zero income the power is 1, which gives 0.1. With a base of 0.5 and income 1 the weight is
// 0.8 - 0.35 = 0.45.
double environmentWeight(double welfareIncomeBase, double smoothedIncome) {
  return 0.8 - 0.7 * Power(welfareIncomeBase, smoothedIncome);
}

double worldPollution(const ByCountry& pollutionByCountry) {
  // Countries are indexed from 1. Floating-point sums depend on their order, so another order
  // could change the last digits.
  double sum = pollutionByCountry[1];
  for (int i = 2; i <= countryCount; ++i) {
    sum = sum + pollutionByCountry[i];
  }
  return sum;
}

double welfareIndex(double environmentQuality, double consumptionPerHead,
                    double environmentWeight) {
  WelfarePowers none;
  return welfareIndex(environmentQuality, consumptionPerHead, environmentWeight, none);
}

namespace {

double consumptionPower(WelfarePowers& kept, double consumptionPerHead, double b) {
  // The key holds both numbers because the power depends on both; on a miss the logarithm kept in
  // `consumptionBase` can still serve.
  return kept.consumption.get({consumptionPerHead, b}, [&] {
    return kept.consumptionBase.power(consumptionPerHead, b);
  });
}

}  // namespace

double welfareIndex(double environmentQuality, double consumptionPerHead,
                    double environmentWeight, WelfarePowers& kept) {
  const double a = environmentWeight;
  const double b = 1 - a;
  if (environmentQuality >= 1) {
    return keptPower(kept.quality, environmentQuality, a) *
           consumptionPower(kept, consumptionPerHead, b);
  }
  // Here quality divides, and its absolute value keeps the power real for negative qualities. With
  // a = 0.5 and consumption per head 9, quality 4 gives 2 * 3 = 6 and quality -4 gives 3 / 2 =
  // 1.5.
  return consumptionPower(kept, consumptionPerHead, b) /
         keptPower(kept.quality, std::fabs(environmentQuality), a);
}

WelfareTerms computeWelfare(CountryRecord& country, double welfareIncomeBase,
                            const ByCountry& pollutionByCountry, [[maybe_unused]] int countryIndex) {
  const double consumptionPerHead = country.consumption / country.population;
  const double world = worldPollution(pollutionByCountry);
  // Reads the pollution already settled for the year. The world sum is only returned and does not
  // enter the index.
  country.welfarePollution = country.pollution;
  country.environmentQuality = country.environmentCapacity - country.welfarePollution;
  const double a = environmentWeight(welfareIncomeBase, country.smoothedIncome);
  const double b = 1 - a;
  country.welfare = welfareIndex(country.environmentQuality, consumptionPerHead, a);
  return {world, a, consumptionPerHead, b};
}

double consumptionEquivalent(double consumption, double population, double p0,
                             double p1, double smoothedIncome,
                             double welfareIncomeBase,
                             double environmentCapacity) {
  return consumptionEquivalentAtWeight(
      consumption, population, p0, p1,
      environmentWeight(welfareIncomeBase, smoothedIncome), environmentCapacity);
}

double consumptionEquivalentAtWeight(double consumption, double population,
                                     double p0, double p1,
                                     double environmentWeight,
                                     double environmentCapacity) {
  WelfarePowers none;
  return consumptionEquivalentAtWeight(consumption, population, p0, p1, environmentWeight,
                                       environmentCapacity, none);
}

double consumptionEquivalentAtWeight(double consumption, double population,
                                     double p0, double p1,
                                     double environmentWeight,
                                     double environmentCapacity, WelfarePowers& kept) {
  const double a = environmentWeight;
  const double b = 1 - a;
  const double welfareBefore =
      welfareIndex(environmentCapacity - p0, consumption / population, a, kept);
  const double quality = environmentCapacity - p1;
  // Solves the index for consumption per head, then multiplies by population. With a = 0.5,
  // capacity 10, population 1, consumption 16, p0 = 1 and p1 = 6, welfare before is 3 * 4 = 12, so
  // (12 / 2)^2 = 36 is needed and the result is 20. The exponent 1 / b requires a weight below 1.
  double needed;  // total consumption reaching welfareBefore at quality
  if (quality >= 1) {
    needed = keptPower(kept.needed, welfareBefore / keptPower(kept.quality, quality, a), 1 / b) *
             population;
  } else {
    // Below quality 1 the index divides by the quality's power, so the inverse multiplies by it.
    needed = keptPower(kept.needed, keptPower(kept.quality, std::fabs(quality), a) * welfareBefore,
                       1 / b) *
             population;
  }
  return needed - consumption;
}
