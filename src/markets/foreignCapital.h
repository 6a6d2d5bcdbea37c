// Foreign-owned capital in the two poor countries: the yearly payment of its
// earnings to the investing countries, and the turning of the placed funds
// into capital of the poor countries' sectors.
#pragma once

#include "model/countryRecord.h"
#include "model/fdiAccount.h"

// The foreign earnings of a year as they pass from the poor countries to the
// investing ones.
struct ForeignEarnings {
  double repatriatedProfits = 0;   // real, summed over the poor countries
  double depreciatedFdiStock = 0;  // the account's stock after its depreciation
};

// Poor country `poor` pays the capital income of its foreign-owned capital
// (its sectors' foreign shares of their capital, at its rent rate) abroad:
// its GDP falls by it and `earnings.repatriatedProfits` rises by it (real).
// The account's `stock` depreciates (by 8 % and `depreciationRate`) in each
// of the two yearly calls; `earnings.depreciatedFdiStock` keeps the result.
void repatriateForeignEarnings(CountryRecord& poor, FdiAccount& account, ForeignEarnings& earnings,
                               double depreciationRate);

// Investing country `investor` (index 1..5) receives its `sourceShare` of the
// repatriated profits: the `fdiConsumptionShare` of it is taken home as
// `fdiIncome` (current prices) and added to its GDP, the rest is reinvested
// (added to the account's stock and to the funds to be placed this year).
void distributeForeignEarnings(CountryRecord& investor, int index, FdiAccount& account,
                               const ForeignEarnings& earnings);

// Adds this year's placements in poor country `poor`, of index `index` (1
// poor1, 2 poor2), bought at the account's capital cost, to its three sector
// capitals and its total capital, renews the foreign shares (foreign capital
// carried over loses 8 %) and the new foreign shares.
void applyForeignInvestment(CountryRecord& poor, const FdiAccount& account, int index);
