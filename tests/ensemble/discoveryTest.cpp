// Scenario discovery through the analysis: conditions read from the
// command line, the boxes found in an ensemble whose box is known, and the
// files and charts written.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <sys/wait.h>

#include <cstdlib>

#include "ensemble/analyse.h"
#include "analysis/discovery.h"
#include "ensembleSupport.h"
#include "sensitivitySamples.h"

namespace fs = std::filesystem;

namespace {

// A table of texts and the clauses they must parse to, then texts that must be refused. An empty
// clause list stands for "stopped", so the size check also covers that row.
TEST(DiscoveryCondition, ReadsComparisonsJoinedByAndAndStoppedAndRefusesTheRest) {
  using Kind = ConditionClause::Kind;
  struct Case {
    const char* text;
    std::vector<ConditionClause> clauses;
  };
  const Case good[] = {
      {"y < 3", {{Kind::below, "y", 3}}},
      {" poor1.gdpPerHead.102<=10 ", {{Kind::atMost, "poor1.gdpPerHead.102", 10}}},
      {"y > -1.5e3", {{Kind::above, "y", -1500}}},
      {"y >= 0", {{Kind::atLeast, "y", 0}}},
      {"a < 1 and b > 2", {{Kind::below, "a", 1}, {Kind::above, "b", 2}}},
      {"stopped", {}},
  };
  for (const Case& c : good) {
    DiscoveryCondition condition = parseCondition(c.text);
    ASSERT_EQ(condition.clauses.size(), c.clauses.size()) << c.text;
    // stops() must agree with having no clauses, which ties the word "stopped" to the empty list
    // and keeps it apart from a comparison.
    EXPECT_EQ(condition.stops(), c.clauses.empty()) << c.text;
    for (size_t i = 0; i < c.clauses.size(); ++i) {
      EXPECT_EQ(condition.clauses[i].kind, c.clauses[i].kind) << c.text;
      EXPECT_EQ(condition.clauses[i].outcome, c.clauses[i].outcome) << c.text;
      // Exact equality is fine here: the thresholds are whole numbers, so "-1.5e3" has to give
      // -1500 with no rounding.
      EXPECT_EQ(condition.clauses[i].threshold, c.clauses[i].threshold) << c.text;
    }
  }
  // The threshold itself is the one value that tells "<=" from "<": 3 satisfies y <= 3 and fails y
  // < 3.
  EXPECT_TRUE(parseCondition("y <= 3").clauses[0].holds(3));
  EXPECT_FALSE(parseCondition("y < 3").clauses[0].holds(3));
  // In turn: an operator that is not accepted, a missing value, a missing outcome, a word for a
  // number, text after the number, an infinite threshold, a misspelt "stopped", a dangling "and",
  // and "stopped" joined to a comparison.
  for (const char* bad : {"y = 3", "y <", "< 3", "y < three", "y < 3 4", "y < inf", "stoped", "y < 3 and",
                          "y < 3 and stopped"}) {
    EXPECT_THROW(parseCondition(bad), std::invalid_argument) << bad;
  }
}

// PRIM on random points of [0, 1]^3 (`runs` of them) with the cases where
// `isCase` says, through discover() on a table of its own.
Discovery discoveredOn(int runs, const std::function<bool(const std::vector<double>&)>& isCase,
                       const std::string& condition = "y > 0.5", int step = -1) {
  DiscoverySettings settings;
  settings.resamples = 20;
  settings.prim.step = step;
  DesignTable table;
  table.factorNames = {"x1", "x2", "x3"};
  OutcomeTable outcomes;
  outcomes.names = {"y", "z"};
  outcomes.values.resize(2);
  // The seed is fixed, so calls with the same number of runs see the same points, and tests can
  // compare boxes found under different conditions or steps.
  std::mt19937_64 random(9);
  for (int r = 0; r < runs; ++r) {
    DesignRun run;
    for (int f = 0; f < 3; ++f) {
      // The top 53 bits times 2^-53 give a double in [0, 1) that does not depend on the library,
      // whereas std::uniform_real_distribution may differ between implementations.
      run.factors.push_back(static_cast<double>(random() >> 11) * 0x1.0p-53);
    }
    // y is 1 or 0, so the default condition "y > 0.5" selects exactly the runs isCase accepts.
    outcomes.values[0].push_back(isCase(run.factors) ? 1 : 0);
    // z repeats x3, so a clause on z acts as a cut on the third factor.
    outcomes.values[1].push_back(run.factors[2]);
    table.runs.push_back(run);
  }
  std::vector<RunRecord> status(runs);
  for (RunRecord& s : status) {
    s.status = "completed";
  }
  return *discover(parseCondition(condition), table, status, outcomes, settings);
}

TEST(Discovery, CoveringFindsBothBoxesOfATwoBoxCaseAndNothingSignificantInNoise) {
  // Cases in x1 < 0.4, x2 < 0.4 and in x1 > 0.75, x3 > 0.75; 4000 runs.
  const Discovery two = discoveredOn(4000, [](const std::vector<double>& x) {
    // The boxes cannot overlap, since x1 is below 0.4 in one and above 0.75 in the other. They
    // hold about 0.4 * 0.4 = 16% and 0.25 * 0.25 = 6.25% of the points, some 640 and 250 of 4000
    // runs, and the checks below expect the larger one first.
    return (x[0] < 0.4 && x[1] < 0.4) || (x[0] > 0.75 && x[2] > 0.75);
  });
  // This has to be an ASSERT, because further[0] is read right after it.
  ASSERT_EQ(two.further.size(), 1u) << "two boxes, no third in what they leave";
  const PrimResult& first = two.prim;
  const PrimResult& second = two.further[0].prim;
  EXPECT_LT(two.pValue, 1e-6);
  EXPECT_LT(two.further[0].pValue, 1e-6);
  EXPECT_NEAR(first.box.box.high[0], 0.4, 0.03);
  EXPECT_NEAR(first.box.box.high[1], 0.4, 0.03);
  EXPECT_FALSE(first.restricts[2]);
  EXPECT_NEAR(second.box.box.low[0], 0.75, 0.03);
  EXPECT_NEAR(second.box.box.low[2], 0.75, 0.03);
  EXPECT_FALSE(second.restricts[1]);
  for (const PrimResult* box : {&first, &second}) {
    // Cases make up only about 22% of all runs, so a density above 0.9 shows that the box has
    // really isolated them.
    EXPECT_GT(box->box.density, 0.9);
  }
  // Stability must be high for the factors that bound a box and low for x3, which plays no part in
  // the first one.
  EXPECT_GE(two.stability[0], 0.9);
  EXPECT_GE(two.stability[1], 0.9);
  EXPECT_LE(two.stability[2], 0.2);
  EXPECT_GE(two.further[0].stability[0], 0.9);
  EXPECT_GE(two.further[0].stability[2], 0.9);

  // Cases at random, a fifth of the runs: no box is significant.
  std::mt19937_64 coin(4);
  // The lambda ignores the point and draws from its own generator, captured by reference so that
  // each run gets a new draw. The cases are therefore unrelated to the factors.
  const Discovery noise = discoveredOn(4000, [&](const std::vector<double>&) { return coin() % 5 == 0; });
  EXPECT_GE(noise.pValue, 0.05);
  EXPECT_TRUE(noise.further.empty());
}

TEST(Discovery, AConditionOverTwoOutcomesAndAStepOfTheTrajectory) {
  // y marks x1 > 0.5 and z is x3: the cases of "y > 0.5 and z < 0.4" lie in
  // x1 > 0.5, x3 < 0.4.
  const Discovery both =
      discoveredOn(3000, [](const std::vector<double>& x) { return x[0] > 0.5; }, "y > 0.5 and z < 0.4");
  EXPECT_NEAR(both.prim.box.box.low[0], 0.5, 0.03);
  EXPECT_NEAR(both.prim.box.box.high[2], 0.4, 0.03);
  EXPECT_FALSE(both.prim.restricts[1]);
  // Half the range of x1 times 0.4 of x3 makes 0.2 of the runs cases. The cast avoids an integer
  // division.
  EXPECT_NEAR(static_cast<double>(both.prim.cases) / both.prim.runs, 0.2, 0.03);
  // Step 3 of the trajectory in place of the best; no step beyond its end.
  auto half = [](const std::vector<double>& x) { return x[0] > 0.5; };
  const Discovery third = discoveredOn(3000, half, "y > 0.5 and z < 0.4", 3);
  EXPECT_EQ(third.prim.chosen, 3u);
  // An earlier step has peeled less away, so its box still holds more runs than the best one.
  EXPECT_GT(third.prim.box.runs, both.prim.box.runs);
  // The size comes from the trajectory of the two-clause condition, while this call peels for y
  // alone; the extra 50 leaves room for a trajectory of another length.
  EXPECT_THROW(discoveredOn(3000, half, "y > 0.5", static_cast<int>(both.prim.trajectory.size()) + 50),
               std::out_of_range);
}

// The helpers depend on each other in order: layOut() writes the ensemble into scratch, analysed()
// reads it and writes the results there, and box() reads those back.
struct DiscoveryRun : ::testing::Test {
  fs::path scratch;
  void SetUp() override { scratch = makeScratch("discovery"); }
  void TearDown() override { fs::remove_all(scratch); }

  // 800 blocks of random points on [0, 1]^3 (4000 runs) with y = 1 in the
  // box x1 > 0.6, x2 < 0.3 and 0 elsewhere; the runs with x3 above 0.8 stop.
  AnalysisDesign layOut() {
    const std::vector<FactorScale> scales(3, FactorScale{0, 1});
    Ensemble e = saltelliEnsemble(800, scales, [](const std::vector<double>& x) {
      return x[0] > 0.6 && x[1] < 0.3 ? 1.0 : 0.0;
    });
    std::map<long, int> stopped;
    for (size_t r = 0; r < e.runs.size(); ++r) {
      if (e.runs[r].factors[2] > 0.8) {
        // Runs are numbered from 1, so index 0 is run 1. About a fifth of the runs are entered
        // here.
        stopped[static_cast<long>(r) + 1] = 50;
      }
    }
    writeEnsembleDirectory(scratch, e, {"x1", "x2", "x3"}, stopped, 0);
    AnalysisDesign design;
    design.method = DesignMethod::saltelli;
    design.methodName = "saltelli";
    // Names, order and scales must match the factors written to the directory above.
    design.factors = {{"x1", scales[0]}, {"x2", scales[1]}, {"x3", scales[2]}};
    design.outcomes = {{"y", "y", "world"}};
    return design;
  }

  std::string analysed(const AnalysisDesign& design, const std::string& condition, bool charts = false) {
    AnalyseOptions options;
    options.bootstrap.resamples = 20;
    options.charts = charts;
    options.discover = std::make_shared<DiscoveryCondition>(parseCondition(condition));
    testing::internal::CaptureStdout();
    // EXPECT lets the function go on after a failure, so the capture is still ended below; ASSERT
    // would not compile in a function that returns a value.
    EXPECT_EQ(analyseEnsemble(scratch, design, options), 0);
    return testing::internal::GetCapturedStdout();
  }

  // discovery_box.csv by factor: low, high, restricted, quasi_p.
  std::map<std::string, std::vector<double>> box() {
    std::map<std::string, std::vector<double>> rows;
    auto lines = csvRows(scratch / "discovery_box.csv");
    EXPECT_EQ(lines.at(0), (std::vector<std::string>{"factor", "low", "high", "range_low", "range_high",
                                                     "restricted", "quasi_p", "stability", "box"}));
    // Reading stops at the first row of another box. Further boxes list the same factors and would
    // overwrite the entries of box 1.
    for (size_t i = 1; i < lines.size() && lines[i][8] == "1"; ++i) {
      rows[lines[i][0]] = {std::stod(lines[i][1]), std::stod(lines[i][2]), std::stod(lines[i][5]),
                           std::stod(lines[i][6])};
    }
    return rows;
  }
};

TEST_F(DiscoveryRun, AnOutcomeConditionFindsItsBoxAndNamesOnlyItsFactors) {
  std::string printed = analysed(layOut(), "y > 0.5");
  auto rows = box();
  EXPECT_NEAR(rows["x1"][0], 0.6, 0.02);
  EXPECT_NEAR(rows["x2"][1], 0.3, 0.02);
  EXPECT_EQ(rows["x1"][2], 1);
  EXPECT_EQ(rows["x2"][2], 1);
  EXPECT_EQ(rows["x3"][2], 0);
  EXPECT_LT(rows["x1"][3], 1e-6);
  EXPECT_NE(printed.find("Scenario discovery: y > 0.5"), std::string::npos) << printed;
  EXPECT_NE(printed.find("runs whose box restricts it too):\n    factor  box"), std::string::npos) << printed;
  auto trajectory = csvRows(scratch / "discovery_trajectory.csv");
  // Eight fixed columns and two for each of the three factors, 14 in all.
  EXPECT_EQ(trajectory.at(0).size(), 8u + 2 * 3);
  EXPECT_EQ(trajectory.at(1).at(3), "1");  // the whole range covers every case
}

TEST_F(DiscoveryRun, StoppedFindsWhereRunsStopAndTheChartsAreDrawn) {
  if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "gnuplot is not installed";
  }
  std::string printed = analysed(layOut(), "stopped", true);
  auto rows = box();
  EXPECT_NEAR(rows["x3"][0], 0.8, 0.02);
  EXPECT_EQ(rows["x3"][2], 1);
  // Stopping depends on x3 alone, so neither factor of the y box may be restricted.
  EXPECT_EQ(rows["x1"][2] + rows["x2"][2], 0);
  EXPECT_NE(printed.find("runs with a final status did not complete"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" discovery_tradeoff discovery_box\n"), std::string::npos) << printed;
  for (const char* chart : {"discovery_tradeoff.png", "discovery_box.svg"}) {
    EXPECT_TRUE(fs::is_regular_file(scratch / "charts" / chart)) << chart;
  }
}

TEST(DiscoveryCommand, AnUnknownOutcomeOrAMalformedConditionIsABadCommandLine) {
  fs::path scratch = makeScratch("discoveryCommand");
  fs::path design = scratch / "design.toml";
  writeText(design, "world = \"w\"\n[sampling]\nmethod = \"lhs\"\nsamples = 4\n[[factor]]\nname = \"x\"\n"
                    "input = \"world.depreciationRate\"\nchange = \"set\"\nrange = [0.05, 0.06]\n[[outcome]]\n"
                    "name = \"y\"\nvariable = \"gdpPerHead\"\ncountry = \"poor1\"\nyear = 102\n");
  ProgramRun laidOut = runEnsemble({"design", design.string(), (scratch / "ens").string()});
  ASSERT_EQ(laidOut.exitCode, 0) << laidOut.errors;
  // Tables with only a header are enough for these refusals, which concern the condition and not
  // the runs.
  writeText(scratch / "ens" / "status.csv", "run,status,exit_code,year\n");
  writeText(scratch / "ens" / "outcomes.csv", "run,outcome,value\n");
  ProgramRun unknown = runEnsemble({"analyse", (scratch / "ens").string(), "--discover", "z < 3"});
  EXPECT_EQ(unknown.exitCode, 64);
  EXPECT_NE(unknown.errors.find("--discover: no outcome 'z' (the outcomes: y)"), std::string::npos)
      << unknown.errors;
  ProgramRun malformed = runEnsemble({"analyse", (scratch / "ens").string(), "--discover", "y = 3"});
  EXPECT_EQ(malformed.exitCode, 64);
  EXPECT_NE(malformed.errors.find("expected 'OUTCOME < VALUE'"), std::string::npos) << malformed.errors;
  // The first clause is valid, so this fails only if the outcomes of later clauses are looked up
  // too.
  ProgramRun secondUnknown =
      runEnsemble({"analyse", (scratch / "ens").string(), "--discover", "y < 3 and z > 1", "--no-charts"});
  EXPECT_EQ(secondUnknown.exitCode, 64);
  EXPECT_NE(secondUnknown.errors.find("no outcome 'z'"), std::string::npos) << secondUnknown.errors;
  // A step beyond the trajectory's end: four runs, two of them cases.
  writeText(scratch / "ens" / "status.csv", "run,status,exit_code,year\n1,completed,0,\n2,completed,0,\n"
                                            "3,completed,0,\n4,completed,0,\n");
  // y < 3 holds for runs 1 and 3, with values 1 and 2, and not for runs 2 and 4.
  writeText(scratch / "ens" / "outcomes.csv", "run,outcome,value\n1,y,1\n2,y,5\n3,y,2\n4,y,6\n");
  ProgramRun beyond =
      runEnsemble({"analyse", (scratch / "ens").string(), "--discover", "y < 3", "--box", "99", "--no-charts"});
  EXPECT_EQ(beyond.exitCode, 64);
  // The match ends before the number of the last step, so it does not depend on how far the
  // peeling goes.
  EXPECT_NE(beyond.errors.find("--box 99: the peeling trajectory has steps 0 to "), std::string::npos)
      << beyond.errors;
  fs::remove_all(scratch);
}

}  // namespace
