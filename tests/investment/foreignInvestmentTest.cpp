#include "investment/foreignInvestment.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>

#include <string>

#include "investment/investmentMemory.h"
#include "model/arithmeticStops.h"

namespace {

// Source values that make the foreign capital cost exactly 1 at a resource
// price of 0.3.
FdiAccount unitCostAccount(double stock) {
  FdiAccount account;
  account.stock = stock;
  account.sourceWageRate = 0.5;
  account.sourceRentRate = 0.2;
  account.sourceTechnology = 1;
  account.sourceHumanCapital = 1;
  return account;
}

CountryRecord investor(double savings, double smoothedIncome) {
  CountryRecord country;
  country.savings = savings;
  country.smoothedIncome = smoothedIncome;
  country.averageReturn = 0.1;
  country.interestRate = 0.05;
  country.fdiConsumptionShare = 0.5;
  country.realToNominal = 1;
  country.wageRate = 1;
  country.rentRate = 1;
  country.service.technology = 1;
  country.service.humanCapital = 1;
  return country;
}

// One outflow of an investor with these values, with a capital cost and a
// memory of its own.
double outflowAlone(int year, double savings, double smoothedIncome, double interestRate, double averageReturn,
                    double richLaggardIncome, double resourcePrice, double depreciationRate, double poorRentRate,
                    double fdiConsumptionShare, const FdiAccount& account) {
  CountryRecord investor;
  investor.savings = savings;
  investor.smoothedIncome = smoothedIncome;
  investor.interestRate = interestRate;
  investor.averageReturn = averageReturn;
  investor.fdiConsumptionShare = fdiConsumptionShare;
  ForeignReturnTerms terms;
  InvestmentMemory memory;
  return foreignInvestmentOutflow(year, investor, {richLaggardIncome, resourcePrice, depreciationRate, poorRentRate},
                                  account, terms, memory);
}

struct Investors {
  Countries country;  // [1..5] rich1 .. middle3
  InvestmentMemory memory;
  void collect(int year, FdiAccount& account, double resourcePrice, double poorRentRate) {
    collectForeignInvestment(year, account, country, {10, resourcePrice, 0.1, poorRentRate}, memory);
  }
};

// The five investors' shares, to the two decimals the FDI report shows.
void expectShares(const FdiAccount& account, const std::array<double, 6>& shown) {
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(account.sourceShare[k], shown[k], 0.005) << k;
}

TEST(ForeignAnnuity, CountsAtMostTwelveYearsOfOneOverTheDepreciationRate) {
  InvestmentMemory memory;
  struct Case {
    double depreciationRate;
    int years;
  };
  for (Case c : {Case{0.5, 2}, Case{0.3, 3}, Case{0.05, 12}, Case{1e-300, 12},
                 Case{2.0, 0}}) {
    // At a zero interest rate the sum is a plain geometric series.
    const double factor = 0.92 * (1 - c.depreciationRate);
    double expected = 0;
    double term = 1;
    for (int l = 0; l < c.years; ++l, term *= factor) expected += term;
    EXPECT_NEAR(foreignAnnuity(0, c.depreciationRate, memory), expected, 1e-12)
        << "depreciation " << c.depreciationRate;
  }
  EXPECT_NEAR(foreignAnnuity(0.25, 0.5, memory), 1 / 1.25 + 0.46 / (1.25 * 1.25), 1e-12);
}

// The annuities a run keeps are the very doubles a fresh computation gives,
// whichever rates come again and whichever change.
TEST(ForeignAnnuity, KeptAnnuitiesGiveTheSameBits) {
  InvestmentMemory kept;
  const double rates[][2] = {{0.05, 0.07}, {0.11, 0.07}, {0.05, 0.07}, {0.0731, 0.07},
                             {0.05, 0.5},  {0.05, 0.07}, {0.11, 0.5},  {0.08, 0.07}};
  for (int round = 0; round < 2; ++round) {
    for (const auto& rate : rates) {
      const double shared = foreignAnnuity(rate[0], rate[1], kept);
      InvestmentMemory nothingKept;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(shared),
                std::bit_cast<std::uint64_t>(foreignAnnuity(rate[0], rate[1], nothingKept)))
          << rate[0] << " " << rate[1];
    }
  }
}

TEST(ForeignInvestmentOutflow, StartingOutflowsWithZeroStockFollowIncomeThresholds) {
  struct Case {
    int year;
    double smoothedIncome;  // richLaggardIncome is 10
    double outflow;         // of savings 1000
  };
  const FdiAccount emptyAccount;
  for (Case c : {Case{2, 20, 20}, Case{2, 19.99, 10}, Case{24, 15, 10},
                 Case{24, 14.99, 5}, Case{10, 12, 5}, Case{10, 11.99, 0},
                 Case{1, 30, 0}, Case{25, 30, 0}}) {
    int year = c.year;
    EXPECT_DOUBLE_EQ(outflowAlone(year, 1000, c.smoothedIncome, 0.05, 0.1,
                                              10, 0.3, 0.1, 0.5, 0.5,
                                              emptyAccount),
                     c.outflow)
        << "year " << c.year << " income " << c.smoothedIncome;
  }
}

TEST(ForeignInvestmentOutflow, PositiveReturnCompetesWithTheSevenDomesticKinds) {
  int year = 10;
  // Capital cost 1, annuity at a zero interest rate over two years 1.46:
  // RF = 2 x 0.5 x 1.46 - 1 = 0.46.
  const double outflow = outflowAlone(year, 1000, 0, 0, 0.1, 10, 0.3, 0.5,
                                                  2, 0.5, unitCostAccount(50));
  EXPECT_NEAR(outflow, 0.46 / (0.7 + 0.46) * 1000, 1e-9);
  year = 1;
  EXPECT_EQ(outflowAlone(year, 1000, 0, 0, 0.1, 10, 0.3, 0.5, 2, 0.5,
                                     unitCostAccount(50)),
            0);
}

TEST(ForeignInvestmentOutflow, ANegativeAverageDomesticReturnCountsAsZero) {
  int year = 10;
  // RF = 0.46 as above. Taken as it stands, an average of -0.01 would send
  // 0.46 / 0.39 of savings, -0.0657... would divide by 0, and -0.1 would
  // turn the outflow into a withdrawal of 1.9 times savings.
  struct Case {
    double averageReturn;
    double outflow;  // of savings 1000
  };
  for (Case c : {Case{0.1, 0.46 / (0.7 + 0.46) * 1000}, Case{0, 1000}, Case{-0.01, 1000},
                 Case{-0.46 / 7, 1000}, Case{-0.1, 1000}}) {
    EXPECT_NEAR(outflowAlone(year, 1000, 0, 0, c.averageReturn, 10, 0.3, 0.5, 2, 0.5,
                                         unitCostAccount(50)),
                c.outflow, 1e-9)
        << "average return " << c.averageReturn;
  }
}

TEST(CollectForeignInvestment, YearOneSendsNothingAndResetsTheSourceValues) {
  int year = 1;
  Investors investors;
  for (int k = 1; k <= 5; ++k) investors.country[k] = investor(1000, 100);
  FdiAccount account;
  investors.collect(year, account, 0.3, 0.5);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(investors.country[k].fdiOutflow, 0);
    EXPECT_EQ(investors.country[k].savings, 1000);
  }
  EXPECT_EQ(account.stock, 0);
  EXPECT_EQ(account.pendingFunds, 0);
  EXPECT_EQ(account.sourceWageRate, 1);
  EXPECT_EQ(account.sourceRentRate, 1);
  EXPECT_EQ(account.sourceRealToNominal, 1);
  EXPECT_EQ(account.sourceInterestRate, 0);
  EXPECT_EQ(account.sourceTechnology, 1);
  EXPECT_EQ(account.sourceHumanCapital, 1);
  EXPECT_EQ(account.capitalCost, 1);
  expectShares(account, {0, 0.00, 0.00, 0.00, 0.00, 0.00});
}

TEST(CollectForeignInvestment, SharesOfStockPlusOutflowsAndWeightsOfPendingPlusOutflows) {
  int year = 10;
  Investors investors;
  // A zero poor rent rate makes RF = -1, so only the starting outflows flow:
  // rich1 and middle1 send 2 % of 1000 each.
  const std::array<double, 6> income{0, 20, 0, 20, 0, 0};
  const std::array<double, 6> holdings{0, 60, 0, 20, 20, 0};
  const std::array<double, 6> wage{0, 1, 2, 3, 4, 5};
  for (int k = 1; k <= 5; ++k) {
    investors.country[k] = investor(1000, income[k]);
    investors.country[k].fdiHoldings = holdings[k];
    investors.country[k].wageRate = wage[k];
    investors.country[k].realToNominal = 2;
    investors.country[k].rentRate = 0.1;
    investors.country[k].service.technology = 2;
    investors.country[k].service.humanCapital = 4;
  }
  FdiAccount account = unitCostAccount(100);
  account.pendingFunds = 20;
  investors.collect(year, account, 0.15, 0);

  EXPECT_EQ(investors.country[1].savings, 980);
  EXPECT_EQ(investors.country[2].savings, 1000);
  EXPECT_EQ(investors.country[3].savings, 980);
  EXPECT_EQ(account.stock, 140);
  EXPECT_EQ(account.pendingFunds, 60);
  const std::array<double, 6> share{0, 80.0 / 140, 0, 40.0 / 140, 20.0 / 140, 0};
  double wageRate = 0;
  for (int k = 1; k <= 5; ++k) {
    EXPECT_DOUBLE_EQ(account.sourceShare[k], share[k]) << k;
    wageRate += (share[k] * 20 + investors.country[k].fdiOutflow) / 60 * wage[k];
  }
  EXPECT_NEAR(account.sourceWageRate, wageRate, 1e-12);
  EXPECT_NEAR(account.sourceRentRate, 0.1, 1e-12);
  EXPECT_NEAR(account.sourceRealToNominal, 2, 1e-12);
  EXPECT_NEAR(account.sourceInterestRate, 0.05, 1e-12);
  // Valued at the investors' real prices: real rent 0.2 and real resource
  // price 0.3 cost 1 each, technology 2 and human capital 4 divide by 4.
  const double realWageTerm = std::sqrt(2 * wageRate / 0.5);
  EXPECT_NEAR(account.capitalCost, realWageTerm / 4, 1e-12);
}

TEST(CollectForeignInvestment, WithdrawalFromYear25RaisesSavingsAndLowersTheStock) {
  int year = 25;
  Investors investors;
  for (int k = 1; k <= 5; ++k) {
    investors.country[k] = investor(1000, 0);
    investors.country[k].averageReturn = 1;
    investors.country[k].fdiHoldings = 2000;
  }
  FdiAccount account = unitCostAccount(10000);
  // A poor rent rate of almost 0 gives RF close to -1, an outflow close to
  // -1 / (7 - 1) of savings.
  investors.collect(year, account, 0.3, 1e-9);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_NEAR(investors.country[k].fdiOutflow, -1000.0 / 6, 1e-3);
    EXPECT_EQ(investors.country[k].savings, 1000 - investors.country[k].fdiOutflow);
  }
  EXPECT_NEAR(account.stock, 10000 - 5000.0 / 6, 1e-2);
  EXPECT_NEAR(account.pendingFunds, -5000.0 / 6, 1e-2);
  expectShares(account, {0, 0.20, 0.20, 0.20, 0.20, 0.20});
}

TEST(CollectForeignInvestment, WithdrawalsBeyondTheStockKeepSharesAndSourceValues) {
  int year = 30;
  Investors investors;
  for (int k = 1; k <= 5; ++k) {
    investors.country[k] = investor(1000, 0);
    investors.country[k].averageReturn = 1;
  }
  FdiAccount account = unitCostAccount(100);
  account.sourceShare = {0, 0.1, 0.2, 0.3, 0.4, 0};
  account.capitalCost = 3;
  investors.collect(year, account, 0.3, 1e-9);
  EXPECT_LT(account.stock, 0);
  EXPECT_EQ(account.sourceShare[4], 0.4);
  EXPECT_EQ(account.sourceWageRate, 0.5);
  EXPECT_EQ(account.capitalCost, 3);
  expectShares(account, {0, 0.10, 0.20, 0.30, 0.40, 0.00});
}

TEST(CollectForeignInvestment, WeightsOfMixedSignKeepTheSourceValuesIfOneWouldNotBePositive) {
  // With RF close to -1, rich1 (average return 0.1) sends 1 / 0.3 of its
  // savings abroad and rich2 (average return 1) withdraws 1 / 6 of its own:
  // rich1's funds weight is about 1.76, rich2's about -0.76. A wage of 4 in
  // rich2 would make the weighted wage negative and the capital cost 0.
  struct Case {
    double rich2Wage;
    bool renewed;
  };
  for (Case c : {Case{4, false}, Case{1.2, true}}) {
    int year = 30;
    Investors investors;
    for (int k = 1; k <= 5; ++k) {
      investors.country[k] = investor(0, 0);
      investors.country[k].averageReturn = 1;
    }
    investors.country[1].averageReturn = 0.1;
    investors.country[1].savings = 300;
    investors.country[1].fdiHoldings = 5000;
    investors.country[2].savings = 3000;
    investors.country[2].fdiHoldings = 5000;
    investors.country[2].wageRate = c.rich2Wage;
    FdiAccount account = unitCostAccount(10000);
    account.pendingFunds = 100;
    account.sourceRealToNominal = 1;
    account.capitalCost = 3;
    investors.collect(year, account, 0.3, 1e-9);

    const double outflow1 = investors.country[1].fdiOutflow;
    const double outflow2 = investors.country[2].fdiOutflow;
    EXPECT_NEAR(outflow1, 1000, 1e-3);
    EXPECT_NEAR(outflow2, -500, 1e-3);
    const double funds = outflow1 + outflow2;
    EXPECT_EQ(account.stock, 10000 + funds);
    EXPECT_EQ(account.pendingFunds, 100 + funds);
    // The shares are renewed either way.
    EXPECT_DOUBLE_EQ(account.sourceShare[1], (5000 + outflow1) / (10000 + funds));
    EXPECT_DOUBLE_EQ(account.sourceShare[2], (5000 + outflow2) / (10000 + funds));
    const double weight1 = (account.sourceShare[1] * 100 + outflow1) / (funds + 100);
    const double weight2 = (account.sourceShare[2] * 100 + outflow2) / (funds + 100);
    const double weightedWage = weight1 * 1 + weight2 * c.rich2Wage;
    EXPECT_EQ(weightedWage > 0, c.renewed) << weightedWage;
    if (c.renewed) {
      EXPECT_NEAR(account.sourceWageRate, weightedWage, 1e-12);
      EXPECT_NEAR(account.capitalCost, std::sqrt(weightedWage / 0.5) * std::pow(1 / 0.2, 0.2),
                  1e-12);
    } else {
      EXPECT_EQ(account.sourceWageRate, 0.5);
      EXPECT_EQ(account.sourceRentRate, 0.2);
      EXPECT_EQ(account.sourceRealToNominal, 1);
      EXPECT_EQ(account.capitalCost, 3);
    }
  }
}

// A poor country whose three sectors have capital 1 and capital exponent 1,
// so that each sector's marginal value is its price times its output.
CountryRecord poorCountry(double serviceOutput, double industryOutput,
                          double resourceOutput) {
  CountryRecord country;
  country.service.output = serviceOutput;
  country.industry.output = industryOutput;
  country.resourceOutput = resourceOutput;
  country.service.capital = country.industry.capital = country.resourceCapital = 1;
  country.service.capitalExponent = country.industry.capitalExponent =
      country.resourceCapitalExponent = 1;
  return country;
}

// From year 25 the outflow share RF / (7 x a + RF) divides by 0 for an
// investor whose foreign return RF is -1 (no rent from the poor countries)
// and whose average domestic return a is 1/7: the stop names that investor.
TEST(CollectForeignInvestment, AZeroDenominatorOfTheOutflowShareNamesTheInvestor) {
  Investors investors;
  for (int k = 1; k <= 5; ++k) investors.country[k] = investor(1000, 100);
  investors.country[3].averageReturn = 1.0 / 7;
  FdiAccount account = unitCostAccount(50);
  RunContext context;
  context.year = 30;
  try {
    runWithArithmeticStops(context, [&] { investors.collect(30, account, 0.3, 0); });
    ADD_FAILURE() << "no stop";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, 200);
    EXPECT_EQ(std::string(error.what()), "division by zero in year 30, collectForeignInvestment, country middle1");
  }
}

TEST(PlaceForeignInvestment, SharesPendingFundsInProportionToTheSectorReturns) {
  FdiAccount account = unitCostAccount(500);
  account.pendingFunds = 100;
  // Capital cost 1 and, with depreciation 0.6 and interest 0, an annuity of
  // 1: the returns are value - 1, i.e. 2, 0 (floored), 1 and 0, 1, 0.
  const CountryRecord poor1 = poorCountry(3, 0.5, 2 / 0.3);
  const CountryRecord poor2 = poorCountry(1, 2, 1 / 0.3);
  InvestmentMemory memory;
  placeForeignInvestment(account, poor1, poor2, {.servicePrice = 1, .industryPrice = 1, .resourcePrice = 0.3},
                         0.6, memory);
  EXPECT_NEAR(account.serviceInflow[1], 50, 1e-9);
  EXPECT_EQ(account.industryInflow[1], 0);
  EXPECT_NEAR(account.resourceInflow[1], 25, 1e-9);
  EXPECT_NEAR(account.serviceInflow[2], 0, 1e-9);
  EXPECT_NEAR(account.industryInflow[2], 25, 1e-9);
  EXPECT_NEAR(account.resourceInflow[2], 0, 1e-9);
  EXPECT_EQ(account.pendingFunds, 0);
  EXPECT_EQ(account.stock, 500);
}

TEST(PlaceForeignInvestment, WithoutAnyPositiveReturnFundsWaitAndCountInTheStockAgain) {
  FdiAccount account = unitCostAccount(500);
  account.pendingFunds = 100;
  account.serviceInflow = {0, 7, 7};
  const CountryRecord poor = poorCountry(0, 0, 0);
  InvestmentMemory memory;
  placeForeignInvestment(account, poor, poor, {.servicePrice = 1, .industryPrice = 1, .resourcePrice = 0.3},
                         0.1, memory);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(account.serviceInflow[j], 0);
    EXPECT_EQ(account.industryInflow[j], 0);
    EXPECT_EQ(account.resourceInflow[j], 0);
  }
  EXPECT_EQ(account.pendingFunds, 100);
  EXPECT_EQ(account.stock, 600);
}

}  // namespace
