// `worldsim-ensemble analyse` end to end on ensembles that the ensemble's own
// design parser and sampler lay out, with a function of closed-form indices
// standing in for the runs: the Ishigami function on Saltelli blocks of
// Sobol points, and a linear function on Morris trajectories.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <map>

#include "data/csvText.h"
#include "ensemble/design.h"
#include "ensemble/ensembleDirectory.h"
#include "ensemble/sampling.h"
#include "ensembleSupport.h"
#include "sensitivitySamples.h"

namespace fs = std::filesystem;

namespace {

const char* const inputs[] = {"world.depreciationRate", "world.industryPrice", "world.resourcePrice",
                              "world.servicePrice"};

struct FactorText {
  std::string name;
  std::string body;  // range, distribution or values lines
};

std::string designText(const char* method, int samples, const std::vector<FactorText>& factors) {
  std::string text = "world = \"world\"\n[sampling]\nmethod = \"" + std::string(method) +
                     "\"\nsamples = " + std::to_string(samples) + "\nseed = 3\n";
  for (size_t f = 0; f < factors.size(); ++f) {
    text += "[[factor]]\nname = \"" + factors[f].name + "\"\ninput = \"" + inputs[f] + "\"\nchange = \"set\"\n" +
            factors[f].body;
  }
  return text + "[[outcome]]\nname = \"y\"\nvariable = \"gdpPerHead\"\ncountry = \"poor1\"\nyear = 102\n";
}

// Lays out the design's ensemble in scratch/ens with the ensemble's own
// files, every run completed with `model` of its factor values as outcome y.
fs::path layOut(const fs::path& scratch, const std::string& text, const Model& model) {
  fs::path file = scratch / "design.toml";
  writeText(file, text);
  fs::create_directories(scratch / "world");  // whose files the design records
  writeText(scratch / "world" / "input.txt", "");
  writeText(scratch / "world" / "inpop.txt", "");
  Design design = readDesign(file);
  std::vector<Variant> variants = makeVariants(design);
  fs::path out = scratch / "ens";
  createEnsembleDirectory(design, variants, out);
  std::string status = "run,status,exit_code,year,routine,message,seconds\n";
  std::string outcomes = "run,outcome,value\n";
  for (const Variant& v : variants) {
    status += std::to_string(v.run) + ",completed,0,,,,0.001\n";
    outcomes += std::to_string(v.run) + ",y," + shortestReal(model(v.values)) + "\n";
  }
  writeText(out / ensembleFiles::status, status);
  writeText(out / ensembleFiles::outcomes, outcomes);
  return out;
}

// The ensemble laid out and analysed by the program: sensitivity.csv by
// "factor measure".
std::map<std::string, double> analysed(const fs::path& scratch, const std::string& text, const Model& model) {
  fs::path out = layOut(scratch, text, model);
  ProgramRun run = runEnsemble({"analyse", out.string(), "--no-charts"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  std::map<std::string, double> values;
  std::vector<std::vector<std::string>> rows = csvRows(out / "sensitivity.csv");
  for (size_t r = 1; r < rows.size(); ++r) {
    values[rows[r][1] + " " + rows[r][2]] = parseReal(rows[r][3]).value_or(NAN);
  }
  return values;
}

struct SensitivityDesign : ::testing::Test {
  fs::path scratch;
  void SetUp() override { scratch = makeScratch("sensitivityDesign"); }
  void TearDown() override { fs::remove_all(scratch); }
};

TEST_F(SensitivityDesign, IshigamiOnSobolPointsWithin0_005At4096BaseSamples) {
  // 4096 Saltelli base samples of Sobol points (20,480 runs): every S1 and
  // ST within 0.005 of the closed form (the largest error is 0.0005; it is
  // 0.019 at 1024 base samples, 0.015 at 2048, 0.0011 at 8192).
  const std::string range = "range = [-3.141592653589793, 3.141592653589793]\n";
  std::map<std::string, double> result =
      analysed(scratch, designText("saltelli", 4096, {{"x1", range}, {"x2", range}, {"x3", range}}), ishigami);
  Indices exact = ishigamiIndices();
  const std::string names[] = {"x1", "x2", "x3"};
  for (int i = 0; i < 3; ++i) {
    const std::string& x = names[i];
    EXPECT_NEAR(result[x + " S1"], exact.first[i], 0.005) << x;
    EXPECT_NEAR(result[x + " ST"], exact.total[i], 0.005) << x;
  }
}

TEST_F(SensitivityDesign, LinearFunctionOnMorrisTrajectoriesGivesItsEffectsExactly) {
  // y = 5 x1 - 3 ln(x2) + 0 x3: x1 uniform on [2, 4], x2 log-uniform on
  // [1, e^2], x3 a list that is no part of y; 30 trajectories give mu* 10,
  // 6 and 0 and sigma 0, to 1e-9.
  std::map<std::string, double> result = analysed(
      scratch,
      designText("morris", 30,
                 {{"x1", "range = [2, 4]\n"},
                  {"x2", "range = [1, 7.38905609893065]\ndistribution = \"log-uniform\"\n"},
                  {"x3", "values = [1, 2, 3, 5, 8]\n"}}),
      [](const std::vector<double>& x) { return 5 * x[0] - 3 * std::log(x[1]); });
  EXPECT_NEAR(result["x1 mu_star"], 10, 1e-9);
  EXPECT_NEAR(result["x1 mu"], 10, 1e-9);
  EXPECT_NEAR(result["x2 mu_star"], 6, 1e-9);
  EXPECT_NEAR(result["x2 mu"], -6, 1e-9);
  EXPECT_NEAR(result["x3 mu_star"], 0, 1e-12);
  for (const char* x : {"x1", "x2", "x3"}) {
    EXPECT_NEAR(result[std::string(x) + " sigma"], 0, 1e-9) << x;
  }
}

TEST_F(SensitivityDesign, ListFactorEffectsAreOverTheStepOfTheirPositionInTheList) {
  // y = x + 2 v with v an evenly spaced list: the effect of v over its whole
  // list is 2 (max - min) in every trajectory, whatever its length.
  struct Case {
    std::string values;
    double effect;
  };
  const Case cases[] = {{"[0, 1]", 2}, {"[0, 0.5, 1]", 2}, {"[-1, 0, 1, 2]", 6}, {"[10, 20, 30, 40, 50, 60, 70]", 120}};
  for (const Case& c : cases) {
    std::map<std::string, double> result =
        analysed(scratch, designText("morris", 20, {{"x", "range = [0, 1]\n"}, {"v", "values = " + c.values + "\n"}}),
                 [](const std::vector<double>& x) { return x[0] + 2 * x[1]; });
    EXPECT_NEAR(result["x mu_star"], 1, 1e-9) << c.values;
    EXPECT_NEAR(result["v mu_star"], c.effect, 1e-9) << c.values;
    EXPECT_NEAR(result["v mu"], c.effect, 1e-9) << c.values;
    EXPECT_NEAR(result["v sigma"], 0, 1e-9) << c.values;
    fs::remove_all(scratch / "ens");
  }
}

TEST_F(SensitivityDesign, WithoutGnuplotTheTablesAreWrittenAndTheExitCodeIs1) {
  const std::string range = "range = [0, 1]\n";
  fs::path out = layOut(scratch, designText("saltelli", 16, {{"x1", range}, {"x2", range}}),
                        [](const std::vector<double>& x) { return x[0] + x[1]; });
  ProgramRun run = runEnsemble({"analyse", out.string()}, {"PATH=" + (scratch / "nothing").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("gnuplot is not installed"), std::string::npos) << run.errors;
  EXPECT_EQ(csvRows(out / "sensitivity.csv").size(), 1u + 2 * 3);
  EXPECT_NE(readText(out / "sensitivity.txt").find("16 complete blocks"), std::string::npos);
}

TEST(SensitivityExample, TheExampleDesignReadsAndNamesItsRuns) {
  // The design the README's figures come from.
  Design design = readDesign(fs::path(WORLDSIM_SOURCE_DIR) / "examples" / "sensitivity.toml");
  EXPECT_EQ(design.sampling, Sampling::saltelli);
  EXPECT_EQ(design.factors.size(), 15u);
  EXPECT_EQ(runCount(design), 17408);
  checkRunnable(design);
}

}  // namespace
