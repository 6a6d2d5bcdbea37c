#include <gtest/gtest.h>

#include "support/caseName.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "investment/investmentAllocation.h"
#include "investment/investmentReturns.h"
#include "investment/sampleCountry.h"
#include "welfare/pollution.h"
#include "welfare/welfare.h"

namespace {

struct Planned {
  CountryRecord before, after;
  std::vector<int> passes;      // as the planner told them, in order
  std::vector<double> trials;   // the research trial amount of each pass
  int toldDoneAfter = -1;       // passes told when the end of the passes was told
  std::vector<double> numbers;  // the nine numbers of the investment report
  double amountSum() const {
    double sum = 0;
    for (int i = 0; i < 7; ++i) sum += numbers[i];
    return sum;
  }
};

// Plans `country` once, capturing what the planner tells as it goes.
Planned plan(const CountryRecord& country, const PlanningWorld& world = sampleWorld(),
             InvestmentMemory& memory = sharedMemory()) {
  Planned result{country, country, {}, {}, -1, {}};
  auto passBegun = [&](int pass, double researchTrial) {
    result.passes.push_back(pass);
    result.trials.push_back(researchTrial);
  };
  auto passesDone = [&] { result.toldDoneAfter = static_cast<int>(result.passes.size()); };
  allocate(result.after, {passBegun, passesDone}, world, 2, memory);
  const CountryRecord& a = result.after;
  result.numbers = {a.serviceInvestment,  a.industryInvestment, a.resourceInvestment,
                    a.educationInvestment, a.explorationSpending, a.researchSpending,
                    a.abatementSpending,   a.savings,           a.savings / a.realGdp};
  return result;
}

std::vector<std::uint64_t> bitsOf(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits;
  for (double value : values) bits.push_back(std::bit_cast<std::uint64_t>(value));
  return bits;
}

class Allocation : public testing::Test {
 protected:
  CountryRecord country = sampleCountry();
};

// A country whose every investment is worthless: no output at all, so
// neither capital, education, exploration nor research brings anything,
// and an environment so large that abatement does not count either.
CountryRecord idleCountry() {
  CountryRecord c = sampleCountry();
  c.service.output = 0;
  c.industry.output = 0;
  c.resourceOutput = 0;
  c.resourceProductivity = 0;
  c.environmentCapacity = 1e12;
  return c;
}

TEST_F(Allocation, TellsEachPassBeforeItRunsAndThenTheEnd) {
  const Planned p = plan(country);
  EXPECT_EQ(p.passes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(p.toldDoneAfter, 7);
  // The first trial is 40 % of the savings; each later one moves halfway to
  // the amount the pass before allocated.
  EXPECT_EQ(p.trials[0], 0.4 * country.savings);
  EXPECT_NE(p.trials[1], p.trials[0]);
}

// The sample cuts exploration only; with a higher smoothed research level
// the last research slices stop paying and 40 % of the research money is
// cut, with a lower wage (cheaper exploration) without an exploration cut.
struct CutCase {
  const char* what;
  double wageRate, smoothedResearch;
  bool researchCut;
};

class Cuts : public testing::TestWithParam<CutCase> {
 protected:
};

TEST_P(Cuts, MoveMoneyToTheOtherKindsAndLoseNone) {
  const CutCase& t = GetParam();
  SCOPED_TRACE(t.what);
  CountryRecord c = sampleCountry();
  c.wageRate = t.wageRate;
  c.smoothedResearch = t.smoothedResearch;
  const Planned p = plan(c);
  const CountryRecord& a = p.after;
  EXPECT_EQ(a.savings, p.before.savings);
  EXPECT_EQ(a.consumption, p.before.consumption);
  EXPECT_NEAR(a.educationInvestment + a.serviceInvestment + a.industryInvestment +
                  a.resourceInvestment + a.explorationSpending + a.researchSpending +
                  a.abatementSpending,
              a.savings, 1e-9 * a.savings);
  if (t.researchCut) {
    // The research money of the last pass is close to its last trial amount.
    const double lastTrial = p.trials.at(6);
    EXPECT_LT(a.researchSpending, 0.7 * lastTrial);
    EXPECT_GT(a.researchSpending, 0.5 * lastTrial);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, Cuts,
    testing::Values(CutCase{"exploration cut", 60.89, 450, false},
                    CutCase{"research cut", 10, 2000, true},
                    CutCase{"exploration and research cut", 60.89, 3000, true}),
    NameFromWhat());

// A run's calls share what they compute with the same operands (the
// annuity, the powers of 1 - delta): a call after others, with rates
// repeated and changed, plans to the last bit as a call on its own does.
TEST_F(Allocation, CallsSharingTheRunsMemoryPlanAsCallsOnTheirOwn) {
  InvestmentMemory memory;
  const struct {
    double interestRate, depreciationRate, humanCapital;
  } calls[] = {{0.05, 0.07, 3.72}, {0.11, 0.07, 3.72}, {0.05, 0.07, 2.5},
               {0.08, 0.07, 3.72}, {0.05, 0.05, 3.72}, {0.05, 0.07, 3.72}};
  for (const auto& call : calls) {
    CountryRecord c = country;
    c.interestRate = call.interestRate;
    c.service.humanCapital = c.industry.humanCapital = c.resourceHumanCapital = call.humanCapital;
    PlanningWorld world = sampleWorld();
    world.depreciationRate = call.depreciationRate;
    const Planned shared = plan(c, world, memory);
    InvestmentMemory nothingKept;
    const Planned alone = plan(c, world, nothingKept);
    EXPECT_EQ(bitsOf(shared.numbers), bitsOf(alone.numbers))
        << call.interestRate << " " << call.depreciationRate;
    EXPECT_EQ(bitsOf(shared.trials), bitsOf(alone.trials));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(shared.after.averageReturn),
              std::bit_cast<std::uint64_t>(alone.after.averageReturn));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(shared.after.researchSpending),
              std::bit_cast<std::uint64_t>(alone.after.researchSpending));
  }
}

TEST_F(Allocation, NoSavingsAllocateNothing) {
  country.savings = 0;
  const Planned p = plan(country);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.numbers[i], 0) << i;
  EXPECT_EQ(p.trials, std::vector<double>(7, 0.0));
  // No search ran, so abatement and research end at (0 + 1) / 2.
  InvestmentContext context = planningContext(country);
  const SectorReturns s = sectorReturns(context);
  auto floor0 = [](double r) { return r < 0 ? 0 : r; };
  EXPECT_DOUBLE_EQ(p.after.averageReturn,
                   (floor0(s.industry) + floor0(s.service) + floor0(s.resource) + 0.5 + 0.5) / 7);
  EXPECT_EQ(p.after.consumption, country.consumption);
}

TEST_F(Allocation, WhenNothingPaysTheSavingsAreConsumed) {
  const Planned p = plan(idleCountry());
  const CountryRecord& a = p.after;
  EXPECT_EQ(a.savings, 0);
  EXPECT_EQ(a.consumption, (1 - a.educationShare) * a.realGdp);
  for (double amount : {a.educationInvestment, a.serviceInvestment, a.industryInvestment,
                        a.resourceInvestment, a.explorationSpending, a.researchSpending,
                        a.abatementSpending}) {
    EXPECT_EQ(amount, 0);
  }
  EXPECT_DOUBLE_EQ(a.averageReturn, 1.0 / 7);
  EXPECT_EQ(p.passes.size(), 7u);
}

// Only abatement pays (a small, dirty environment of a rich country), and
// its top slices do not: the money cut has no other kind to go to.
TEST_F(Allocation, ACutWithNoOtherKindIsConsumed) {
  CountryRecord c = idleCountry();
  c.environmentCapacity = 2000;
  c.smoothedIncome = 100;
  const Planned p = plan(c);
  const CountryRecord& a = p.after;
  EXPECT_GT(a.abatementSpending, 0);
  EXPECT_LT(a.savings, p.before.savings);
  EXPECT_NEAR(a.abatementSpending, a.savings, 1e-9 * a.savings);
  EXPECT_NEAR(a.consumption - p.before.consumption, p.before.savings - a.savings,
              1e-9 * p.before.savings);

  // All savings went to abatement; what is kept is the top of the last 1 %
  // step that paid for itself: the step above it does not (the average
  // return of the other kinds is 0 here).
  const PlanningWorld w = sampleWorld();
  const double SA = p.before.savings;
  const double P = pollutionEmissions(0, c.consumption, c.population, c.smoothedIncome,
                                      w.richLaggardIncome, w.middleIncome);
  auto left = [&](double share) { return (1 - abatedShare(share * SA / P)) * P; };
  auto stepReturn = [&](double from, double to) {
    return consumptionEquivalent(c.consumption, c.population, left(to), left(from),
                                 c.smoothedIncome, w.welfareIncomeBase,
                                 c.environmentCapacity) /
               (SA * 0.01) -
           1;
  };
  const double kept = a.abatementSpending / SA;
  EXPECT_LE(stepReturn(kept, kept + 0.01), 0);
  EXPECT_GT(stepReturn(kept - 0.01, kept), 0);
}

}  // namespace
