#include "run/worldIndicators.h"

#include "model/power.h"

void updateBasePrices(ModelState& state) {
  WorldPrices& base = state.basePrices;
  const WorldPrices& now = state.prices;
  base.service = ((state.year - 2) * base.service + now.service) / (state.year - 1);
  base.industry = ((state.year - 2) * base.industry + now.industry) / (state.year - 1);
  base.resource = ((state.year - 2) * base.resource + now.resource) / (state.year - 1);
}

void updateGroupIncomes(ModelState& state) {
  const ByCountry& income = state.incomeIndex;
  if (income[1] > income[2]) {
    state.incomes.richLeader = income[1];
    state.incomes.richLaggard = income[2];
  } else {
    state.incomes.richLeader = income[2];
    state.incomes.richLaggard = income[1];
  }
  state.incomes.poorLeader = income[6] > income[7] ? income[6] : income[7];
  state.incomes.middle = (income[3] + income[4] + income[5]) / 3;
  state.welfareIncomeBase = Power(0.75, 1 / state.incomes.richLaggard);

  const CountryRecord& rich1 = state.countries[1];
  const CountryRecord& rich2 = state.countries[2];
  state.richMaxGdp =
      rich1.realGdp > rich2.realGdp ? rich1.realGdp : rich2.realGdp;
  state.diffusionCoefficient =
      (state.countries[4].service.technology * 0.05) /
      (naturalLog(Power(0.1 * state.richMaxGdp, 1)) *
       Power(rich1.service.humanCapital, 0.5));
}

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
