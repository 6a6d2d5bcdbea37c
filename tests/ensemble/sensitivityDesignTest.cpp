// `worldsim-ensemble analyse` end to end on ensembles that the ensemble's own
// design parser and sampler lay out, with a function of closed-form indices
// standing in for the runs: the Ishigami function on Saltelli blocks of
// Sobol points, and a linear function on Morris trajectories.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <map>

#include "data/csvText.h"
#include "designs/design.h"
#include "running/ensembleDirectory.h"
#include "designs/sampling.h"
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
  createEnsembleDirectory(design, out);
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

TEST_F(SensitivityDesign, AGroupOfFactorsMovesAsOneAndHasTheIndicesOfMovingThemTogether) {
  // y = 3 x1 - x2 + 2 x3 with x1 on [0, 1] and x2 on [0, 2] in group g. On
  // Saltelli points the group's S1 and ST are the share of its variance,
  // (9 + 4) / 17, and x3's 4 / 17 (4096 base points: within 0.01; the
  // largest error is under 0.001). On Morris trajectories both of the
  // group's factors step one way, so its effect is that of moving both
  // across their ranges, 3 - 2 = 1, in every trajectory (1e-9; stepping
  // them each its own way would give 5 in some trajectories).
  const Model model = [](const std::vector<double>& x) { return 3 * x[0] - x[1] + 2 * x[2]; };
  const std::vector<FactorText> factors = {
      {"x1", "range = [0, 1]\ngroup = \"g\"\n"}, {"x2", "range = [0, 2]\ngroup = \"g\"\n"}, {"x3", "range = [0, 1]\n"}};
  struct Case {
    const char* method;
    int samples;
    long long runs;
    std::map<std::string, double> expected;
    double tolerance;
  };
  const Case cases[] = {
      {"saltelli", 4096, 4096 * 4, {{"g S1", 13.0 / 17}, {"g ST", 13.0 / 17}, {"x3 S1", 4.0 / 17}, {"x3 ST", 4.0 / 17}}, 0.01},
      {"morris", 20, 20 * 3,
       {{"g mu_star", 1}, {"g mu", 1}, {"g sigma", 0}, {"x3 mu_star", 2}, {"x3 mu", 2}, {"x3 sigma", 0}}, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string text = designText(c.method, c.samples, factors);
    std::map<std::string, double> result = analysed(scratch, text, model);
    EXPECT_EQ(runCount(readDesign(scratch / "design.toml")), c.runs);
    for (const auto& [measure, value] : c.expected) EXPECT_NEAR(result[measure], value, c.tolerance) << measure;
    for (const char* perFactor : {"x1 S1", "x1 mu_star", "x2 ST", "x2 sigma"})
      EXPECT_EQ(result.count(perFactor), 0u) << perFactor << ": the group's factors have no index of their own";
    EXPECT_EQ(result.count("x1 spearman"), 1u) << "design.csv keeps every factor";
    const std::string summary = readText(scratch / "ens" / "sensitivity.txt");
    EXPECT_NE(summary.find("its factors"), std::string::npos) << summary;
    EXPECT_NE(summary.find("x1, x2"), std::string::npos) << summary;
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
  EXPECT_EQ(csvRows(out / "sensitivity.csv").size(), 1u + 2 * 6);  // S1, ST, S1_given, delta, pawn, spearman
  EXPECT_NE(readText(out / "sensitivity.txt").find("16 complete blocks"), std::string::npos);
}

// Ishigami's indices from a replicated Saltelli design of the ensemble's
// sampler: R replicates of n shifted Sobol points each.
SobolResult replicatedIshigami(int n, int replicates, unsigned long long seed) {
  Design design;
  design.sampling = Sampling::saltelli;
  design.samples = n;
  design.replicates = replicates;
  design.seed = seed;
  for (const char* name : {"x1", "x2", "x3"}) {
    Factor factor;
    factor.name = name;
    factor.low = -pi;
    factor.high = pi;
    design.factors.push_back(factor);
  }
  std::vector<DesignRun> runs;
  std::vector<double> outcome;
  for (const Variant& v : makeVariants(design)) {
    runs.push_back({v.block, v.point, v.values, {}});
    outcome.push_back(ishigami(v.values));
  }
  return replicatedSobolIndices(runs, outcome, 3, n, 0.95);
}

TEST(ReplicatedSobol, IntervalsFromReplicatesMatchTheSpreadOfIndependentDesigns) {
  // 40 designs of 10 replicates of 256 shifted Sobol points (12,800 runs
  // each): the intervals hold the closed form in at least 34 of the 40, and
  // their mean width is within 30 % of 2 t s, s the spread of the 40
  // designs' estimates and t = 2.26 (9 degrees of freedom). Measured: 36 to
  // 40 inside, widths 0.95 to 1.07 times 2 t s; every estimate within 0.027
  // of the closed form. (One unshifted design of the same 12,800 runs has
  // bootstrap intervals 1.6 to 3.0 times as wide.)
  const Indices exact = ishigamiIndices();
  const int designs = 40;
  std::vector<double> estimates[6];
  double width[6] = {};
  int inside[6] = {};
  for (int d = 0; d < designs; ++d) {
    SobolResult result = replicatedIshigami(256, 10, 100 + d);
    ASSERT_EQ(result.replicates, 10);
    for (int i = 0; i < 3; ++i) {
      const SobolFactor& f = result.factors[i];
      const std::pair<double, Interval> measures[] = {{f.first, f.firstInterval}, {f.total, f.totalInterval}};
      for (int m = 0; m < 2; ++m) {
        auto [value, interval] = measures[m];
        const double truth = m == 0 ? exact.first[i] : exact.total[i];
        estimates[2 * i + m].push_back(value);
        width[2 * i + m] += (interval.high - interval.low) / designs;
        inside[2 * i + m] += interval.low <= truth && truth <= interval.high;
        EXPECT_NEAR(value, truth, 0.04);
      }
    }
  }
  for (int s = 0; s < 6; ++s) {
    MeanInterval spread = studentInterval(estimates[s], 0.95);
    double squares = 0;
    for (double v : estimates[s]) {
      squares += (v - spread.mean) * (v - spread.mean);
    }
    const double expected = 2 * 2.262 * std::sqrt(squares / (designs - 1));
    EXPECT_GE(inside[s], 34) << "index " << s;
    EXPECT_NEAR(width[s], expected, 0.3 * expected) << "index " << s;
  }
}

TEST(ReplicatedSobol, DesignFileTakesReplicatesAndTheSummaryNamesTheInterval) {
  fs::path scratch = makeScratch("replicated");
  const std::string range = "range = [-3.141592653589793, 3.141592653589793]\n";
  std::string text = designText("saltelli", 128, {{"x1", range}, {"x2", range}, {"x3", range}});
  text.insert(text.find("seed = 3\n"), "replicates = 8\n");
  fs::path out = layOut(scratch, text, ishigami);
  EXPECT_EQ(csvRows(out / "design.csv").size(), 1u + 8 * 128 * 5);
  ProgramRun run = runEnsemble({"analyse", out.string(), "--no-charts"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string summary = readText(out / "sensitivity.txt");
  EXPECT_NE(summary.find("95 % Student t intervals from the spread of the estimates over 8 independent replicates "
                         "of 128 randomly shifted Sobol points each"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("1024 complete blocks"), std::string::npos) << summary;

  std::string lhs = designText("lhs", 16, {{"x1", range}});
  lhs.insert(lhs.find("seed = 3\n"), "replicates = 4\n");
  const std::pair<std::string, const char*> refused[] = {
      {std::string(text).replace(text.find("replicates = 8"), 14, "replicates = 0"), "replicates must be 1 to 1000"},
      {std::string(text).replace(text.find("replicates = 8"), 14, "replicates = 1.5"), "must be a whole number"},
      {lhs, "replicates belong to saltelli sampling only"},
  };
  for (const auto& [bad, message] : refused) {
    fs::path file = scratch / "bad.toml";
    fs::create_directories(scratch);
    writeText(file, bad);
    try {
      readDesign(file);
      ADD_FAILURE() << "accepted: " << message;
    } catch (const DesignError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
  fs::remove_all(scratch);
}

TEST_F(SensitivityDesign, AFanChartOfASeriesTheDesignDoesNotKeepIsRefused) {
  const std::string range = "range = [0, 1]\n";
  fs::path out = layOut(scratch, designText("saltelli", 4, {{"x1", range}}),
                        [](const std::vector<double>& x) { return x[0]; });
  ProgramRun run = runEnsemble({"analyse", out.string(), "--fan", "gdpPerHead:poor1"});
  EXPECT_EQ(run.exitCode, 64);
  EXPECT_NE(run.errors.find("--fan gdpPerHead:poor1: the ensemble's data.csv keeps no gdpPerHead for poor1 (the "
                            "design's [data] variables and countries choose what it keeps: nothing)"),
            std::string::npos)
      << run.errors;
}

TEST_F(SensitivityDesign, DesignFilesAloneAndOutcomesMadeElsewhereAreAnalysed) {
  // `design` lays out 1024 Saltelli blocks of Ishigami (no outcome in the
  // design file); the runs are "made elsewhere": their outcomes written by
  // hand, run 3 without a value and run 7 with nan.
  const std::string range = "range = [-3.141592653589793, 3.141592653589793]\n";
  std::string text = designText("saltelli", 1024, {{"x1", range}, {"x2", range}, {"x3", range}});
  text.erase(text.find("[[outcome]]"));
  fs::path file = scratch / "design.toml";
  writeText(file, text);
  fs::path out = scratch / "laid";
  ProgramRun laidOut = runEnsemble({"design", file.string(), out.string()});
  ASSERT_EQ(laidOut.exitCode, 0) << laidOut.errors;
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
  EXPECT_EQ(readText(out / "design.toml"), text);
  std::vector<std::vector<std::string>> rows = csvRows(out / "design.csv");
  ASSERT_EQ(rows.size(), 1u + 1024 * 5);
  EXPECT_EQ(runEnsemble({"design", file.string(), out.string()}).exitCode, 1) << "an existing OUTDIR is refused";

  std::string outcomes = "run,outcome,value\n";
  for (size_t r = 1; r < rows.size(); ++r) {
    std::vector<double> x;
    for (size_t f = 3; f < 6; ++f) {
      x.push_back(std::stod(rows[r][f]));
    }
    if (rows[r][0] == "3") {
      continue;
    }
    outcomes += rows[r][0] + ",ishigami," + (rows[r][0] == "7" ? std::string("nan") : shortestReal(ishigami(x))) + "\n";
  }
  writeText(scratch / "mine.csv", outcomes);
  ProgramRun run = runEnsemble({"analyse", out.string(), "--outcomes", (scratch / "mine.csv").string(), "--no-charts"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string summary = readText(out / "sensitivity.txt");
  EXPECT_NE(summary.find("Runs: 5118 of 5120 completed; 2 left out (2 without a finite value in mine.csv)"), std::string::npos) << summary;
  EXPECT_NE(summary.find("ishigami: 5118 of 5118 completed runs with a value; 1022 complete blocks, 2 incomplete ones"),
            std::string::npos)
      << summary;
  std::map<std::string, double> values;
  for (const auto& row : csvRows(out / "sensitivity.csv")) {
    values[row[1] + " " + row[2]] = parseReal(row[3]).value_or(NAN);
  }
  const Indices exact = ishigamiIndices();
  EXPECT_NEAR(values["x1 ST"], exact.total[0], 0.03);
  EXPECT_NEAR(values["x2 S1"], exact.first[1], 0.03);
}

TEST_F(SensitivityDesign, SecondOrderIndicesOfIshigamiFromTheirOwnPoints) {
  // second_order = true: blocks of 2k + 2 points. Ishigami's only
  // interaction is x1 with x3, S13 = 0.2437; S12 = S23 = 0. 4096 base
  // samples (32,768 runs): every S2 within 0.01 (largest error measured
  // 0.0007; 0.016 at 1024 base samples), S1 and ST as without them.
  const std::string range = "range = [-3.141592653589793, 3.141592653589793]\n";
  std::string text = designText("saltelli", 4096, {{"x1", range}, {"x2", range}, {"x3", range}});
  text.insert(text.find("seed = 3\n"), "second_order = true\n");
  fs::path out = layOut(scratch, text, ishigami);
  EXPECT_EQ(csvRows(out / "design.csv").size(), 1u + 4096 * 8);
  ProgramRun run = runEnsemble({"analyse", out.string(), "--no-charts", "--resamples", "100"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::map<std::string, double> values;
  for (const auto& row : csvRows(out / "sensitivity.csv")) {
    values[row[1] + " " + row[2]] = parseReal(row[3]).value_or(NAN);
  }
  const Indices exact = ishigamiIndices();
  EXPECT_NEAR(values["x1:x3 S2"], exact.total[2], 0.01);
  EXPECT_NEAR(values["x1:x2 S2"], 0, 0.01);
  EXPECT_NEAR(values["x2:x3 S2"], 0, 0.01);
  EXPECT_NEAR(values["x1 S1"], exact.first[0], 0.005);
  EXPECT_NEAR(values["x3 ST"], exact.total[2], 0.005);
  const std::string summary = readText(out / "sensitivity.txt");
  EXPECT_NE(summary.find("  second-order indices S2 [interval], largest first (3 of 3 pairs; all in "
                         "sensitivity.csv):\n    x1 : x3  0.24"),
            std::string::npos)
      << summary;
}

TEST_F(SensitivityDesign, TheReadmeEnsembleDrawsOnlyChartsWithDataAndExits0) {
  // examples/ensemble.toml keeps gdpPerHead of poor1 in data.csv but not
  // the world's pollution its second outcome reads: one fan chart, given-data
  // bars and a scatter per outcome, nothing empty. A stand-in model gives
  // both outcomes; no run stops.
  if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "gnuplot is not installed";
  }
  const fs::path examples = fs::path(WORLDSIM_SOURCE_DIR) / "examples";
  std::string text = readText(examples / "ensemble.toml");
  text.replace(text.find("world = \"baseline\""), 18, "world = \"" + (examples / "baseline").string() + "\"");
  fs::path out = layOut(scratch, text, [](const std::vector<double>& x) { return 60 * x[2] - 100 * x[0]; });
  std::string outcomes = readText(out / ensembleFiles::outcomes);
  for (size_t at = outcomes.find(",y,"); at != std::string::npos; at = outcomes.find(",y,", at)) {
    outcomes.replace(at, 3, ",poor1.gdpPerHead.102,");
  }
  std::string data = "run,year,country,variable,value\n";
  for (int run = 1; run <= 1000; ++run) {
    outcomes += std::to_string(run) + ",pollutionLate," + std::to_string(run % 97) + "\n";
    for (int year : {1, 51, 102}) {
      data += std::to_string(run) + "," + std::to_string(year) + ",poor1,gdpPerHead," +
              std::to_string(year * (1 + run % 13)) + "\n";
    }
  }
  writeText(out / ensembleFiles::outcomes, outcomes);
  writeText(out / ensembleFiles::data, data);
  const fs::path printed = scratch / "printed.txt";
  writeText(printed, "");
  ProgramRun run = runEnsemble({"analyse", out.string(), "--resamples", "50"}, {}, {}, printed.string());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(readText(printed).find(": fan_gdpPerHead_poor1 given_poor1.gdpPerHead.102 scatter_poor1.gdpPerHead.102 "
                                   "given_pollutionLate scatter_pollutionLate\n"),
            std::string::npos)
      << readText(printed);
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
