// The analysis of an ensemble output directory: the tables read back, the
// estimates written to sensitivity.csv equal to the estimators' own, runs
// left out and counted, the charts drawn, malformed tables refused.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "ensemble/analyse.h"
#include "analysis/analyseFiles.h"
#include "data/csvText.h"
#include "charts/ensembleCharts.h"
#include "running/ensembleDirectory.h"
#include "analysis/discovery.h"
#include "sensitivitySamples.h"

namespace fs = std::filesystem;

namespace {

// Owns a fresh directory for one test and removes it with its contents at the end of the scope,
// also when an ASSERT leaves the test early. It must not be copied, as the copy's destructor would
// delete the directory under the original.
struct Scratch {
  fs::path path;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "analyseTest.XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and the
    // unique name is read back from it afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a scratch directory");
    }
    path = pattern;
  }
  ~Scratch() {
    // The error_code overload reports a failed removal instead of throwing, which a destructor
    // must not do.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// Reads the bytes unchanged, as the PNG check needs. A file that cannot be opened gives an empty
// string, so a missing output shows up as a text that was not found.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shell's `command -v` exits with 0 only when it finds the program. Tests that draw charts
// skip themselves, or leave the charts out, when it does not.
bool gnuplotInstalled() { return std::system("command -v gnuplot >/dev/null 2>&1") == 0; }

// The factors are named x1, x2 and so on in the order of the scales, so a directory analysed with
// this design needs the same names in the same order. The outcomes are y and twice.
AnalysisDesign designOf(DesignMethod method, const std::string& name, std::span<const FactorScale> scales) {
  AnalysisDesign design;
  design.method = method;
  design.methodName = name;
  for (size_t f = 0; f < scales.size(); ++f) {
    design.factors.push_back({"x" + std::to_string(f + 1), scales[f]});
  }
  design.outcomes = {{"y", "y", "world"}, {"twice", "", ""}};
  return design;
}

// sensitivity.csv as (outcome, factor, measure) -> {value, low, high, count}.
std::map<std::string, std::vector<std::string>> readSensitivity(const fs::path& file) {
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream in(readFile(file));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "outcome,factor,measure,value,low,high,count");
  while (std::getline(in, line)) {
    std::vector<std::string> fields = splitCsvLine(line);
    EXPECT_EQ(fields.size(), 7u) << line;
    // The key joins the first three fields with blanks, as in "y x1 S1", and the remaining four
    // keep their order: 0 is the value, 1 and 2 the interval's ends, 3 the count.
    rows[fields[0] + " " + fields[1] + " " + fields[2]] = {fields.begin() + 3, fields.end()};
  }
  return rows;
}

// A missing row is reported with its key, and the NAN returned fails an equality or tolerance
// check as well, so the test goes on to its other rows without an exception.
double numberIn(const std::map<std::string, std::vector<std::string>>& rows, const std::string& key, int column = 0) {
  auto row = rows.find(key);
  if (row == rows.end()) {
    ADD_FAILURE() << "no row " << key;
    return NAN;
  }
  return std::stod(row->second[column]);
}

TEST(AnalyseEnsemble, SaltelliDirectoryGivesTheEstimatorsIndicesWithIncompleteBlocksLeftOut) {
  // Ishigami, 4000 blocks of 5 runs; runs 8 (block 1) and 41 (block 8) stop.
  Scratch scratch;
  Ensemble e = saltelliEnsemble(4000, ishigamiScales, ishigami);
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2", "x3"}, {{8, 40}, {41, 41}});
  AnalyseOptions options;
  // 200 resamples, seed 9 and 90 % intervals. The direct call to the estimator below takes the
  // same settings, because only the same seed draws the same resamples and gives equal intervals.
  options.bootstrap = {200, 9, 0.9};
  options.charts = false;
  testing::internal::CaptureStdout();
  int exit = analyseEnsemble(scratch.path, designOf(DesignMethod::saltelli, "saltelli", ishigamiScales), options);
  std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_EQ(exit, 0);

  // Runs are numbered from 1 and the vector from 0, so runs 8 and 41 are elements 7 and 40. With
  // five runs to a block they fall in blocks 7 / 5 = 1 and 40 / 5 = 8. NAN marks them as left out
  // for the direct estimate.
  for (size_t r : {7, 40}) {
    e.outcome[r] = NAN;
  }
  SobolResult direct = sobolIndices(e.runs, e.outcome, 3, options.bootstrap);
  auto rows = readSensitivity(scratch.path / "sensitivity.csv");
  Indices exact = ishigamiIndices();
  for (int i = 0; i < 3; ++i) {
    std::string x = "y x" + std::to_string(i + 1);
    // Exact equality is meant: the number in the file has to read back to the very double the
    // estimator returned, so writing fewer digits would fail here.
    EXPECT_EQ(numberIn(rows, x + " S1"), direct.factors[i].first);
    EXPECT_EQ(numberIn(rows, x + " S1", 1), direct.factors[i].firstInterval.low);
    EXPECT_EQ(numberIn(rows, x + " ST", 2), direct.factors[i].totalInterval.high);
    // The indices need whole blocks, so two stopped runs cost two blocks of the 4000.
    EXPECT_EQ(numberIn(rows, x + " ST", 3), 3998);
    // 4000 pseudo-random blocks: within 0.05 of the closed form.
    EXPECT_NEAR(numberIn(rows, x + " ST"), exact.total[i], 0.05);
    // Scaling the outcome changes no index.
    EXPECT_NEAR(numberIn(rows, "twice x" + std::to_string(i + 1) + " ST"), direct.factors[i].total, 1e-12);
    // Rank correlation works on single runs: only the two stopped ones are missing from the 20000,
    // not the other eight of their blocks.
    EXPECT_EQ(numberIn(rows, x + " spearman", 3), 19998);
  }
  std::string summary = readFile(scratch.path / "sensitivity.txt");
  // The summary on the console and the one in sensitivity.txt are the same text, so the checks
  // that follow hold for both.
  EXPECT_EQ(summary, printed);
  EXPECT_NE(summary.find("Runs: 19998 of 20000 completed; 2 left out (2 stopped by an error)"), std::string::npos)
      << summary;
  EXPECT_NE(summary.find("3998 complete blocks, 2 incomplete ones left out whole"), std::string::npos);
  EXPECT_NE(summary.find("90 % bootstrap percentile intervals from 200 resamples of the blocks, seed 9"),
            std::string::npos);
}

TEST(AnalyseEnsemble, MorrisDirectoryGivesTheSlopesOfALinearFunction) {
  // y = 4 x1 - x2 on [0, 0.5] x [10, 20]: mu* 2 and 10, sigma 0, exactly
  // to 1e-12 from 20 trajectories, one of them (run 5) left out.
  Scratch scratch;
  const std::vector<FactorScale> scales = {{0, 0.5}, {10, 20}};
  // Effects are measured per unit of the scaled range: 4 over a width of 0.5 gives 2 for x1, and
  // -1 over a width of 10 gives -10 for x2. The sign stays in mu and is dropped in mu*.
  Ensemble e = morrisEnsemble(20, scales, [](const std::vector<double>& x) { return 4 * x[0] - x[1]; });
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2"}, {{5, 12}});
  AnalyseOptions options;
  options.charts = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(analyseEnsemble(scratch.path, designOf(DesignMethod::morris, "morris", scales), options), 0);
  std::string printed = testing::internal::GetCapturedStdout();
  auto rows = readSensitivity(scratch.path / "sensitivity.csv");
  EXPECT_NEAR(numberIn(rows, "y x1 mu_star"), 2, 1e-12);
  EXPECT_NEAR(numberIn(rows, "y x2 mu"), -10, 1e-12);
  EXPECT_NEAR(numberIn(rows, "y x2 sigma"), 0, 1e-12);
  EXPECT_EQ(numberIn(rows, "y x2 mu_star", 3), 19);
  EXPECT_NE(printed.find("19 complete trajectories, 1 incomplete one left out"), std::string::npos) << printed;
  // x2 first: it matters most.
  const size_t table = printed.find("mu* [interval]");
  EXPECT_LT(printed.find("  x2 ", table), printed.find("  x1 ", table));
}

TEST(AnalyseEnsemble, MorrisStepsComeFromTheDesignsUnitPointsAndADifferentRunIsRefused) {
  // The design's unit points of y = 4 x1 - x2 read at half their distance:
  // the slopes come out twice as steep, which only the points can give.
  Scratch scratch;
  const std::vector<FactorScale> scales = {{0, 0.5}, {10, 20}};
  Ensemble e = morrisEnsemble(6, scales, [](const std::vector<double>& x) { return 4 * x[0] - x[1]; });
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2"}, {});
  AnalysisDesign design = designOf(DesignMethod::morris, "morris", scales);
  // Both tables are indexed by factor first and then by run, in the order of the ensemble's runs.
  // That order has to be kept, since the analysis matches them to the runs of design.csv.
  design.unit.assign(2, {});
  design.values.assign(2, {});
  for (const DesignRun& run : e.runs) {
    for (size_t f = 0; f < 2; ++f) {
      design.values[f].push_back(run.factors[f]);
      // Halving each unit position halves every step while the outcomes stay as they are, so the
      // effects double: 2 becomes 4 for x1 and -10 becomes -20 for x2. Steps worked out from the
      // factor values would still give 2 and -10.
      design.unit[f].push_back(unitPosition(scales[f], run.factors[f]) / 2);
    }
  }
  AnalyseOptions options;
  options.charts = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(analyseEnsemble(scratch.path, design, options), 0);
  testing::internal::GetCapturedStdout();
  auto rows = readSensitivity(scratch.path / "sensitivity.csv");
  EXPECT_NEAR(numberIn(rows, "y x1 mu_star"), 4, 1e-12);
  EXPECT_NEAR(numberIn(rows, "y x2 mu"), -20, 1e-12);

  // Factor index 1 and run index 2 are x2 of run 3, the run the message has to name. The design's
  // value now differs from the one in design.csv.
  design.values[1][2] += 1;
  try {
    analyseEnsemble(scratch.path, design, options);
    ADD_FAILURE() << "a run that is not the design's point was analysed";
  } catch (const EnsembleFileError& error) {
    EXPECT_NE(std::string(error.what()).find("design.csv: run 3 is not the point that design.toml gives it"),
              std::string::npos)
        << error.what();
  }
}

TEST(AnalyseEnsemble, SummaryTablesAreAlignedHoweverShortOrLongTheirCells) {
  // Factors named "a" and "bb" with effects of millions: every line of the
  // table as long as its header, each column starting where its header does.
  Scratch scratch;
  const std::vector<FactorScale> scales = {{0, 1}, {0, 1}};
  // The product makes the effect of each factor depend on the other one, so the cells hold large
  // numbers of varying length and not one repeated value.
  Ensemble e = morrisEnsemble(12, scales, [](const std::vector<double>& x) { return 1.5e6 * x[0] * x[1] - x[1]; });
  writeEnsembleDirectory(scratch.path, e, {"a", "bb"}, {});
  AnalysisDesign design = designOf(DesignMethod::morris, "morris", scales);
  // The design has to name the factors as the table just written does, in place of the x1 and x2
  // that designOf gives.
  design.factors[0].name = "a";
  design.factors[1].name = "bb";
  AnalyseOptions options;
  options.charts = false;
  testing::internal::CaptureStdout();
  ASSERT_EQ(analyseEnsemble(scratch.path, design, options), 0);
  std::string printed = testing::internal::GetCapturedStdout();
  size_t header = printed.find("  factor  mu* [interval]");
  ASSERT_NE(header, std::string::npos) << printed;
  std::istringstream table(printed.substr(header));
  std::string top;
  std::getline(table, top);
  // The match starts at the blank before "mu", so adding 3 gives the position just past the
  // heading, where the right-aligned values must end too.
  const size_t muEnd = top.find(" mu  ") + 3;  // mu is right-aligned over its values
  // A heading that is not found gives npos, and adding 3 wraps it round, so the failed search has
  // to be compared with npos + 3.
  ASSERT_NE(muEnd, std::string::npos + 3) << top;
  for (int row = 0; row < 2; ++row) {
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line.size(), top.size()) << line;
    // The search starts two characters before the heading and must stop exactly at it: the gap
    // between the columns is blank and the cell begins under its heading.
    EXPECT_EQ(line.find_first_not_of(' ', top.find("mu* [interval]") - 2), top.find("mu* [interval]")) << line;
    // The last character of the mu column is part of a number and the next one is blank, so the
    // value neither ends early nor runs into its neighbour.
    EXPECT_NE(line[muEnd - 1], ' ') << line;
    EXPECT_EQ(line[muEnd], ' ') << line;
  }
}

TEST(AnalyseEnsemble, DesignWithoutIndicesGivesRankCorrelationsAndExits0) {
  Scratch scratch;
  const std::vector<FactorScale> scales = {{0, 1}, {0, 1}};
  Ensemble e = saltelliEnsemble(10, scales, [](const std::vector<double>& x) { return std::exp(x[0]); });
  // With two factors a block has four runs, so there are 40. Giving each run a block of its own,
  // numbered by its position, removes the block structure that Sobol indices are built on and
  // leaves a plain sample.
  for (DesignRun& run : e.runs) {
    run.block = static_cast<int>(&run - e.runs.data());
    run.point = 0;
  }
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2"}, {});
  AnalyseOptions options;
  options.charts = false;
  testing::internal::CaptureStdout();
  int exit = analyseEnsemble(scratch.path, designOf(DesignMethod::other, "latin", scales), options);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(exit, 0);
  auto rows = readSensitivity(scratch.path / "sensitivity.csv");
  // exp is increasing, so y ranks the runs exactly as x1 does and the correlation is 1 without a
  // tolerance.
  EXPECT_EQ(numberIn(rows, "y x1 spearman"), 1);
  // Neither Sobol nor Morris rows may appear for a design that has no structure for them.
  EXPECT_EQ(rows.count("y x1 S1") + rows.count("y x1 mu_star"), 0u);
  // y = exp(x1): x1 explains it all, x2 nothing.
  EXPECT_GT(numberIn(rows, "y x1 S1_given"), 0.9);
  EXPECT_LT(numberIn(rows, "y x2 S1_given"), 0.1);
  EXPECT_GT(numberIn(rows, "y x1 delta"), numberIn(rows, "y x2 delta"));
  // The given-data measures use single runs, so all 40 count.
  EXPECT_EQ(numberIn(rows, "y x1 delta", 3), 40);
  EXPECT_NE(printed.find("y: 40 of 40 completed runs with a value; given data in up to 6 classes (S1 given), 7 "
                         "(delta) and 10 (PAWN)\n"),
            std::string::npos)
      << printed;
}

TEST(AnalyseEnsemble, OutcomesThatCompletedRunsLackAreCountedAndNamed) {
  // Of 20 Saltelli blocks, run 1 has "nan", run 2 "inf", run 3 an empty
  // value and run 4 no line of y; runs 5 and 6 stopped. Every outcome of
  // the design is reported, the one no run has a value of too.
  Scratch scratch;
  Ensemble e = saltelliEnsemble(20, ishigamiScales, ishigami);
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2", "x3"}, {{5, 10}, {6, 10}}, 0);
  std::string outcomes = readFile(scratch.path / "outcomes.csv");
  // Replaces one whole line, its line end included, so `by` brings its own line end and an empty
  // text deletes the line. The line break in front of the search text keeps "1,y," from matching
  // inside "11,y,". The line must exist.
  auto replaceLine = [&](const std::string& start, const std::string& by) {
    size_t at = outcomes.find("\n" + start) + 1;
    outcomes.replace(at, outcomes.find('\n', at) + 1 - at, by);
  };
  replaceLine("1,y,", "1,y,nan\n");
  replaceLine("2,y,", "2,y,inf\n");
  replaceLine("3,y,", "3,y,\n");
  replaceLine("4,y,", "");
  writeFile(scratch.path / "outcomes.csv", outcomes);
  AnalysisDesign design = designOf(DesignMethod::saltelli, "saltelli", ishigamiScales);
  // No line of outcomes.csv mentions this outcome, so it must be reported with 0 values and not
  // dropped from the summary.
  design.outcomes.push_back({"never", "gdpPerHead", "poor1"});
  AnalyseOptions options;
  options.bootstrap.resamples = 20;
  options.charts = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(analyseEnsemble(scratch.path, design, options), 0);
  std::string printed = testing::internal::GetCapturedStdout();
  // Runs that completed without a usable value still count as completed here. Their loss is
  // reported under the outcome, not in this line.
  EXPECT_NE(printed.find("Runs: 98 of 100 completed; 2 left out (2 stopped by an error)"), std::string::npos)
      << printed;
  // Of the 98 completed runs, 1 to 4 lack a usable y, which leaves 94. Runs 1 to 5 are all of the
  // first block and run 6 belongs to the second, so six lost runs cost two blocks and 18 of 20
  // remain.
  EXPECT_NE(printed.find("\ny: 94 of 98 completed runs with a value (left out: 2 not a finite number, 2 with no "
                         "value); 18 complete blocks, 2 incomplete ones left out whole"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("\nnever: 0 of 98 completed runs with a value (left out: 98 with no value)"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("  nothing to analyse: no completed run has a value"), std::string::npos) << printed;
}

TEST(AnalyseEnsemble, AnEnsembleWithoutAnyValueHasNothingToAnalyseAndSaysSo) {
  Scratch scratch;
  Ensemble e = saltelliEnsemble(2, ishigamiScales, ishigami);
  std::map<long, int> everyRun;
  // Two blocks of five runs make ten, and every one of them is entered as stopped.
  for (long run = 1; run <= 10; ++run) {
    everyRun[run] = 4;
  }
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2", "x3"}, everyRun, 0);
  AnalyseOptions options;
  options.charts = false;
  // Both streams are captured because the result is split: the summary still goes to standard
  // output, while the reason for the exit code goes to standard error.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int exit = analyseEnsemble(scratch.path, designOf(DesignMethod::saltelli, "saltelli", ishigamiScales), options);
  std::string printed = testing::internal::GetCapturedStdout();
  std::string error = testing::internal::GetCapturedStderr();
  // Having nothing to analyse is told apart from success by an exit code and not by an exception,
  // so the summary is still printed.
  EXPECT_EQ(exit, nothingToAnalyseExit);
  EXPECT_NE(printed.find("y: 0 of 0 completed runs with a value"), std::string::npos) << printed;
  EXPECT_EQ(error, "worldsim-ensemble: analyse: nothing to analyse: no completed run has a value of any outcome "
                   "(0 of 10 runs completed)\n");
}

TEST(AnalyseEnsemble, ChartsAreDrawnAsPngAndSvg) {
  if (!gnuplotInstalled()) {
    GTEST_SKIP() << "gnuplot is not installed";
  }
  Scratch scratch;
  Ensemble e = saltelliEnsemble(60, ishigamiScales, ishigami);
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2", "x3"}, {{3, 20}, {17, 20}, {30, 0}});
  AnalyseOptions options;
  options.bootstrap.resamples = 50;
  // Fan charts are asked for by variable and country, and each pair becomes one file, such as
  // fan_y_world.
  options.fans = {{"y", "world"}, {"y", "rich1"}};
  testing::internal::CaptureStdout();
  ASSERT_EQ(analyseEnsemble(scratch.path, designOf(DesignMethod::saltelli, "saltelli", ishigamiScales), options), 0);
  std::string printed = testing::internal::GetCapturedStdout();
  // Each outcome has its own Sobol, scatter and convergence chart. The chart of stopped runs is
  // expected because three runs are entered as stopped.
  const char* names[] = {"fan_y_world", "fan_y_rich1", "sobol_y", "scatter_y", "convergence_y", "sobol_twice",
                         "scatter_twice", "convergence_twice", "stopped"};
  for (const char* name : names) {
    std::string png = readFile(scratch.path / "charts" / (std::string(name) + ".png"));
    std::string svg = readFile(scratch.path / "charts" / (std::string(name) + ".svg"));
    // The first eight bytes are the signature of the PNG format. For the SVG, the closing tag
    // shows that the drawing was written to its end.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << name;
  }
  // The folder of plot data inside charts must be gone once the charts are drawn.
  EXPECT_FALSE(fs::exists(scratch.path / "charts" / "data"));
  EXPECT_NE(printed.find("fan_y_world"), std::string::npos);
}

// The texts of an SVG chart's <text> elements, blanks trimmed.
std::vector<std::string> svgTexts(const std::string& svg) {
  std::vector<std::string> texts;
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    // The text runs from the end of the opening tag to the next tag. Only leading blanks are cut,
    // and a text of nothing but blanks becomes empty.
    size_t start = svg.find('>', at) + 1;
    std::string text = svg.substr(start, svg.find('<', start) - start);
    text.erase(0, text.find_first_not_of(' '));
    texts.push_back(text);
  }
  return texts;
}

// Where an SVG chart's texts stand: each legend entry (a right-aligned
// text of a plot's group) and the right end of the x axis (its rightmost
// tick label).
struct ChartLayout {
  std::vector<double> legendX;
  // Lies below the coordinates of the tick labels, so the first one found replaces it.
  double axisRight = -1;
  bool yLabel = false;  // a text turned upright
};
// Reads positions out of gnuplot's SVG by searching its text, without an XML parser. It relies on
// each text standing in a group of its own that carries the translate, and on curves being grouped
// under ids that start with gnuplot_plot_.
ChartLayout layoutOf(const std::string& svg) {
  ChartLayout layout;
  const std::string translate = "<g transform=\"translate(";
  for (size_t at = svg.find(translate); at != std::string::npos; at = svg.find(translate, at + 1)) {
    // std::stod stops at the comma after the first coordinate, so this is the x of
    // "translate(x,y)".
    const double x = std::stod(svg.substr(at + translate.size()));
    const size_t end = svg.find('>', at);
    const std::string tag = svg.substr(at, end - at);
    const size_t start = svg.find("<text>", end) + 6;
    std::string text = svg.substr(start, svg.find('<', start) - start);
    text.erase(0, text.find_first_not_of(' '));
    layout.yLabel = layout.yLabel || tag.find("rotate(270)") != std::string::npos;
    char* rest = nullptr;
    std::strtod(text.c_str(), &rest);
    // A text counts as a tick label of the x axis when strtod consumes all of it and it is
    // centred. The labels of the y axis are not centred and titles are not numbers. An empty text
    // would also leave nothing unread, so it is excluded first.
    if (!text.empty() && *rest == '\0' && tag.find("\"middle\"") != std::string::npos) {
      layout.axisRight = std::max(layout.axisRight, x);
    }
  }
  const std::string plot = "<g id=\"gnuplot_plot_";
  for (size_t group = svg.find(plot); group != std::string::npos; group = svg.find(plot, group + 1)) {
    // The group's extent, by the depth of the groups inside it.
    int depth = 0;
    size_t at = group;
    // Walks from tag to tag, adding 1 for a group that opens and taking 1 off for one that closes.
    // The curve's own closing tag brings the depth to -1: with one group inside it, the depth goes
    // 0, 1, 0, -1. Then `at` is the end of the curve's group.
    do {
      const size_t open = svg.find("<g", at + 1), close = svg.find("</g>", at + 1);
      depth += open < close ? 1 : -1;
      at = std::min(open, close);
    } while (depth >= 0 && at != std::string::npos);
    for (size_t t = svg.find(translate, group); t < at; t = svg.find(translate, t + 1)) {
      // Within a curve's group, a text anchored at its end is the curve's legend entry, and its x
      // is the right edge of that text.
      if (svg.substr(t, svg.find('>', t) - t).find("\"end\"") != std::string::npos) {
        layout.legendX.push_back(std::stod(svg.substr(t + translate.size())));
      }
    }
  }
  return layout;
}

TEST(AnalyseEnsemble, EveryChartLabelsBothAxesAndKeepsItsLegendOutsideTheData) {
  if (!gnuplotInstalled()) {
    GTEST_SKIP() << "gnuplot is not installed";
  }
  struct Case {
    const char* method;
    DesignMethod kind;
    Ensemble ensemble;
    std::vector<std::string> charts;
  };
  // Each design method draws its own kinds of chart, so three ensembles are needed to reach them
  // all.
  Case cases[] = {
      {"saltelli", DesignMethod::saltelli, saltelliEnsemble(64, ishigamiScales, ishigami),
       {"sobol_y", "convergence_y", "fan_y_world", "stopped", "discovery_tradeoff", "discovery_box"}},
      {"morris", DesignMethod::morris, morrisEnsemble(30, ishigamiScales, ishigami), {"mustar_y", "morris_plane_y"}},
      {"latin", DesignMethod::other, saltelliEnsemble(64, ishigamiScales, ishigami), {"given_y"}},
  };
  for (Case& c : cases) {
    Scratch scratch;
    writeEnsembleDirectory(scratch.path, c.ensemble, {"x1", "x2", "x3"}, {{3, 20}, {17, 20}});
    AnalyseOptions options;
    options.bootstrap.resamples = 20;
    options.fans = {{"y", "world"}};
    // The condition on y is what makes the two discovery charts of the first case appear.
    options.discover = std::make_shared<DiscoveryCondition>(parseCondition("y > 8"));
    testing::internal::CaptureStdout();
    ASSERT_EQ(analyseEnsemble(scratch.path, designOf(c.kind, c.method, ishigamiScales), options), 0) << c.method;
    testing::internal::GetCapturedStdout();
    for (const std::string& name : c.charts) {
      const std::string svg = readFile(scratch.path / "charts" / (name + ".svg"));
      const ChartLayout layout = layoutOf(svg);
      EXPECT_TRUE(layout.yLabel) << name;
      for (double x : layout.legendX) {
        // Legend entries are right-aligned, so x is where an entry ends. It has to lie more than
        // 20 units beyond the last tick label of the x axis. A chart without a legend has nothing
        // to check here.
        EXPECT_GT(x, layout.axisRight + 20) << name << ": a legend entry inside the plot";
      }
      if (name.starts_with("convergence")) {
        EXPECT_NE(svg.find("fill-opacity"), std::string::npos) << "the intervals' bands";
      }
    }
  }
}

TEST(AnalyseEnsemble, EveryChartHasDataAndTheirAxesFitTheFactorsAndVariables) {
  // No run stopped, one outcome has no value, the data keeps "y" of the
  // world only: no stopped chart, no chart of the outcome without values,
  // a fan chart of the series kept alone. x2 is log-uniform on [0.8, 1.25].
  if (!gnuplotInstalled()) {
    GTEST_SKIP() << "gnuplot is not installed";
  }
  Scratch scratch;
  // The third member marks the scale of x2 as logarithmic.
  const std::vector<FactorScale> scales = {{0, 1}, {0.8, 1.25, true}};
  Ensemble e = saltelliEnsemble(40, scales, [](const std::vector<double>& x) { return x[0] + std::log(x[1]); });
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2"}, {});
  AnalysisDesign design = designOf(DesignMethod::saltelli, "saltelli", scales);
  design.outcomes = {{"y", "worldPopulation", "world"}, {"twice", "gdpPerHead", "poor1"}, {"never", "gdpPerHead", "poor2"}};
  // The design says what the data keeps. The variables and countries of the other two outcomes are
  // not among it, so no fan chart can be drawn for them.
  design.dataVariables = {"y", "worldPopulation"};
  design.dataCountries = {"world"};
  // Replaces the data written with the directory, so it has to come after writeEnsembleDirectory.
  // Two runs have a value in year 1 and one in year 2, and the chart's title is expected to speak
  // of 2 runs.
  writeFile(scratch.path / "data.csv", "run,year,country,variable,value\n1,1,world,worldPopulation,5\n"
                                       "2,1,world,worldPopulation,6\n3,2,world,worldPopulation,7\n");
  AnalyseOptions options;
  options.bootstrap.resamples = 20;
  testing::internal::CaptureStdout();
  ASSERT_EQ(analyseEnsemble(scratch.path, design, options), 0);
  std::string printed = testing::internal::GetCapturedStdout();
  // The list is matched from the colon to the line end, so one more chart, one fewer or another
  // order fails.
  EXPECT_NE(printed.find(": fan_worldPopulation_world sobol_y scatter_y convergence_y sobol_twice scatter_twice "
                         "convergence_twice\n"),
            std::string::npos)
      << printed;

  std::vector<std::string> fan = svgTexts(readFile(scratch.path / "charts" / "fan_worldPopulation_world.svg"));
  EXPECT_NE(std::find(fan.begin(), fan.end(), "worldPopulation (persons (millions in the example world))"), fan.end())
      << testing::PrintToString(fan);
  EXPECT_NE(std::find(fan.begin(), fan.end(),
                      "worldPopulation: median and the middle 50 % and 90 % of 2 completed runs"),
            fan.end())
      << testing::PrintToString(fan);
  std::vector<std::string> scatter = svgTexts(readFile(scratch.path / "charts" / "scatter_y.svg"));
  // The range from 0.8 to 1.25 holds a single power of ten. Ticks at powers of ten alone would
  // leave the axis with one label, so the values in between must be labelled, and 0.1 and 10 lie
  // outside the range.
  for (const char* tick : {"0.8", "0.9", "1", "1.1", "1.2"}) {
    EXPECT_NE(std::find(scatter.begin(), scatter.end(), tick), scatter.end()) << tick;
  }
  for (const char* tick : {"0.1", "10"}) {
    EXPECT_EQ(std::find(scatter.begin(), scatter.end(), tick), scatter.end()) << tick;
  }
}

TEST(AnalyseEnsemble, IndicesOverTimeOfASeriesComeForEveryYear) {
  // data.csv holds y of the world times the year, for years 1 to 3: the
  // indices, which no scale changes, are those of y in every year.
  Scratch scratch;
  Ensemble e = saltelliEnsemble(64, ishigamiScales, ishigami);
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2", "x3"}, {}, 3);
  AnalyseOptions options;
  options.bootstrap.resamples = 20;
  // The table of indices is checked on machines without gnuplot too; only the drawing depends on
  // it.
  options.charts = gnuplotInstalled();
  options.overTime = {"y", "world"};
  testing::internal::CaptureStdout();
  ASSERT_EQ(analyseEnsemble(scratch.path, designOf(DesignMethod::saltelli, "saltelli", ishigamiScales), options), 0);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Indices of y for world over 3 years in indices_over_time.csv"), std::string::npos) << printed;
  const auto overall = readSensitivity(scratch.path / "sensitivity.csv");
  std::istringstream in(readFile(scratch.path / "indices_over_time.csv"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "year,factor,measure,value,low,high,count");
  std::map<std::string, int> years;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = splitCsvLine(line);
    ++years[fields[0]];
    if (fields[2] == "S1" || fields[2] == "ST") {
      // The value is compared with the index of the whole outcome. Multiplying y by the year
      // changes the rounding of the sums, so the two agree to 1e-9 and not to the last bit.
      EXPECT_NEAR(std::stod(fields[3]), std::stod(overall.at("y " + fields[1] + " " + fields[2])[0]), 1e-9) << line;
    }
  }
  EXPECT_EQ(years.size(), 3u);
  if (options.charts) {
    EXPECT_TRUE(fs::is_regular_file(scratch.path / "charts" / "over_time_y_world.svg"));
  }
  writeFile(scratch.path / "data.csv", "");
  fs::remove(scratch.path / "data.csv");
  // The first call shows that everything else about the directory is in order, so the exception
  // can only come from the data.csv that is gone.
  EXPECT_THROW(analyseEnsemble(scratch.path, designOf(DesignMethod::saltelli, "saltelli", ishigamiScales), options),
               EnsembleFileError);
}

TEST(AnalyseEnsemble, FanChartsNeedTheRunsData) {
  Scratch scratch;
  Ensemble e = saltelliEnsemble(4, ishigamiScales, ishigami);
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2", "x3"}, {}, 0);
  AnalyseOptions options;
  options.fans = {{"y", "world"}};
  // The directory is written without yearly data. A fan chart that was asked for is then an error,
  // not a chart silently left out.
  EXPECT_THROW(analyseEnsemble(scratch.path, designOf(DesignMethod::saltelli, "saltelli", ishigamiScales), options),
               EnsembleFileError);
}

TEST(EnsembleTables, MalformedTablesAreRefusedWithTheirFileAndLine) {
  Scratch scratch;
  const fs::path design = scratch.path / "design.csv";
  struct Case {
    std::string designText;
    std::string expected;
  };
  const Case cases[] = {
      {"", "design.csv: is empty"},
      {"run,point,block,x\n", "does not start with the header run,block,point"},
      {"run,block,point\n1,0,0\n", "has no factor columns"},
      {"run,block,point,x\n1,0,0,0.5\n2,0,1\n", "design.csv:3: has 3 fields, the header 4"},
      {"run,block,point,x\n1,0,0,half\n", "design.csv:2: factor value 'half' is not a number"},
      {"run,block,point,x\n1,0,0,0.5\n1,0,1,0.5\n", "design.csv:3: run 1 appears twice"},
      {"run,block,point,x\n", "lists no runs"},
  };
  for (const Case& c : cases) {
    writeFile(design, c.designText);
    try {
      readDesignTable(design);
      // Reached only when the table was accepted, as the call above has to leave by its exception.
      ADD_FAILURE() << "accepted: " << c.designText;
    } catch (const EnsembleFileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
  // A well-formed table of two runs. The status and outcome tables below are checked against its
  // run numbers, so run 3 is unknown to it.
  writeFile(design, "run,block,point,x\n1,0,0,0.5\n2,1,0,0.25\n");
  DesignTable table = readDesignTable(design);
  const Case statusCases[] = {
      {"run,status,exit_code,year\n3,completed,0,\n", "status.csv:2: run 3 is not in design.csv"},
      {"run,status,exit_code,year\n1,finished,0,\n", "status.csv:2: unknown status 'finished'"},
      {"run,status,exit_code,year\n1,stopped,three,\n", "status.csv:2: exit code 'three' is not a number"},
  };
  for (const Case& c : statusCases) {
    writeFile(scratch.path / "status.csv", c.designText);
    try {
      readStatusTable(scratch.path / "status.csv", table);
      ADD_FAILURE() << "accepted: " << c.designText;
    } catch (const EnsembleFileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
  // A run listed twice counts by its first line, as a resume takes it; a
  // run's outcome given twice is refused.
  writeFile(scratch.path / "status.csv", "run,status,exit_code,year\n1,stopped,3,7\n1,completed,0,\n");
  // The records stand in the order of the design's runs, so element 0 is run 1 whatever the order
  // of lines in status.csv.
  EXPECT_EQ(readStatusTable(scratch.path / "status.csv", table)[0].status, "stopped");
  writeFile(scratch.path / "status.csv", "run,status,exit_code,year\n1,completed,0,\n");
  writeFile(scratch.path / "outcomes.csv", "run,outcome,value\n1,y,5\n1,z,6\n1,y,7\n");
  try {
    readOutcomeTable(scratch.path / "outcomes.csv", table, readStatusTable(scratch.path / "status.csv", table));
    ADD_FAILURE() << "a second value of y accepted";
  } catch (const EnsembleFileError& error) {
    EXPECT_NE(std::string(error.what()).find("outcomes.csv:4: run 1 has a second value of y"), std::string::npos)
        << error.what();
  }
  // A run that status.csv does not list was not run, and its outcome is left out.
  writeFile(scratch.path / "status.csv", "run,status,exit_code,year\n2,completed,0,\n");
  std::vector<RunRecord> status = readStatusTable(scratch.path / "status.csv", table);
  EXPECT_EQ(status[0].status, "not run");
  writeFile(scratch.path / "outcomes.csv", "run,outcome,value\n1,y,5\n2,y,7\n");
  OutcomeTable outcomes = readOutcomeTable(scratch.path / "outcomes.csv", table, status);
  // Values are indexed by outcome and then by run. Run 1 has 5 in the file but was not run, so it
  // reads as NAN, while the 7 of run 2 is kept.
  EXPECT_TRUE(std::isnan(outcomes.values[0][0]));
  EXPECT_EQ(outcomes.values[0][1], 7);
}

// What --resume takes for a whole status line, analyse reads, and what
// analyse refuses, --resume does again.
TEST(EnsembleTables, ResumeAndAnalyseAgreeOnWhichStatusLinesAreWhole) {
  Scratch scratch;
  writeFile(scratch.path / "design.csv", "run,block,point,x\n1,0,0,0.5\n");
  const DesignTable table = readDesignTable(scratch.path / "design.csv");
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes inside the strings; as plain literals they would be cut at
  // the first one. So "0\0"s has two characters and must not pass for "0".
  for (const std::string& code : {"0"s, " 0"s, "0\0"s, "0\0\0\0"s, "\0"s, "+0"s, "3"s}) {
    const std::string line = "1,completed," + code + ",,,,0.5";
    const bool resumeTakes = parseStatusLine(line).has_value();
    // The same line goes through both readers, with a line end here, because an unfinished last
    // line would be left out and not judged.
    writeFile(scratch.path / "status.csv", "run,status,exit_code,year,routine,message,seconds\n" + line + "\n");
    bool analyseTakes = true;
    try {
      readStatusTable(scratch.path / "status.csv", table);
    } catch (const EnsembleFileError&) {
      analyseTakes = false;
    }
    EXPECT_EQ(resumeTakes, analyseTakes) << "exit code '" << code << "' (" << code.size() << " bytes)";
    // Agreement alone would also hold if both readers took everything. Only the plain digits are
    // whole: a blank, a plus sign or a zero byte makes the code malformed.
    EXPECT_EQ(resumeTakes, code == "0" || code == "3") << code.size() << " bytes";
  }
}

// An ensemble still running ends its files in a line being written: that
// line is left out, and the run whose status it is counts as incomplete.
TEST(AnalyseEnsemble, AnEnsembleStillBeingWrittenHasItsHalfWrittenLastLinesLeftOut) {
  Scratch scratch;
  Ensemble e = saltelliEnsemble(20, ishigamiScales, ishigami);
  writeEnsembleDirectory(scratch.path, e, {"x1", "x2", "x3"}, {}, 2);
  const std::string last = std::to_string(e.runs.size());
  std::string status = readFile(scratch.path / "status.csv");
  // Cuts the text where the line of run 100 begins. What is left ends with a line end, so a torn
  // or a complete line can be added to it here and again at the end of the test.
  status.resize(status.rfind(last + ",completed"));
  writeFile(scratch.path / "status.csv", status + last + ",compl");
  // "0.5" reads as a number but may be the start of a longer one. Without a line end nothing tells
  // the two apart, so the line has to be dropped and not read.
  writeFile(scratch.path / "outcomes.csv", readFile(scratch.path / "outcomes.csv") + last + ",y,0.5");
  writeFile(scratch.path / "data.csv", readFile(scratch.path / "data.csv") + "1,3,world,y,1e");

  AnalyseOptions options;
  options.bootstrap.resamples = 20;
  options.charts = false;
  testing::internal::CaptureStdout();
  const int exit = analyseEnsemble(scratch.path, designOf(DesignMethod::saltelli, "saltelli", ishigamiScales), options);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(exit, 0);
  EXPECT_NE(printed.find("Runs: 99 of 100 completed; 1 left out (1 incomplete (still being written))"),
            std::string::npos)
      << printed;
  // Run 100 is the last of the five runs of the last block, so its loss leaves 19 of the 20
  // blocks.
  EXPECT_NE(printed.find("19 complete blocks, 1 incomplete one left out whole"), std::string::npos) << printed;

  const DesignTable table = readDesignTable(scratch.path / "design.csv");
  const std::vector<RunRecord> records = readStatusTable(scratch.path / "status.csv", table);
  const SeriesValues series = readDataSeries(scratch.path / "data.csv", table, records, {{"y", "world"}});
  EXPECT_EQ(series.at({"y", "world"}).size(), 2u) << "the two whole years, not the third being written";

  // A complete line that is malformed is still refused, torn tail or not.
  writeFile(scratch.path / "status.csv", status + "1,finished,0,\n" + last + ",compl");
  EXPECT_THROW(readStatusTable(scratch.path / "status.csv", table), EnsembleFileError);
}

struct CommandResult {
  int exitCode;
  std::string output;  // standard output and error
};

// The arguments go to the shell as they are, so callers put paths in single quotes themselves. The
// output file is written in `scratch`, which must exist even when the directory to analyse does
// not.
CommandResult runAnalyse(const std::string& arguments, const fs::path& scratch) {
  fs::path output = scratch / "command-output.txt";
  std::string command = std::string("'") + WORLDSIM_ENSEMBLE_BINARY + "' analyse " + arguments + " > '" +
                        output.string() + "' 2>&1";
  int status = std::system(command.c_str());
  // A program ended by a signal has no exit code and gives -1, which matches none of the codes
  // expected in the tests.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(output)};
}

TEST(AnalyseCommand, DirectoriesThatAreNoEnsembleAreRefusedWithExitCode4) {
  Scratch scratch;
  // The ensemble gets a directory of its own below the scratch one, so the captured output does
  // not land among its files.
  fs::path ensemble = scratch.path / "ens";
  fs::create_directory(ensemble);
  CommandResult missing = runAnalyse("'" + (scratch.path / "nothing").string() + "'", scratch.path);
  EXPECT_EQ(missing.exitCode, notAnEnsembleExit);
  EXPECT_NE(missing.output.find("worldsim-ensemble: analyse: "), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("is not a directory"), std::string::npos) << missing.output;

  Ensemble e = saltelliEnsemble(3, ishigamiScales, ishigami);
  writeEnsembleDirectory(ensemble, e, {"x1", "x2", "x3"}, {});
  fs::remove(ensemble / "status.csv");
  CommandResult noStatus = runAnalyse("'" + ensemble.string() + "'", scratch.path);
  EXPECT_EQ(noStatus.exitCode, notAnEnsembleExit);
  EXPECT_NE(noStatus.output.find("is not an ensemble output directory: it has no status.csv"), std::string::npos)
      << noStatus.output;
  // The refusal has to come before anything is written into the directory.
  EXPECT_FALSE(fs::exists(ensemble / "sensitivity.csv"));
  // With a parts folder and still no status.csv, the directory is taken for an ensemble run in
  // parts, and the message says how to merge them.
  fs::create_directories(ensemble / "parts" / "1-of-2");
  CommandResult parts = runAnalyse("'" + ensemble.string() + "'", scratch.path);
  EXPECT_EQ(parts.exitCode, notAnEnsembleExit);
  EXPECT_NE(parts.output.find("merge them first with worldsim-ensemble collect"), std::string::npos) << parts.output;

  // The directory still has no status.csv, yet the exit code is that of wrong usage: the arguments
  // are checked before the directory.
  CommandResult usage = runAnalyse("'" + ensemble.string() + "' --resamples 3", scratch.path);
  EXPECT_EQ(usage.exitCode, 64) << usage.output;
}

TEST(AnalyseCommand, FanChartsOfSeriesTheDataCannotHoldAreRefusedWithTheNearestNames) {
  Scratch scratch;
  fs::path ensemble = scratch.path / "ens";
  fs::create_directory(ensemble);
  Ensemble e = saltelliEnsemble(3, ishigamiScales, ishigami);
  writeEnsembleDirectory(ensemble, e, {"x1", "x2", "x3"}, {});
  // The cases are an unknown variable, a variable the world does not have, the same one with no
  // country given, which stands for the world, and an unknown country.
  const std::pair<const char*, const char*> cases[] = {
      {"gdpPerCapita:poor1", "unknown variable 'gdpPerCapita' (nearest for poor1: gdpPerHead"},
      {"population:world", "the data file has no population for world (nearest for world: worldPopulation"},
      {"population", "the data file has no population for world"},
      {"gdpPerHead:poor3", "unknown country 'poor3' (nearest: poor1, poor2"},
  };
  for (const auto& [fan, message] : cases) {
    CommandResult refused = runAnalyse("'" + ensemble.string() + "' --fan " + fan, scratch.path);
    EXPECT_EQ(refused.exitCode, 64) << fan;
    EXPECT_NE(refused.output.find(message), std::string::npos) << refused.output;
  }
  EXPECT_FALSE(fs::exists(ensemble / "sensitivity.csv"));
}

TEST(EnsembleCharts, FileStemsKeepOnlyPlainCharacters) {
  EXPECT_EQ(chartFileStem("gdpPerHead_poor1"), "gdpPerHead_poor1");
  // The slashes, the blank, the star and the quote each become one underscore, while the dots
  // stay. Without a slash the stem names a file and no other directory.
  EXPECT_EQ(chartFileStem("../a b/c*'"), ".._a_b_c__");
}

}  // namespace
