// Foreign direct investment from the five investing countries (rich1 ..
// middle3) into the six sectors of the two poor countries: how much each
// investing country sends abroad, and where the waiting funds are placed.
#pragma once

#include <array>

#include "investment/investmentMemory.h"
#include "model/countryRecord.h"
#include "model/fdiAccount.h"
#include "model/worldPrices.h"
#include "model/recentResults.h"

// What the foreign investment of a year reads of the world besides the
// countries and the account.
struct ForeignInvestmentWorld {
  double richLaggardIncome = 0;  // real GDP per head
  double resourcePrice = 0;
  double depreciationRate = 0;
  double poorRentRate = 0;       // the mean rent rate of the two poor countries
};

// What the five outflows of one collection share besides: the capital cost
// at a resource price (found at its first use).
struct ForeignReturnTerms {
  RecentResults<double> capitalCost{};  // by resource price
};

// Cost of one unit of poor-country capital bought with the funds, at the
// investors' wage and rent and the world resource price.
double foreignCapitalCost(const FdiAccount& account, double resourcePrice);

// Present value of the earnings of one unit of foreign capital at interest
// rate `interestRate`: the capital loses 8 % a year on top of depreciation
// and is counted for trunc(1 / depreciationRate) years, at most 12. Kept in
// `memory`, the run's.
double foreignAnnuity(double interestRate, double depreciationRate, InvestmentMemory& memory);

// This year's outflow of `investor`, out of its `savings` (with its smoothed
// income, interest rate, average return and FDI consumption share); a
// negative value (from year 25 on) is a withdrawal. The capital cost is
// taken from, and kept in, `terms`, which the outflows of one collection
// share; the annuity from `memory`.
double foreignInvestmentOutflow(int year, const CountryRecord& investor, const ForeignInvestmentWorld& world,
                                const FdiAccount& account, ForeignReturnTerms& terms, InvestmentMemory& memory);

// Sets the `fdiOutflow` of each investing country (rich1 .. middle3 of
// `countries`) and takes it from its `savings`, adds the outflows to the
// stock and the pending funds, renews the investors' shares, the
// funds-weighted source values and the capital cost (all kept while
// withdrawals use up the stock, the source values and cost also when a
// weighted value would not be positive).
void collectForeignInvestment(int year, FdiAccount& account, Countries& countries,
                              const ForeignInvestmentWorld& world, InvestmentMemory& memory);

// Shares the pending funds among the six poor-country sectors in proportion
// to their returns (funds nobody wants wait for next year).
void placeForeignInvestment(FdiAccount& account, const CountryRecord& poor1,
                            const CountryRecord& poor2, const WorldPrices& prices,
                            double depreciationRate, InvestmentMemory& memory);
