#include <gtest/gtest.h>

#include <cmath>

#include "investment/foreignInvestment.h"
#include "investment/investmentReturns.h"
#include "investment/sampleCountry.h"
#include "model/power.h"
#include "model/runError.h"
#include "support/arithmeticStop.h"
#include "welfare/welfare.h"

namespace {

class Returns : public testing::Test {
 protected:
  InvestmentContext fresh() { return planningContext(country, world); }
  CountryRecord country = sampleCountry();
  PlanningWorld world = sampleWorld();
};

// ---- capital annuity -------------------------------------------------------

double plainAnnuity(double delta, double r, double terms) {
  double sum = 0;
  for (double L = 1; L <= terms; L += 1) {
    sum = sum + Power(1 - delta, L - 1) * Power(1 + r, -L);
  }
  return sum;
}

TEST(CapitalAnnuity, RunsOverTheWholeYearsOfOneOverTheDepreciationRate) {
  InvestmentMemory memory;
  EXPECT_EQ(capitalAnnuity(0.25, 0.05, memory), plainAnnuity(0.25, 0.05, 4));
  EXPECT_NEAR(capitalAnnuity(0.25, 0.05, memory),
              1 / 1.05 + 0.75 / std::pow(1.05, 2) + 0.5625 / std::pow(1.05, 3) +
                  0.421875 / std::pow(1.05, 4),
              1e-14);
  EXPECT_EQ(capitalAnnuity(0.3, 0.05, memory), plainAnnuity(0.3, 0.05, 3));  // 3.33 years
  EXPECT_EQ(capitalAnnuity(1.5, 0.05, memory), 0);  // not one whole year
  EXPECT_EQ(capitalAnnuity(1.0, 0.05, memory), 0);  // one year, of which nothing is left
}

TEST(CapitalAnnuity, StoppingWhenTermsNoLongerCountChangesNoBit) {
  InvestmentMemory memory;
  // 2000 terms, of which the last several hundred no longer change the sum.
  EXPECT_EQ(capitalAnnuity(0.0005, 0.05, memory), plainAnnuity(0.0005, 0.05, 2000));
  EXPECT_EQ(capitalAnnuity(0.0005, -0.0002, memory), plainAnnuity(0.0005, -0.0002, 2000));
  // A trillion terms: must end, near the sum of the endless series.
  EXPECT_NEAR(capitalAnnuity(1e-12, 0.05, memory), 1 / (0.05 + 1e-12), 1e-9);
}

// Sum over L = 1..n of q^(L-1) / (1 + r), q = (1 - delta) / (1 + r), in long
// double: the annuity in closed form, with the bases 1 - delta and 1 + r
// rounded to double as the terms have them.
double closedAnnuity(double delta, double r, double n) {
  const long double kept = 1 - delta, grown = 1 + r;
  if (kept == grown) return static_cast<double>(n / grown);
  const long double qn = std::pow(kept / grown, static_cast<long double>(n));
  return static_cast<double>((1 - qn) / ((grown - kept) / grown) / grown);
}

TEST(CapitalAnnuity, PastAMillionTermsTheRestIsSummedInClosedForm) {
  InvestmentMemory memory;
  // Exactly a million terms are still summed one by one.
  EXPECT_EQ(capitalAnnuity(1e-6, 1e-9, memory), plainAnnuity(1e-6, 1e-9, 1e6));
  // These ran for hours or days term by term (the terms stay too large to
  // stop on); now they end at once, at the sum of all the terms.
  struct Case { double delta, r; };
  for (const Case c : {Case{1e-12, 0}, Case{1e-12, 1e-9}, Case{1e-12, -1e-13},
                       Case{1e-12, -1e-12}, Case{1e-8, 1e-7}, Case{2e-7, 3e-7}}) {
    const double terms = std::trunc(1 / c.delta);
    const double expected = closedAnnuity(c.delta, c.r, terms);
    EXPECT_NEAR(capitalAnnuity(c.delta, c.r, memory), expected, 1e-12 * expected)
        << "delta " << c.delta << ", r " << c.r;
  }
  // 2 million terms: the closed-form rest agrees with the plain sum.
  EXPECT_NEAR(capitalAnnuity(5e-7, 1e-8, memory), plainAnnuity(5e-7, 1e-8, 2e6), 1e-9 * 2e6);
}

// The foreign annuity at the same rates leaves its discounts (1 + r)^-p for
// the capital annuity's first terms: the same bits as without them, whether
// the capital annuity has fewer years than the foreign one's 12, as many or
// more, and none taken from a foreign annuity at other rates.
TEST(CapitalAnnuity, DiscountsOfTheForeignAnnuityGiveTheSameBits) {
  struct Case { double delta, r; };
  for (const Case c : {Case{0.07, 0.05}, Case{0.25, 0.11}, Case{1.0 / 12, 0.03},
                       Case{0.05, 0.0731}, Case{0.0005, -0.0002}, Case{0.5, -0.3}}) {
    InvestmentMemory afterForeign;
    foreignAnnuity(c.r, c.delta, afterForeign);
    foreignAnnuity(c.r + 0.01, c.delta, afterForeign);
    foreignAnnuity(c.r, c.delta / 2, afterForeign);
    const double expected = plainAnnuity(c.delta, c.r, std::trunc(1 / c.delta));
    EXPECT_EQ(capitalAnnuity(c.delta, c.r, afterForeign), expected)
        << "delta " << c.delta << ", r " << c.r;
    EXPECT_EQ(capitalAnnuity(c.delta, c.r + 0.02, afterForeign),
              plainAnnuity(c.delta, c.r + 0.02, std::trunc(1 / c.delta)));
  }
}

// A planning call shares the logarithms of 1 + r and of the human capital
// between its capital cost, its annuity and the returns that follow, and
// finds the same doubles as the plain formulas.
TEST_F(Returns, SharedLogarithmsLeaveCapitalCostAndAnnuityAsThePlainFormulas) {
  InvestmentMemory memory;
  ExplorationFactors exploration;
  InvestmentContext context = makeInvestmentContext(2, country, world, memory, exploration);
  EXPECT_EQ(context.capitalUnitCost,
            Power(country.wageRate / 0.5, 0.5) * Power(country.rentRate / 0.2, 0.2) *
                Power(world.prices.resourcePrice / 0.3, 0.3) /
                (country.industry.technology * Power(country.service.humanCapital, 0.5)));
  EXPECT_EQ(context.capitalAnnuity, plainAnnuity(world.depreciationRate, country.interestRate,
                                                 std::trunc(1 / world.depreciationRate)));
  EXPECT_EQ(context.interestGrowth.raisedTo(5), Power(1 + country.interestRate, 5));
  EXPECT_EQ(context.humanCapitalBase.power(country.service.humanCapital, 0.8),
            Power(country.service.humanCapital, 0.8));
}

// ---- sector returns ------------------------------------------------------

TEST_F(Returns, ADepreciationRateAboveOneMakesEveryCapitalReturnMinusOne) {
  world.depreciationRate = 1.2;
  InvestmentContext context = planningContext(country, world);
  const SectorReturns r = sectorReturns(context);
  EXPECT_EQ(r.service, -1);
  EXPECT_EQ(r.industry, -1);
  EXPECT_EQ(r.resource, -1);
}

// An income at which the environment weight is 0.45 to the last bit.
double incomeForWeight045(double base) {
  double income = std::log(0.5) / std::log(base);
  for (int step = 0; step < 1000; ++step) {
    for (double candidate : {income, std::nextafter(income, 0.0)}) {
      if (environmentWeight(base, candidate) == 0.45) return candidate;
    }
    income = std::nextafter(income, 1e300);
  }
  return std::nan("");
}

TEST_F(Returns, IndustryPaysForPollutionOnlyAboveWeight045) {
  const double atThreshold = incomeForWeight045(world.welfareIncomeBase);
  ASSERT_FALSE(std::isnan(atThreshold));
  auto industryReturn = [&](double income) {
    CountryRecord c = country;
    c.smoothedIncome = income;
    InvestmentContext context = planningContext(c, world);
    return sectorReturns(context).industry;
  };
  const double uncharged = industryReturn(0);  // weight 0.1
  EXPECT_EQ(industryReturn(atThreshold), uncharged);
  EXPECT_LT(industryReturn(atThreshold * 1.001), uncharged);
}

// ---- the amount-dependent returns ---------------------------------------

TEST_F(Returns, ATrialAmountOfZeroGivesZero) {
  InvestmentContext context = planningContext(country, world);
  EXPECT_EQ(educationReturn(context, 0), 0);
  EXPECT_EQ(explorationReturn(context, 0), 0);
  EXPECT_EQ(researchReturn(context, 0), 0);
  EXPECT_EQ(abatementReturn(context, 0), 0);
  EXPECT_GT(context.latestEmissions, 0);  // computed all the same
}

TEST_F(Returns, ZeroEmissionsStopTheRunEvenWithoutAbatementSpending) {
  country.industry.output = 0;
  country.consumption = 0;
  InvestmentContext context = planningContext(country, world);
  EXPECT_EQ(arithmeticStopNumber([&] { abatementReturn(context, 0); }), divisionByZero);
}

TEST_F(Returns, DiscoveriesAreContinuousWhereSpendingEqualsTheUnitCost) {
  country.cumulativeDiscoveries = 500000;
  InvestmentContext context = planningContext(country, world);
  discoveries(context, 1);
  const double U = context.explorationUnitCost;
  const double f = Power(0.1, 0.25);
  EXPECT_NEAR(discoveries(context, U), f, 1e-15);
  EXPECT_NEAR(discoveries(context, std::nextafter(U, 0.0)), f, 1e-15);
  EXPECT_NEAR(discoveries(context, U / 4), f / 4, 1e-15);
  EXPECT_NEAR(discoveries(context, 4 * U), std::pow(4, 0.6) * f, 1e-14);
}

TEST_F(Returns, InYearOneAverageEducationSpendingIsThisYearsAlone) {
  // The history would lower the average a lot if it were counted.
  for (int i = 1; i <= 12; ++i) country.educationHistory[i] = 1;
  InvestmentContext first = planningContext(country, world, 1);
  const double yearOne = educationReturn(first, 500);
  // From year 2 on eleven stored years and this one are averaged: with all
  // stored years equal to this year's spending the return is the same.
  const double current = country.realGdp * country.educationShare / country.pop6to17;
  for (int i = 1; i <= 12; ++i) country.educationHistory[i] = current;
  InvestmentContext later = planningContext(country, world, 2);
  EXPECT_NEAR(educationReturn(later, 500), yearOne, 1e-12);
  EXPECT_GT(yearOne, 0);
}

TEST_F(Returns, SmallResearchAmountsReuseTheLatestGainOfTheCall) {
  InvestmentContext context = planningContext(country, world);
  EXPECT_EQ(researchReturn(context, 0.5), -1);  // no gain computed yet
  EXPECT_EQ(researchReturn(context, 0.0000005), 0);

  InvestmentContext fresh = planningContext(country, world);
  const double gain = researchGain(fresh, 800, 0);
  EXPECT_EQ(researchReturn(context, 800), gain / 800 - 1);
  EXPECT_EQ(researchReturn(context, 0.5), gain / 0.5 - 1);
}

// The research cut-back search asks for each level twice in a row; the
// gains kept from one question must give the same bits as a fresh call.
TEST_F(Returns, KeptResearchGainsGiveTheSameBits) {
  InvestmentContext context = planningContext(country, world);
  const double SR = 1700;
  InvestmentContext other = fresh();
  EXPECT_EQ(researchReturn(context, 900), researchReturn(other, 900));
  for (int k = 1; k < 40; ++k) {
    const double high = (0.6 + 0.01 * k) * SR, low = ((k - 1) * 0.01 + 0.6) * SR;
    InvestmentContext once = fresh();
    ASSERT_EQ(researchGain(context, high, low), researchGain(once, high, low)) << k;
  }
}

}  // namespace
