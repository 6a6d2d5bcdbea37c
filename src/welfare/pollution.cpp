/*
 * Computes a country's gross emissions from production and consumption, then takes off what its
 * abatement spending removes. settlePollution is the yearly step that ties these together and
 * stores the result both in the country record and in the array element, which the welfare code
 * later reads, so it has to run before the year's welfare is computed.
 */
#include "welfare/pollution.h"

#include "model/power.h"
#include "model/recentResults.h"

namespace {

// Consumption-emission intensity k and exponent e of the two income classes.
constexpr double lowMultiplier = 1.155, lowExponent = 0.718;
// The rises below must stay equal to high minus low (2.568 - 1.155 = 1.413, 0.785 - 0.718 =
// 0.067), or emissions jump at `richLaggardIncome`.
constexpr double highMultiplier = 2.568, highExponent = 0.785;
// Their differences, spread linearly over the incomes between the classes.
constexpr double multiplierRise = 1.413, exponentRise = 0.067;

}  // namespace

double pollutionEmissions(double industryOutput, double consumption,
                          double population, double smoothedIncome,
                          double richLaggardIncome, double middleIncome) {
  RecentBases<1> none;
  return pollutionEmissions(industryOutput, consumption, population, smoothedIncome,
                            richLaggardIncome, middleIncome, none);
}

double pollutionEmissions(double industryOutput, double consumption,
                          double population, double smoothedIncome,
                          double richLaggardIncome, double middleIncome,
                          RecentBases<1>& consumptionBase) {
  const double y = smoothedIncome, yR = richLaggardIncome, yM = middleIncome;
  double k, e;
  if (y >= yR) {
    k = highMultiplier;
    e = highExponent;
  } else if (y <= yM) {
    k = lowMultiplier;
    e = lowExponent;
  } else {
    // Both tests above have failed, so yM < y < yR and the divisor is positive. Halfway between
    // the incomes k = 1.8615 and e = 0.7515.
    k = (y - yM) * (multiplierRise / (yR - yM)) + lowMultiplier;
    e = (y - yM) * (exponentRise / (yR - yM)) + lowExponent;
  }
  // The power is taken of consumption per head and then scaled by population, so equal total
  // consumption emits differently when shared by more people.
  return industryOutput / 3.902 +
         (k * consumptionBase.power(consumption / population, e)) * population * 0.1;
}

// Spending equal to the emissions (z = 1) removes 0.99 - 0.05 * 0.99 = 0.9405 of them.
double abatedShare(double z) { return 0.99 - Power(0.05, z) * 0.99; }

double settlePollution(CountryRecord& country, double& pollutionByCountryElement,
                       double richLaggardIncome, double middleIncome) {
  double& pollution = country.pollution;
  const double emissions =
      pollutionEmissions(country.industry.output, country.consumption, country.population,
                         country.smoothedIncome, richLaggardIncome, middleIncome);
  pollution = (1 - abatedShare(country.abatementSpending / emissions)) * emissions;
  country.abatedPollution = emissions - pollution;
  pollutionByCountryElement = pollution;
  return pollution;
}
