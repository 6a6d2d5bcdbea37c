// Scenario discovery through the analysis: conditions read from the
// command line, the boxes found in an ensemble whose box is known, and the
// files and charts written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "ensemble/analyse.h"
#include "analysis/discovery.h"
#include "ensembleSupport.h"
#include "sensitivitySamples.h"

namespace fs = std::filesystem;

namespace {

TEST(DiscoveryCondition, ReadsComparisonsAndStoppedAndRefusesTheRest) {
  struct Case {
    const char* text;
    DiscoveryCondition::Kind kind;
    const char* outcome;
    double threshold;
  };
  const Case good[] = {
      {"y < 3", DiscoveryCondition::Kind::below, "y", 3},
      {" poor1.gdpPerHead.102<=10 ", DiscoveryCondition::Kind::atMost, "poor1.gdpPerHead.102", 10},
      {"y > -1.5e3", DiscoveryCondition::Kind::above, "y", -1500},
      {"y >= 0", DiscoveryCondition::Kind::atLeast, "y", 0},
      {"stopped", DiscoveryCondition::Kind::stopped, "", 0},
  };
  for (const Case& c : good) {
    DiscoveryCondition condition = parseCondition(c.text);
    EXPECT_EQ(condition.kind, c.kind) << c.text;
    EXPECT_EQ(condition.outcome, c.outcome) << c.text;
    EXPECT_EQ(condition.threshold, c.threshold) << c.text;
  }
  EXPECT_TRUE(parseCondition("y <= 3").holds(3));
  EXPECT_FALSE(parseCondition("y < 3").holds(3));
  for (const char* bad : {"y = 3", "y <", "< 3", "y < three", "y < 3 4", "y < inf", "stoped"}) {
    EXPECT_THROW(parseCondition(bad), std::invalid_argument) << bad;
  }
}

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
        stopped[static_cast<long>(r) + 1] = 50;
      }
    }
    writeEnsembleDirectory(scratch, e, {"x1", "x2", "x3"}, stopped, 0);
    AnalysisDesign design;
    design.method = DesignMethod::saltelli;
    design.methodName = "saltelli";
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
    EXPECT_EQ(analyseEnsemble(scratch, design, options), 0);
    return testing::internal::GetCapturedStdout();
  }

  // discovery_box.csv by factor: low, high, restricted, quasi_p.
  std::map<std::string, std::vector<double>> box() {
    std::map<std::string, std::vector<double>> rows;
    auto lines = csvRows(scratch / "discovery_box.csv");
    EXPECT_EQ(lines.at(0), (std::vector<std::string>{"factor", "low", "high", "range_low", "range_high",
                                                     "restricted", "quasi_p"}));
    for (size_t i = 1; i < lines.size(); ++i) {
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
  EXPECT_NE(printed.find("It restricts:\n    factor  box"), std::string::npos) << printed;
  auto trajectory = csvRows(scratch / "discovery_trajectory.csv");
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
  writeText(scratch / "ens" / "status.csv", "run,status,exit_code,year\n");
  writeText(scratch / "ens" / "outcomes.csv", "run,outcome,value\n");
  ProgramRun unknown = runEnsemble({"analyse", (scratch / "ens").string(), "--discover", "z < 3"});
  EXPECT_EQ(unknown.exitCode, 64);
  EXPECT_NE(unknown.errors.find("--discover: no outcome 'z' (the outcomes: y)"), std::string::npos)
      << unknown.errors;
  ProgramRun malformed = runEnsemble({"analyse", (scratch / "ens").string(), "--discover", "y = 3"});
  EXPECT_EQ(malformed.exitCode, 64);
  EXPECT_NE(malformed.errors.find("expected 'OUTCOME < VALUE'"), std::string::npos) << malformed.errors;
  fs::remove_all(scratch);
}

}  // namespace
