#include "investment/foreignInvestment.h"

#include <array>
#include <cmath>

#include "markets/capitalCost.h"
#include "model/power.h"
#include "model/recentResults.h"
#include "model/runError.h"

double foreignCapitalCost(const FdiAccount& account, double resourcePrice) {
  return capitalCreationCost(account.sourceWageRate, account.sourceRentRate, resourcePrice,
                             account.sourceTechnology, account.sourceHumanCapital);
}

double foreignAnnuity(double interestRate, double depreciationRate, InvestmentMemory& kept) {
  return kept.foreignAnnuities.get({interestRate, depreciationRate}, [&] {
    // The horizon is truncated as a real so that a tiny rate cannot overflow
    // an integer; it never exceeds 12 years.
    double horizon = std::trunc(1 / depreciationRate);
    if (horizon > 12) {
      horizon = 12;
    }
    const ForeignDecay& decay = kept.foreignDecay.get({depreciationRate}, [&] {
      ForeignDecay factors{};
      PowerBase depreciated(1 - depreciationRate);
      for (int period = 1; period <= horizon; ++period) {
        factors[period] = Power(0.92, period - 1) * depreciated.raisedTo(period - 1);
      }
      return factors;
    });
    ForeignAnnuity annuity;
    PowerBase discounted(1 + interestRate);
    for (int period = 1; period <= horizon; ++period) {
      annuity.discounts[period] = discounted.raisedTo(-period);
      annuity.terms = period;
      annuity.value += decay[period] * annuity.discounts[period];
    }
    return annuity;
  }).value;
}

double foreignInvestmentOutflow(int year, const CountryRecord& investor, const ForeignInvestmentWorld& world,
                                const FdiAccount& account, ForeignReturnTerms& terms, InvestmentMemory& memory) {
  const double savings = investor.savings, smoothedIncome = investor.smoothedIncome;
  const double interestRate = investor.interestRate, averageReturn = investor.averageReturn;
  const double fdiConsumptionShare = investor.fdiConsumptionShare;
  const double richLaggardIncome = world.richLaggardIncome, resourcePrice = world.resourcePrice;
  const double depreciationRate = world.depreciationRate, poorRentRate = world.poorRentRate;
  double foreignReturn = 0;
  if (account.stock != 0) {
    foreignReturn =
        poorRentRate * fdiConsumptionShare *
            foreignAnnuity(interestRate, depreciationRate, memory) /
            terms.capitalCost.get({resourcePrice},
                                  [&] { return foreignCapitalCost(account, resourcePrice); }) -
        1;
  }
  double outflow;
  if (foreignReturn > 0 || year >= 25) {
    // Foreign investment competes as an eighth kind with the seven domestic
    // ones, each of those weighted with the average domestic return. Like
    // every return that money is shared by, that average counts at least 0
    // here (it is below 0 when the last exploration slice tried lost money):
    // below 0 it would make the share of a gainful foreign return exceed 1.
    // The foreign return keeps its sign, so a loss is still a withdrawal.
    const double domesticReturn = averageReturn > 0 ? averageReturn : 0.0;
    outflow = foreignReturn / (7 * domesticReturn + foreignReturn) * savings;
  } else if (smoothedIncome >= 2 * richLaggardIncome) {
    outflow = savings * 0.02;
  } else if (smoothedIncome >= 1.5 * richLaggardIncome) {
    outflow = (savings * 0.02) * 0.5;
  } else if (smoothedIncome >= 1.2 * richLaggardIncome) {
    outflow = (savings * 0.02) * 0.25;
  } else {
    outflow = 0;
  }
  if (year == 1) {
    outflow = 0;
  }
  return outflow;
}

void collectForeignInvestment(int year, FdiAccount& account, Countries& countries,
                              const ForeignInvestmentWorld& world, InvestmentMemory& memory) {
  const double resourcePrice = world.resourcePrice;
  if (account.stock == 0) {
    account.sourceWageRate = 1;
    account.sourceRentRate = 1;
    account.sourceRealToNominal = 1;
    account.sourceInterestRate = 0;
    account.sourceTechnology = 1;
    account.sourceHumanCapital = 1;
    account.capitalCost = 1;
  }

  // Source index 1..5; element 0 unused.
  const std::array<CountryRecord*, 6> source{nullptr, &countries[1], &countries[2],
                                             &countries[3], &countries[4], &countries[5]};
  double funds = 0;
  ForeignReturnTerms terms;  // the account does not change in this loop
  for (int k = 1; k <= 5; ++k) {
    CountryRecord& country = *source[k];
    setRunContext("collectForeignInvestment", k);  // a stop here names the investor
    country.fdiOutflow = foreignInvestmentOutflow(year, country, world, account, terms, memory);
    country.savings = country.savings - country.fdiOutflow;
  }
  setRunContext("collectForeignInvestment");
  for (int k = 1; k <= 5; ++k) {
    funds += source[k]->fdiOutflow;
  }

  if (account.stock + funds > 0) {
    for (int k = 1; k <= 5; ++k) {
      account.sourceShare[k] =
          (source[k]->fdiHoldings + source[k]->fdiOutflow) /
          (funds + account.stock);
    }
    std::array<double, 6> weight{};
    for (int k = 1; k <= 5; ++k) {
      weight[k] = (account.sourceShare[k] * account.pendingFunds +
                   source[k]->fdiOutflow) /
                  (funds + account.pendingFunds);
    }
    double wageRate = 0;
    double rentRate = 0;
    double realToNominal = 0;
    double interestRate = 0;
    double technology = 0;
    double humanCapital = 0;
    for (int k = 1; k <= 5; ++k) {
      const CountryRecord& country = *source[k];
      wageRate += weight[k] * country.wageRate;
      rentRate += weight[k] * country.rentRate;
      realToNominal += weight[k] * country.realToNominal;
      interestRate += weight[k] * country.interestRate;
      technology += weight[k] * country.service.technology;
      humanCapital += weight[k] * country.service.humanCapital;
    }
    // Withdrawals can give the weights mixed signs, and then a weighted
    // value can come out 0 or negative, which no mix of the investors' own
    // values can be: the funds then keep the source values and capital
    // cost they had, as when the stock is used up.
    if (wageRate > 0 && rentRate > 0 && realToNominal > 0 && interestRate > 0 &&
        technology > 0 && humanCapital > 0) {
      account.sourceWageRate = wageRate;
      account.sourceRentRate = rentRate;
      account.sourceRealToNominal = realToNominal;
      account.sourceInterestRate = interestRate;
      account.sourceTechnology = technology;
      account.sourceHumanCapital = humanCapital;
      account.capitalCost = capitalCreationCost(
          account.sourceRealToNominal * account.sourceWageRate,
          account.sourceRealToNominal * account.sourceRentRate,
          account.sourceRealToNominal * resourcePrice, account.sourceTechnology,
          account.sourceHumanCapital);
    }
  }

  account.stock = account.stock + funds;
  account.pendingFunds = account.pendingFunds + funds;
}

void placeForeignInvestment(FdiAccount& account, const CountryRecord& poor1,
                            const CountryRecord& poor2, const WorldPrices& prices,
                            double depreciationRate, InvestmentMemory& memory) {
  const double servicePrice = prices.servicePrice, industryPrice = prices.industryPrice,
               resourcePrice = prices.resourcePrice;
  const double capitalCost = foreignCapitalCost(account, resourcePrice);
  const double annuity =
      foreignAnnuity(account.sourceInterestRate, depreciationRate, memory);
  auto sectorReturn = [&](double marginalValue) {
    const double value = marginalValue / capitalCost * annuity - 1;
    return value < 0 ? 0.0 : value;
  };

  // Poor index 1..2; element 0 unused.
  const std::array<const CountryRecord*, 3> poor{nullptr, &poor1, &poor2};
  std::array<double, 3> serviceReturn{};
  std::array<double, 3> industryReturn{};
  std::array<double, 3> resourceReturn{};
  for (int j = 1; j <= 2; ++j) {
    const CountryRecord& country = *poor[j];
    serviceReturn[j] = sectorReturn(servicePrice * country.service.output *
                                    country.service.capitalExponent /
                                    country.service.capital);
    industryReturn[j] = sectorReturn(industryPrice * country.industry.output *
                                     country.industry.capitalExponent /
                                     country.industry.capital);
    resourceReturn[j] = sectorReturn(resourcePrice * country.resourceOutput *
                                     country.resourceCapitalExponent /
                                     country.resourceCapital);
  }
  double totalReturn = 0;
  for (int j = 1; j <= 2; ++j) {
    totalReturn += serviceReturn[j];
    totalReturn += industryReturn[j];
    totalReturn += resourceReturn[j];
  }

  if (totalReturn != 0) {
    for (int j = 1; j <= 2; ++j) {
      account.serviceInflow[j] =
          account.pendingFunds * serviceReturn[j] / totalReturn;
      account.industryInflow[j] =
          account.pendingFunds * industryReturn[j] / totalReturn;
      account.resourceInflow[j] =
          account.pendingFunds * resourceReturn[j] / totalReturn;
    }
    account.pendingFunds = 0;
  } else {
    for (int j = 1; j <= 2; ++j) {
      account.serviceInflow[j] = 0;
      account.industryInflow[j] = 0;
      account.resourceInflow[j] = 0;
    }
  }
  // Funds that found no sector are counted in the stock once more.
  account.stock = account.stock + account.pendingFunds;
}
