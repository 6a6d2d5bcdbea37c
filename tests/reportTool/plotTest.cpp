// worldsim-report plot: every chart as a valid PNG and SVG, several runs on
// the same charts, and run names that reach gnuplot only as quoted text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "reportTool/charts.h"
#include "reportTool/gnuplotRunner.h"
#include "reportToolSupport.h"

namespace fs = std::filesystem;

namespace {

bool gnuplotInstalled() {
  const char* path = std::getenv("PATH");
  std::string directories = path == nullptr ? "" : path;
  size_t start = 0;
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    std::string directory = directories.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!directory.empty() && access((fs::path(directory) / "gnuplot").c_str(), X_OK) == 0) {
      return true;
    }
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return false;
}

std::vector<std::string> entriesOf(const fs::path& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> expectedCharts() {
  std::vector<std::string> names;
  for (std::string_view chart : chartNames) {
    names.push_back(std::string(chart) + ".png");
    names.push_back(std::string(chart) + ".svg");
  }
  std::sort(names.begin(), names.end());
  return names;
}

void expectValidCharts(const fs::path& charts) {
  ASSERT_TRUE(fs::is_directory(charts));
  EXPECT_EQ(entriesOf(charts), expectedCharts());
  for (std::string_view chart : chartNames) {
    SCOPED_TRACE(std::string(chart));
    std::string png = readFile(charts / (std::string(chart) + ".png"));
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_NE(png.find("IEND"), std::string::npos);
    EXPECT_GT(png.size(), 15000u);  // a chart with axes, lines and a legend, not an empty image
    EXPECT_LT(png.size(), 5000000u);
    std::string svg = readFile(charts / (std::string(chart) + ".svg"));
    EXPECT_TRUE(svg.starts_with("<?xml") || svg.starts_with("<svg"));
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_GT(svg.size(), 10000u);
    EXPECT_LT(svg.size(), 5000000u);
  }
}

TEST(GnuplotString, QuotesSoThatNothingIsExpanded) {
  const std::pair<std::string, std::string> cases[] = {
      {"run1", "'run1'"},
      {"it's", "'it''s'"},
      {"''", "''''''"},
      {"`rm -rf x` @macro \"q\" \\n", "'`rm -rf x` @macro \"q\" \\n'"},  // literal inside single quotes
      {"a\nset output 'x'", "'a?set output ''x'''"},  // a line break would end the string's line
      {"tab\there\x7f", "'tab?here?'"},
      {"cr\rlf", "'cr?lf'"},
      {"Z\xc3\xbcrich", "'Z\xc3\xbcrich'"},  // UTF-8 stays
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(gnuplotString(text), quoted);
  }
}

// Runs in the scratch directory and names the runs relative to it, as a
// user would.
class Plot : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gnuplotInstalled()) << "gnuplot is missing: install the Debian package gnuplot-nox";
    fs::current_path(scratch.path);
  }
  void TearDown() override { fs::current_path(previousDirectory); }
  fs::path previousDirectory = fs::current_path();
  ScratchDirectory scratch;
};

TEST_F(Plot, DrawsEveryChartOfTheReferenceRun) {
  fs::path run = copyReferenceRun(".", "it's a run");
  ToolResult result = runReportTool({"plot", "it's a run"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  expectValidCharts(run / "charts");
  std::string gdp = readFile(run / "charts" / "gdpPerHead.svg");
  for (int c = 1; c <= 7; ++c) {
    std::string entry = ">";
    entry.append(reportCountryNames[c]).append("</text>");
    EXPECT_NE(gdp.find(entry), std::string::npos)
        << reportCountryNames[c] << " is not in the legend";
  }
  EXPECT_NE(gdp.find("run it's a run</text>"), std::string::npos) << "the run is not named in the title";
  // A second plot replaces the charts.
  result = runReportTool({"plot", "it's a run/"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  expectValidCharts(run / "charts");
}

TEST_F(Plot, OverlaysSeveralRunsNamedLiterally) {
  fs::path first = copyReferenceRun(".", "base 'A'");
  // A name that would run a command if it reached gnuplot as script text
  // (short enough to be shown in full).
  std::string nasty = "r`touch pwned`;@x'";
  fs::path second = copyReferenceRun(".", nasty);
  ToolResult result = runReportTool({"plot", "base 'A'", nasty});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  expectValidCharts(first / "charts");  // nothing but the charts, no file "pwned"
  EXPECT_FALSE(fs::exists(second / "charts"));
  EXPECT_FALSE(fs::exists(scratch.path / "pwned"));
  std::string svg = readFile(first / "charts" / "population.svg");
  EXPECT_NE(svg.find("<text>base 'A'</text>"), std::string::npos);
  EXPECT_NE(svg.find("<text>" + nasty + "</text>"), std::string::npos) << "the second run is not in the legend";
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos) << "the second run is not dashed";
}

TEST_F(Plot, FailureLeavesNoChartsBehind) {
  fs::path run = copyReferenceRun(scratch.path, "run one");
  fs::path damaged = copyReferenceRun(scratch.path, "run two");
  std::string poprates = readFile(damaged / "poprates.txt");
  writeFile(damaged / "poprates.txt", poprates.substr(0, poprates.size() - 3));
  std::vector<std::string> before = entriesOf(run);

  ToolResult result = runReportTool({"plot", run.string(), damaged.string()});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.output.find((damaged / "poprates.txt").string() + ":420:"), std::string::npos)
      << result.output;
  EXPECT_EQ(entriesOf(run), before);

  // Without gnuplot on the PATH.
  result = runReportTool({"plot", run.string()}, (scratch.path / "empty").string());
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.output.find("gnuplot-nox"), std::string::npos) << result.output;
  EXPECT_EQ(entriesOf(run), before);
}

}  // namespace
