// Each policy of a crossed ensemble over its scenarios: spread, the share
// meeting a condition and the regret against each scenario's best policy.
#include "analysis/policySummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

TEST(PolicySummary, RegretCountsFromEachScenariosBestPolicy) {
  // Three scenarios under two policies; policy 2 has no value in scenario 3.
  AnalysisDesign design;
  // The first factor is the uncertainty that makes a scenario; the one after it is a lever, which
  // the rows report per policy.
  design.uncertainties = 1;
  design.factors = {{"u", {}}, {"lever", {}}};
  design.policyNames = {"early", "late"};
  DesignTable table;
  const double none = std::numeric_limits<double>::quiet_NaN();
  // In run order, the two policies alternating: early has 1, 5 and 2, late has 3, 4 and no value.
  const double values[] = {1.0, 3.0, 5.0, 4.0, 2.0, none};
  for (int run = 1; run <= 6; ++run) {
    // Runs 1 and 2 are scenario 1, runs 5 and 6 scenario 3; odd runs take policy 1, even runs
    // policy 2.
    const int scenario = (run + 1) / 2, policy = 2 - run % 2;
    table.rowOfRun.add(run);
    table.runs.push_back({scenario, policy, {0.1 * scenario, policy == 1 ? 1.0 : 20.0}, {}});
  }
  const std::vector<double> column(std::begin(values), std::end(values));
  const auto condition = std::make_shared<const DiscoveryCondition>(parseCondition("catch_up > 2.5"));
  const PolicyTable higher = summarisePolicies(design, table, "catch_up", column, {condition}, Better::higher);
  ASSERT_EQ(higher.rows.size(), 2u);
  const PolicyRow& early = higher.rows[0];
  const PolicyRow& late = higher.rows[1];
  EXPECT_EQ(early.name, "early");
  EXPECT_EQ(early.levers, std::vector<double>{1.0});
  EXPECT_EQ(early.scenarios, 3);
  // The NaN of run 6 takes scenario 3 out of late's count, while early keeps it.
  EXPECT_EQ(late.scenarios, 2);
  EXPECT_EQ(early.mean, (1.0 + 5.0 + 2.0) / 3);
  EXPECT_EQ(early.median, 2.0);
  EXPECT_EQ(early.p5, 1.0 + 0.05 * 2 * 1.0);  // between the two lowest of three
  // Of 1, 5 and 2 only 5 exceeds 2.5.
  EXPECT_EQ(*early.meets, 1.0 / 3);
  // Both 3 and 4 meet it, and the missing value does not count as a miss.
  EXPECT_EQ(*late.meets, 1.0);
  // Only the scenarios 1 and 2 have both policies: best 3 and 5.
  EXPECT_EQ(early.regretScenarios, 2);
  // Early is 2 short of late's 3 in scenario 1 and is itself the best in scenario 2.
  EXPECT_EQ(early.meanRegret, (2.0 + 0.0) / 2);
  EXPECT_EQ(early.maxRegret, 2.0);
  EXPECT_EQ(late.meanRegret, (0.0 + 1.0) / 2);
  const PolicyTable lower = summarisePolicies(design, table, "catch_up", column, {}, Better::lower);
  // With lower values better the best are 1 and 4, so early regrets 0 and 1, late 2 and 0.
  EXPECT_EQ(lower.rows[0].maxRegret, 1.0);
  EXPECT_EQ(lower.rows[1].maxRegret, 2.0);
  // Without a condition the share is absent, not zero.
  EXPECT_FALSE(lower.rows[0].meets);

  std::ostringstream csv;
  writePolicyCsv(csv, design, {higher});
  // The percentiles interpolate between neighbours: early's p95 lies 0.9 of the way from 2 to 5,
  // late's p5 0.05 of the way from 3 to 4. The numbers are compared as text, so a change in the
  // order of the arithmetic can alter the last digits.
  EXPECT_EQ(csv.str(),
            "outcome,policy,name,lever,scenarios,mean,p5,median,p95,condition,meets,mean_regret,max_regret\n"
            "catch_up,1,early,1,3,2.6666666666666665,1.1,2,4.699999999999999,catch_up > 2.5,0.3333333333333333,1,2\n"
            "catch_up,2,late,20,2,3.5,3.05,3.5,3.95,catch_up > 2.5,1,0.5,1\n");
}

// A condition belongs to an outcome when all its clauses compare that one; a second outcome, or a
// bare word without a comparison, gives no name. The share then needs every clause to hold for the
// same value.
TEST(PolicySummary, AConditionMeetsItsOneOutcomeInEveryClause) {
  EXPECT_EQ(conditionOutcome(parseCondition("catch_up > 1 and catch_up <= 5")), "catch_up");
  EXPECT_EQ(conditionOutcome(parseCondition("catch_up > 1 and passes < 60")), "");
  EXPECT_EQ(conditionOutcome(parseCondition("stopped")), "");
  AnalysisDesign design;
  design.uncertainties = 1;
  design.factors = {{"u", {}}, {"lever", {}}};
  DesignTable table;
  // Three scenarios under a single policy, each run a scenario of its own.
  for (int run = 1; run <= 3; ++run) {
    table.rowOfRun.add(run);
    table.runs.push_back({run, 1, {0.1 * run, 1.0}, {}});
  }
  const auto band = std::make_shared<const DiscoveryCondition>(parseCondition("catch_up > 1 and catch_up <= 5"));
  // 0.5 fails the first clause and 7 the second; 3 passes both, which gives one of three.
  const PolicyTable rows = summarisePolicies(design, table, "catch_up", {0.5, 3.0, 7.0}, {band}, Better::higher);
  EXPECT_EQ(*rows.rows[0].meets, 1.0 / 3);
}

}  // namespace
