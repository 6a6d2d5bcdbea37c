/*
 * Derives world-level values from the prices, incomes and wages already in the state; the two
 * updates store theirs there, while relativeWage returns its result.
 */
#include "run/worldIndicators.h"

#include "model/power.h"

// Year 1 would divide by zero. In year 2 the old base has weight 0 and drops out; in year 3 the
// result is (base + now) / 2.
void updateBasePrices(ModelState& state) {
  WorldPrices& base = state.basePrices;
  const WorldPrices& now = state.prices;
  base.servicePrice =
      ((state.year - 2) * base.servicePrice + now.servicePrice) / (state.year - 1);
  base.industryPrice =
      ((state.year - 2) * base.industryPrice + now.industryPrice) / (state.year - 1);
  base.resourcePrice =
      ((state.year - 2) * base.resourcePrice + now.resourcePrice) / (state.year - 1);
}

void updateGroupIncomes(ModelState& state) {
  const ByCountry& income = state.incomeIndex;
  if (income[1] > income[2]) {
    state.incomes.richLeaderIncome = income[1];
    state.incomes.richLaggardIncome = income[2];
  } else {
    state.incomes.richLeaderIncome = income[2];
    state.incomes.richLaggardIncome = income[1];
  }
  state.incomes.poorLeaderIncome = income[6] > income[7] ? income[6] : income[7];
  state.incomes.middleIncome = (income[3] + income[4] + income[5]) / 3;
  // Raised to the laggard's income, this base gives 0.75.
  state.welfareIncomeBase = Power(0.75, 1 / state.incomes.richLaggardIncome);

  const CountryRecord& rich1 = state.countries[1];
  const CountryRecord& rich2 = state.countries[2];
  state.richMaxGdp =
      rich1.realGdp > rich2.realGdp ? rich1.realGdp : rich2.realGdp;
  // Needs richMaxGdp from just above; at a value of 10 the logarithm, and so the divisor, is 0.
  state.diffusionCoefficient =
      (state.countries[4].service.technology * 0.05) /
      (naturalLog(Power(0.1 * state.richMaxGdp, 1)) *
       Power(rich1.service.humanCapital, 0.5));
}

// For k = 4 the sum covers countries 1, 2, 3 and 5 and is divided by 4; for k = 6 it covers six
// countries. A result above 1 means the others pay more on average.
double relativeWage(const ModelState& state, int k) {
  // A middle country looks at countries 1..5, a poor one at all seven.
  const int last = k <= 5 ? 5 : countryCount;
  double sum = 0;
  for (int j = 1; j <= last; ++j) {
    if (j != k) {
      sum += state.expectedWage[j];
    }
  }
  return (sum / (last - 1)) / state.expectedWage[k];
}
