// Foreign-owned capital in the two poor countries: the yearly payment of its
// earnings to the investing countries, and the turning of the placed funds
// into capital of the poor countries' sectors.
#pragma once

#include "model/fdiAccount.h"

// One poor country pays the capital income of its foreign-owned capital
// abroad: its GDP falls by it and `repatriatedProfits` rises by it (real).
// The account's `stock` depreciates (by 8 % and the depreciation rate) in
// each of the two yearly calls; `depreciatedFdiStock` keeps the result.
void repatriateForeignEarnings(double& stock, double& realGdp,
                               double& nominalGdp, double& repatriatedProfits,
                               double& depreciatedFdiStock, double rentRate,
                               double realToNominal, double serviceForeignShare,
                               double serviceCapital,
                               double industryForeignShare,
                               double industryCapital,
                               double resourceForeignShare,
                               double resourceCapital, double depreciationRate);

// One investing country receives its `sourceShare` of the repatriated
// profits: the `fdiConsumptionShare` of it is taken home as `fdiIncome`
// (current prices) and added to its GDP, the rest is reinvested (added to the
// stock and to the funds to be placed this year).
void distributeForeignEarnings(double& realGdp, double& nominalGdp,
                               double& fdiIncome, double& fdiHoldings,
                               double& pendingFunds, double& stock,
                               double repatriatedProfits, double realToNominal,
                               double sourceShare, double depreciatedFdiStock,
                               double fdiConsumptionShare);

// Adds this year's placements in poor country `index` (1 poor1, 2 poor2),
// bought at the account's capital cost, to its three sector capitals, renews
// the foreign shares (foreign capital carried over loses 8 %) and the new
// foreign shares.
void applyForeignInvestment(double& serviceForeignShare, double& serviceCapital,
                            double& industryForeignShare,
                            double& industryCapital,
                            double& resourceForeignShare,
                            double& resourceCapital, double& totalCapital,
                            double& serviceNewForeignShare,
                            double& industryNewForeignShare,
                            double& resourceNewForeignShare,
                            const FdiAccount& account, int index);
