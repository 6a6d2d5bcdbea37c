// Foreign direct investment from the five investing countries (rich1 ..
// middle3) into the six sectors of the two poor countries: how much each
// investing country sends abroad, and where the waiting funds are placed.
#pragma once

#include <array>

#include "model/countryRecord.h"
#include "model/fdiAccount.h"
#include "model/worldPrices.h"
#include "model/recentResults.h"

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
// the run's InvestmentMemory.
double foreignAnnuity(double interestRate, double depreciationRate);

// This year's outflow of one investing country, out of its `savings`; a
// negative value (from year 25 on) is a withdrawal. `poorRentRate` is the
// mean rent rate of the two poor countries. The capital cost is taken from,
// and kept in, `terms`, which the outflows of one collection share.
double foreignInvestmentOutflow(int year, double savings, double smoothedIncome,
                                double interestRate, double averageReturn,
                                double richLaggardIncome, double resourcePrice,
                                double depreciationRate, double poorRentRate,
                                double fdiConsumptionShare, const FdiAccount& account,
                                ForeignReturnTerms& terms);

// Sets each investing country's `fdiOutflow` and takes it from its
// `savings`, adds the outflows to the stock and the pending funds, renews
// the investors' shares, the funds-weighted source values and the capital
// cost (all kept while withdrawals use up the stock, the source values and
// cost also when a weighted value would not be positive).
void collectForeignInvestment(int year, FdiAccount& account, CountryRecord& rich1,
                              CountryRecord& rich2, CountryRecord& middle1,
                              CountryRecord& middle2, CountryRecord& middle3,
                              double richLaggardIncome, double resourcePrice,
                              double depreciationRate, double poorRentRate);

// Shares the pending funds among the six poor-country sectors in proportion
// to their returns (funds nobody wants wait for next year).
void placeForeignInvestment(FdiAccount& account, const CountryRecord& poor1,
                            const CountryRecord& poor2, const WorldPrices& prices,
                            double depreciationRate);
