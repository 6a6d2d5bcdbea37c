/*
 * Checks the path of foreign capital earnings on hand-worked numbers: rent leaves a poor country's
 * GDP and gathers in a ForeignEarnings, an investor takes its share from such a record, and placed
 * funds become sector capital with renewed foreign shares. The first two steps also change the
 * stock of the shared FdiAccount, so each test builds its own account and compares it afterwards.
 */
#include "markets/foreignCapital.h"

#include <gtest/gtest.h>

namespace {

// A poor country whose three sectors hold `foreignShare` of `capital` each.
CountryRecord poorCountry(double rentRate, double realToNominal, const double (&foreignShare)[3],
                          const double (&capital)[3]) {
  CountryRecord poor;
  poor.rentRate = rentRate;
  poor.realToNominal = realToNominal;
  // Both arrays run in the order service, industry, resource.
  poor.service.foreignShare = foreignShare[0];
  poor.service.capital = capital[0];
  poor.industry.foreignShare = foreignShare[1];
  poor.industry.capital = capital[1];
  poor.resourceForeignShare = foreignShare[2];
  poor.resourceCapital = capital[2];
  return poor;
}

TEST(RepatriateForeignEarnings, PaysTheRentOfTheForeignOwnedCapital) {
  FdiAccount account;
  account.stock = 1000;
  // Starting at 4 shows that the rent is added to profits already gathered: 4 + 21 = 25.
  ForeignEarnings earnings{.repatriatedProfits = 4, .depreciatedFdiStock = 0};
  // Foreign capital 0.5 x 100 + 0.25 x 200 + 0.1 x 50 = 105, rent 0.1,
  // real-to-nominal 2: 21 in real terms, 10.5 at current prices.
  CountryRecord poor = poorCountry(0.1, 2, {0.5, 0.25, 0.1}, {100, 200, 50});
  poor.realGdp = 500;
  poor.nominalGdp = 300;
  repatriateForeignEarnings(poor, account, earnings, 0.5);
  EXPECT_DOUBLE_EQ(poor.realGdp, 479);
  EXPECT_DOUBLE_EQ(poor.nominalGdp, 289.5);
  EXPECT_DOUBLE_EQ(earnings.repatriatedProfits, 25);
  // The stock keeps 0.92 x (1 - 0.5) of its value: 1000 x 0.46 = 460.
  EXPECT_DOUBLE_EQ(account.stock, 460);
  EXPECT_EQ(earnings.depreciatedFdiStock, account.stock);
}

TEST(RepatriateForeignEarnings, WithoutForeignCapitalNothingIsPaidButTheStockShrinksInBothCalls) {
  FdiAccount account;
  account.stock = 100;
  ForeignEarnings earnings;
  // Account and earnings live across both calls while the country is built anew, so the shrinkage
  // compounds and the recorded stock is the one after the latest call.
  for (int call = 0; call < 2; ++call) {
    CountryRecord poor = poorCountry(0.1, 0.8, {0, 0, 0}, {100, 100, 100});
    poor.realGdp = 50;
    poor.nominalGdp = 40;
    repatriateForeignEarnings(poor, account, earnings, 0.1);
    EXPECT_EQ(poor.realGdp, 50);
    EXPECT_EQ(poor.nominalGdp, 40);
  }
  EXPECT_EQ(earnings.repatriatedProfits, 0);
  EXPECT_DOUBLE_EQ(account.stock, 100 * 0.92 * 0.9 * 0.92 * 0.9);
  EXPECT_EQ(earnings.depreciatedFdiStock, account.stock);
}

TEST(DistributeForeignEarnings, TakesHomeItsShareAndReinvestsTheRest) {
  struct Case {
    double sourceShare;
    double fdiConsumptionShare;
    double fdiIncome;   // repatriated profits 100, real-to-nominal 2
    double reinvested;
  };
  // First case: 0.4 x 100 = 40 falls to the investor. Half, 20 in real terms, is consumed and
  // gives 20 / 2 = 10 at current prices; the other 20 is reinvested without that division.
  for (Case c : {Case{0.4, 0.5, 10, 20}, Case{0.4, 0, 0, 40},
                 Case{0, 0.5, 0, 0}}) {
    CountryRecord investor;
    investor.realGdp = 1000;
    investor.nominalGdp = 500;
    // The old 7 and 9 must be replaced, not added to.
    investor.fdiIncome = 7;
    investor.fdiHoldings = 9;
    investor.realToNominal = 2;
    investor.fdiConsumptionShare = c.fdiConsumptionShare;
    FdiAccount account;
    account.pendingFunds = 30;
    account.stock = 300;
    account.sourceShare[3] = c.sourceShare;
    distributeForeignEarnings(investor, 3, account, {.repatriatedProfits = 100, .depreciatedFdiStock = 250});
    SCOPED_TRACE(testing::Message() << "share " << c.sourceShare << " consumed "
                                    << c.fdiConsumptionShare);
    EXPECT_DOUBLE_EQ(investor.fdiIncome, c.fdiIncome);
    EXPECT_DOUBLE_EQ(investor.nominalGdp, 500 + c.fdiIncome);
    EXPECT_DOUBLE_EQ(investor.realGdp, 1000 + 2 * c.fdiIncome);
    EXPECT_DOUBLE_EQ(account.stock, 300 + c.reinvested);
    EXPECT_DOUBLE_EQ(account.pendingFunds, 30 + c.reinvested);
    // Holdings build on the depreciated stock of 250, not on the account's current 300: 0.4 x 250
    // + 20 = 120 in the first case.
    EXPECT_DOUBLE_EQ(investor.fdiHoldings, c.sourceShare * 250 + c.reinvested);
  }
}

TEST(ApplyForeignInvestment, AddsThePlacementsAndRenewsTheForeignShares) {
  FdiAccount account;
  account.capitalCost = 2;
  // The 99s belong to poor country 1 and would show up in the results if the call for country 2
  // read the wrong slot.
  account.serviceInflow = {0, 99, 0};
  account.industryInflow = {0, 99, 20};
  account.resourceInflow = {0, 99, 0};
  CountryRecord poor = poorCountry(0, 1, {0.5, 0.2, 0}, {100, 90, 40});
  // The 9s must be overwritten even in sectors that receive no placement, where the new share
  // becomes 0.
  poor.service.newForeignShare = poor.industry.newForeignShare = poor.resourceNewForeignShare = 9;
  applyForeignInvestment(poor, account, 2);
  // No placement in service: 92 % of the foreign capital 50 is kept.
  EXPECT_EQ(poor.service.capital, 100);
  EXPECT_DOUBLE_EQ(poor.service.foreignShare, 0.46);
  EXPECT_EQ(poor.service.newForeignShare, 0);
  // 20 buys 10 units of industry capital on top of 16.56 carried over.
  EXPECT_EQ(poor.industry.capital, 100);
  // Carried over is 0.2 x 90 x 0.92 = 16.56; with the 10 new units, 26.56 of 100 is foreign.
  EXPECT_DOUBLE_EQ(poor.industry.foreignShare, 0.2656);
  EXPECT_DOUBLE_EQ(poor.industry.newForeignShare, 0.1);
  EXPECT_EQ(poor.resourceForeignShare, 0);
  EXPECT_EQ(poor.resourceNewForeignShare, 0);
  // The total uses the capital after placement: 100 + 100 + 40.
  EXPECT_EQ(poor.totalCapital, 240);
}

}  // namespace
