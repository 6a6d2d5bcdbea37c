/*
 * Checks by hand-worked numbers how foreign-owned capital earns rent, how that rent is shared out
 * abroad, and how new placements change capital and foreign shares. The functions return their
 * results through reference arguments, so each test sets starting values first and compares them
 * after the call. Some of those arguments are added to and others overwritten, which is why even
 * pure outputs start from odd values such as 7 or 9.
 */
#include "markets/foreignCapital.h"

#include <gtest/gtest.h>

namespace {

TEST(RepatriateForeignEarnings, PaysTheRentOfTheForeignOwnedCapital) {
  double stock = 1000;
  double realGdp = 500;
  double nominalGdp = 300;
  double repatriatedProfits = 4;
  double depreciatedFdiStock = 0;
  // Foreign capital 0.5 x 100 + 0.25 x 200 + 0.1 x 50 = 105, rent 0.1,
  // real-to-nominal 2: 21 in real terms, 10.5 at current prices.
  repatriateForeignEarnings(stock, realGdp, nominalGdp, repatriatedProfits,
                            depreciatedFdiStock, 0.1, 2, 0.5, 100, 0.25, 200,
                            0.1, 50, 0.5);
  // Real GDP loses the 21 and nominal GDP the 10.5, while the profits grow from 4 to 25.
  EXPECT_DOUBLE_EQ(realGdp, 479);
  EXPECT_DOUBLE_EQ(nominalGdp, 289.5);
  EXPECT_DOUBLE_EQ(repatriatedProfits, 25);
  // 1000 x 0.92 x (1 - 0.5): the last argument is the part taken off after the 8 % wear.
  EXPECT_DOUBLE_EQ(stock, 460);
  EXPECT_EQ(depreciatedFdiStock, stock);
}

TEST(RepatriateForeignEarnings, WithoutForeignCapitalNothingIsPaidButTheStockShrinksInBothCalls) {
  double stock = 100;
  double repatriatedProfits = 0;
  double depreciatedFdiStock = 0;
  // GDP is reset in each round, but the stock carries over: 100 falls to 82.8 and then to 68.5584.
  for (int call = 0; call < 2; ++call) {
    double realGdp = 50;
    double nominalGdp = 40;
    repatriateForeignEarnings(stock, realGdp, nominalGdp, repatriatedProfits,
                              depreciatedFdiStock, 0.1, 0.8, 0, 100, 0, 100, 0,
                              100, 0.1);
    EXPECT_EQ(realGdp, 50);
    EXPECT_EQ(nominalGdp, 40);
  }
  EXPECT_EQ(repatriatedProfits, 0);
  EXPECT_DOUBLE_EQ(stock, 100 * 0.92 * 0.9 * 0.92 * 0.9);
  EXPECT_EQ(depreciatedFdiStock, stock);
}

TEST(DistributeForeignEarnings, TakesHomeItsShareAndReinvestsTheRest) {
  struct Case {
    double sourceShare;
    double fdiConsumptionShare;
    double fdiIncome;   // repatriated profits 100, real-to-nominal 2
    double reinvested;
  };
  // First case: 0.4 of 100 is 40 in real terms; half is consumed, 20 real or 10 at current prices,
  // and the other 20 is reinvested.
  for (Case c : {Case{0.4, 0.5, 10, 20}, Case{0.4, 0, 0, 40},
                 Case{0, 0.5, 0, 0}}) {
    double realGdp = 1000;
    double nominalGdp = 500;
    double fdiIncome = 7;
    double fdiHoldings = 9;
    double pendingFunds = 30;
    double stock = 300;
    distributeForeignEarnings(realGdp, nominalGdp, fdiIncome, fdiHoldings,
                              pendingFunds, stock, 100, 2, c.sourceShare, 250,
                              c.fdiConsumptionShare);
    SCOPED_TRACE(testing::Message() << "share " << c.sourceShare << " consumed "
                                    << c.fdiConsumptionShare);
    EXPECT_DOUBLE_EQ(fdiIncome, c.fdiIncome);
    EXPECT_DOUBLE_EQ(nominalGdp, 500 + c.fdiIncome);
    EXPECT_DOUBLE_EQ(realGdp, 1000 + 2 * c.fdiIncome);
    EXPECT_DOUBLE_EQ(stock, 300 + c.reinvested);
    EXPECT_DOUBLE_EQ(pendingFunds, 30 + c.reinvested);
    // The old 9 is replaced, not added to: the first case gives 0.4 x 250 + 20 = 120.
    EXPECT_DOUBLE_EQ(fdiHoldings, c.sourceShare * 250 + c.reinvested);
  }
}

TEST(ApplyForeignInvestment, AddsThePlacementsAndRenewsTheForeignShares) {
  FdiAccount account;
  account.capitalCost = 2;
  // The closing argument 2 of the call picks the last entry; reading the 99 at index 1 instead
  // would add 49.5 units of capital.
  account.serviceInflow = {0, 99, 0};
  account.industryInflow = {0, 99, 20};
  account.resourceInflow = {0, 99, 0};
  double serviceForeignShare = 0.5, serviceCapital = 100;
  double industryForeignShare = 0.2, industryCapital = 90;
  double resourceForeignShare = 0, resourceCapital = 40;
  double totalCapital = 0;
  double serviceNew = 9, industryNew = 9, resourceNew = 9;
  applyForeignInvestment(serviceForeignShare, serviceCapital,
                         industryForeignShare, industryCapital,
                         resourceForeignShare, resourceCapital, totalCapital,
                         serviceNew, industryNew, resourceNew, account, 2);
  // No placement in service: 92 % of the foreign capital 50 is kept.
  EXPECT_EQ(serviceCapital, 100);
  EXPECT_DOUBLE_EQ(serviceForeignShare, 0.46);
  EXPECT_EQ(serviceNew, 0);
  // 20 buys 10 units of industry capital on top of 16.56 carried over.
  EXPECT_EQ(industryCapital, 100);
  // (0.92 x 0.2 x 90 + 10) / 100, measured against the capital after the purchase.
  EXPECT_DOUBLE_EQ(industryForeignShare, 0.2656);
  // The 10 new units as a part of the enlarged capital of 100.
  EXPECT_DOUBLE_EQ(industryNew, 0.1);
  EXPECT_EQ(resourceForeignShare, 0);
  EXPECT_EQ(resourceNew, 0);
  // Summed after the purchase: 100 + 100 + 40.
  EXPECT_EQ(totalCapital, 240);
}

}  // namespace
