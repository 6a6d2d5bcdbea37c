/*
 * Computes the consumption share by regression, caps it by what education leaves, and makes
 * savings the remainder of real GDP.
 */
#include "investment/consumptionAndSavings.h"

#include "model/ageGroups.h"
#include "model/power.h"

double setConsumptionAndSavings(int year, CountryRecord& country, double richLeaderIncome) {
  double relativeIncome = (country.realGdp / country.population) / richLeaderIncome;
  if (relativeIncome > 1) {
    relativeIncome = 1;
  }
  const double children = cohortSum(country.cohort, 0, 14);
  // At relative income 1 the logarithm is 0; with 20 % children and 15 % elderly the share is 0.34
  // + 0.14 + 0.315 = 0.795.
  double share = naturalLog(relativeIncome) * incomeCoefficient + consumptionBase +
                 (childCoefficient * children) / country.population +
                 (country.pop65plus / country.population) * elderlyCoefficient;
  if (share + country.educationShare > 1) {
    share = 1 - country.educationShare;
  }
  country.consumption = country.realGdp * share;
  country.savings = ((1 - share) - country.educationShare) * country.realGdp;
  // After the cap, rounding can leave a tiny negative remainder.
  if (country.savings < 0) {
    country.savings = 0;
  }
  country.fdiConsumptionShare = year < 10 ? 0.5 : share;
  return share;
}
