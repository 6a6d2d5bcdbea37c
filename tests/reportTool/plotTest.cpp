// worldsim-report plot: every chart as a valid PNG and SVG, several runs on
// the same charts, run names that reach gnuplot only as quoted text, runs
// that stopped early, and charts that replace older ones only when whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "reportTool/charts.h"
#include "reportTool/gnuplotRunner.h"
#include "reportTool/runReports.h"
#include "reportToolSupport.h"

namespace fs = std::filesystem;

namespace {

// Walks this process's own PATH as a shell would look up a command, so a missing gnuplot fails
// with an install hint and not in the middle of a plot. An unset PATH counts as empty text; empty
// entries are skipped, so that case ends in false.
bool gnuplotInstalled() {
  const char* path = std::getenv("PATH");
  std::string directories = path == nullptr ? "" : path;
  size_t start = 0;
  // The bound includes the size itself: after a trailing colon, start equals the size, substr
  // still accepts it and yields one last empty entry. For "/a:/b" the passes take "/a" (0 to 2)
  // and then "/b" from 3, where no colon is left and the loop breaks.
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

// Lists bare names, subdirectories and hidden files included, so anything unexpected shows up in a
// comparison. Directory iteration has no defined order, hence the sort. It throws when the
// directory does not exist.
std::vector<std::string> entriesOf(const fs::path& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Gives two files for each chart name, sorted the same way as entriesOf so that the two lists
// compare directly. The comparison charts are expected only when several runs were plotted
// together.
std::vector<std::string> expectedCharts(bool comparison) {
  std::vector<std::string> names;
  auto add = [&](std::string_view chart) {
    names.push_back(std::string(chart) + ".png");
    names.push_back(std::string(chart) + ".svg");
  };
  std::for_each(std::begin(chartNames), std::end(chartNames), add);
  if (comparison) {
    std::for_each(std::begin(comparisonChartNames), std::end(comparisonChartNames), add);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Checks the directory for exactly the expected names, so a leftover chart or a temporary file
// fails as surely as a missing one. Files in `others` must be present, but their content is not
// looked at.
void expectValidCharts(const fs::path& charts, bool comparison = false,
                       const std::vector<std::string>& others = {}) {
  // A failure here leaves only this function, not the calling test; it keeps entriesOf from
  // throwing on a missing directory.
  ASSERT_TRUE(fs::is_directory(charts));
  std::vector<std::string> expected = expectedCharts(comparison);
  // Appending breaks the order expectedCharts returned, so the list is sorted again before it
  // meets the sorted directory listing.
  expected.insert(expected.end(), others.begin(), others.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entriesOf(charts), expected);
  for (const std::string& name : expectedCharts(comparison)) {
    SCOPED_TRACE(name);
    std::string content = readFile(charts / name);
    EXPECT_TRUE(chartIsComplete(name, content));
    EXPECT_GT(content.size(), 10000u);  // a chart with axes, lines and a legend, not an empty image
    EXPECT_LT(content.size(), 5000000u);
    if (name.ends_with(".svg")) {
      // validUtf8 returns valid text unchanged and puts '?' for bad bytes, so equality means there
      // was nothing to replace.
      EXPECT_EQ(validUtf8(content), content) << "not valid UTF-8";
    }
  }
}

// The reports of a run that stopped in `stopYear`: every report holds the
// years before it, gdp.txt and prices.txt the stop year as well.
fs::path writeStoppedRun(const fs::path& parent, int stopYear) {
  fs::path run = parent / "stopped";
  fs::create_directories(run);
  for (const ReportLayout& layout : reportLayouts) {
    // A run that stops in year 60 has whole reports up to 59, while the two reports named below
    // already hold year 60. These unequal lengths are what the tool has to judge the stop year
    // from.
    int lastYear = stopYear - 1;
    if (layout.fileName == "gdp.txt" || layout.fileName == "prices.txt") {
      lastYear = stopYear;
    }
    // Counts the scheduled years up to lastYear: a first year of 10 and a step of 10 with lastYear
    // 59 would give 49 / 10 + 1 = 5 periods, the last being year 50. The first test is needed
    // because division truncates towards zero: lastYear 9 would give -1 / 10 + 1 = 1 period
    // instead of none.
    int periods = lastYear < layout.firstYear ? 0 : (lastYear - layout.firstYear) / layout.yearStep + 1;
    // Each value tells its own year and country, so a test can predict it: year 60 and country 7
    // give 1 + 60 + 7 = 68. World values are asked for with country 0.
    RenderedReport report =
        renderReport(layout, periods, [](const FieldLayout&, int year, int country) { return 1 + year + country; });
    writeFile(run / layout.fileName, report.text);
  }
  return run;
}

TEST(GnuplotString, QuotesSoThatNothingIsExpanded) {
  // Inside gnuplot's single quotes only the quote itself needs care, and it is doubled: two quotes
  // become four, plus the enclosing pair makes six. Control characters turn into one '?' each,
  // while bytes of UTF-8 letters are kept.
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
    // A fatal failure in SetUp skips the test body, so no test runs the tool without gnuplot;
    // TearDown still runs.
    ASSERT_TRUE(gnuplotInstalled()) << "gnuplot is missing: install the Debian package gnuplot-nox";
    fs::current_path(scratch.path);
  }
  // Leaves the scratch directory before the fixture's members are destroyed, since destroying
  // `scratch` deletes the directory.
  void TearDown() override { fs::current_path(previousDirectory); }
  // Initialised when the fixture is constructed, before SetUp changes the directory of the whole
  // process.
  fs::path previousDirectory = fs::current_path();
  ScratchDirectory scratch;
};

TEST(ChartIsComplete, NeedsTheEndOfEachFormat) {
  // The lengths are given because the closing IEND chunk begins with four zero bytes, at which a
  // plain C string would end. The result is the 8-byte PNG signature, filler, and the 12-byte last
  // chunk.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "chunks" + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  const std::string svg = "<?xml version=\"1.0\"?>\n<svg>\n<g/>\n</svg>\n\n";
  // Each format needs both its start and its end: a PNG fails without its last byte or its
  // signature, an SVG without its XML declaration or with the closing tag cut to "</svg". Blank
  // lines after the tag are allowed. The extension decides which format is expected, and an
  // unknown one is never complete.
  const std::pair<std::pair<std::string, std::string>, bool> cases[] = {
      {{"a.png", png}, true},
      {{"a.png", png.substr(0, png.size() - 1)}, false},
      {{"a.png", png.substr(8)}, false},
      {{"a.png", ""}, false},
      {{"a.svg", svg}, true},
      {{"a.svg", svg.substr(0, svg.find("</svg>") + 5)}, false},
      {{"a.svg", svg.substr(svg.find("<svg>"))}, false},
      {{"a.svg", png}, false},
      {{"a.txt", svg}, false},
  };
  for (const auto& [file, complete] : cases) {
    EXPECT_EQ(chartIsComplete(file.first, file.second), complete) << file.first << " of " << file.second.size();
  }
}

TEST(ValidUtf8, ReplacesWhatIsNotUtf8) {
  // Each rejected byte gives its own '?', so a three-byte surrogate becomes three of them and the
  // text keeps its length in bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"run1", "run1"},
      {"Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x8c\x8d", "Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x8c\x8d"},
      {"caf\xe9", "caf?"},           // Latin-1
      {"\xc3", "?"},                  // cut
      {"\xc0\xaf", "??"},              // overlong
      {"\xed\xa0\x80", "???"},         // surrogate
      {"\xf4\x90\x80\x80", "????"},     // above U+10FFFF
      {"\xff\xfe", "??"},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(validUtf8(text), valid);
  }
}

TEST_F(Plot, DrawsEveryChartOfTheReferenceRun) {
  fs::path run = copyReferenceRun(".", "it's a run");
  // Only two countries are named here, so the others must fall back to their identifiers. The
  // quoted name holds a comma, which must not split the field.
  writeFile(run / "countries.csv", "id,name,group\nrich1,Atlantis,rich\nrich2,\"Oz, Land\",rich\n");
  fs::create_directory(run / "charts");
  // The charts directory exists beforehand with a foreign file in it, which plotting must neither
  // delete nor refuse.
  writeFile(run / "charts" / "notes.txt", "the user's own file\n");
  ToolResult result = runReportTool({"plot", "it's a run"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find("warning"), std::string::npos) << result.output;
  expectValidCharts(run / "charts", false, {"notes.txt"});
  std::string gdp = readFile(run / "charts" / "gdpPerHead.svg");
  // The first two names come from countries.csv, the last two are identifiers it does not list.
  for (std::string name : {"Atlantis", "Oz, Land", "middle1", "poor2"}) {
    EXPECT_NE(gdp.find(">" + name + "</text>"), std::string::npos) << name << " is not in the legend";
  }
  EXPECT_EQ(gdp.find(">rich1</text>"), std::string::npos) << "the id instead of the input's name";
  EXPECT_NE(gdp.find("GDP per head by country</text>"), std::string::npos) << "the title names the run";
  EXPECT_NE(gdp.find("base prices per person"), std::string::npos) << "the axis has no unit";
  EXPECT_NE(readFile(run / "charts" / "population.svg").find("population (millions)"), std::string::npos);
  // A second plot replaces the charts and still leaves the user's file.
  result = runReportTool({"plot", "it's a run/"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // This time the run was named with a trailing slash, which must lead to the same directory.
  expectValidCharts(run / "charts", false, {"notes.txt"});
  EXPECT_EQ(readFile(run / "charts" / "notes.txt"), "the user's own file\n");
}

TEST_F(Plot, OverlaysSeveralRunsNamedLiterally) {
  fs::path first = copyReferenceRun(".", "base 'A'");
  // A name that would run a command if it reached gnuplot as script text
  // (short enough to be shown in full).
  std::string nasty = "r`touch pwned`;@x'";
  fs::path second = copyReferenceRun(".", nasty);
  ToolResult result = runReportTool({"plot", "base 'A'", nasty});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // Charts of several runs go to the directory of the first run named, with the comparison charts
  // added.
  expectValidCharts(first / "charts", true);  // nothing but the charts, no file "pwned"
  EXPECT_FALSE(fs::exists(second / "charts"));
  // The tool runs in the scratch directory, so this is where the command in the name would have
  // left its file.
  EXPECT_FALSE(fs::exists(scratch.path / "pwned"));
  std::string svg = readFile(first / "charts" / "population.svg");
  EXPECT_NE(svg.find("<text>base 'A'</text>"), std::string::npos);
  EXPECT_NE(svg.find("<text>" + nasty + "</text>"), std::string::npos) << "the second run is not in the legend";
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos) << "the second run is not dashed";
  EXPECT_NE(readFile(first / "charts" / "comparison.svg").find("% of the first run"), std::string::npos);

  // Plotted alone afterwards, the run keeps no comparison that is not of it.
  ASSERT_EQ(runReportTool({"plot", "base 'A'"}).exitCode, 0);
  // The exact listing proves that the comparison charts of the earlier plot were removed, not just
  // left unwritten.
  expectValidCharts(first / "charts", false);
}

TEST_F(Plot, RunThatStoppedIsMarkedAndAllEmptyIsAnError) {
  fs::path run = writeStoppedRun(".", 60);
  ToolResult result = runReportTool({"plot", run.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("warning: the run in ./stopped stopped in year 60 ("), std::string::npos)
      << result.output;
  expectValidCharts(run / "charts");
  EXPECT_NE(readFile(run / "charts" / "gdpPerHead.svg").find("GDP per head by country - stopped in year 60</text>"),
            std::string::npos);

  result = runReportTool({"csv", run.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("stopped in year 60"), std::string::npos) << result.output;
  std::string gdp = readFile(run / "csv" / "gdp.csv");
  // The stop is noted in the last column of the row. The value 68.00 is 1 + 60 + 7 from
  // writeStoppedRun, poor2 being country 7.
  EXPECT_NE(gdp.find("\n60,poor2,resourceUsed,68.00,stopped in year 60\n"), std::string::npos);

  // With no value in any report there is no year to judge a stop from, so each command must fail
  // and not treat the run as stopped.
  for (const ReportLayout& layout : reportLayouts) {
    writeFile(run / layout.fileName, "");
  }
  for (const char* command : {"plot", "csv", "summary"}) {
    result = runReportTool({command, run.string()});
    EXPECT_EQ(result.exitCode, 1) << command;
    EXPECT_NE(result.output.find("are all empty"), std::string::npos) << result.output;
  }
}

TEST_F(Plot, ReportThatIsAFifoOrADeviceIsRefused) {
  fs::path run = copyReferenceRun(".", "run");
  // mkfifo fails on a path that already exists, so the copied report has to go first.
  fs::remove(run / "gdp.txt");
  ASSERT_EQ(mkfifo((run / "gdp.txt").c_str(), 0600), 0);
  ToolResult result = runReportTool({"csv", "run"});  // would wait for a writer if it opened the FIFO blocking
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("run/gdp.txt: it is a FIFO"), std::string::npos) << result.output;
  fs::remove(run / "gdp.txt");
  // Reading /dev/zero never reaches an end. Reaching it through a link also checks that the
  // target's type is judged, not the link's.
  fs::create_symlink("/dev/zero", run / "gdp.txt");
  result = runReportTool({"plot", "run"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("run/gdp.txt: it is a device"), std::string::npos) << result.output;
  // The refusal has to come before any output directory is created.
  EXPECT_FALSE(fs::exists(run / "charts"));
  EXPECT_FALSE(fs::exists(run / "csv"));
}

TEST_F(Plot, DirectoryNameThatIsNotUtf8GivesWellFormedSvg) {
  std::string latin1 = "caf\xe9 & <co>";
  copyReferenceRun(".", latin1);
  copyReferenceRun(".", "second");
  ToolResult result = runReportTool({"plot", latin1, "second"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  expectValidCharts(latin1 + "/charts", true);
  std::string svg = readFile(latin1 + "/charts/population.svg");
  // The Latin-1 byte becomes '?', and '&' and '<' are escaped as XML requires; '>' may stand as it
  // is in text. The directory itself keeps its raw bytes, as the paths above show.
  EXPECT_NE(svg.find("<text>caf? &amp; &lt;co></text>"), std::string::npos);
  if (std::system("python3 -c '' 2>/dev/null") == 0) {
    // The quotes keep the shell from acting on '&' and '<' in the name, while the pattern stays
    // outside them so that it expands. A parse error makes python3 exit with a nonzero code.
    std::string check = "python3 -c 'import sys, xml.dom.minidom as m; [m.parse(f) for f in sys.argv[1:]]' '" + latin1 +
                        "'/charts/*.svg";
    EXPECT_EQ(std::system(check.c_str()), 0) << "an SVG is not well-formed XML";
  }
}

// A country with no population in the first year has no bars on that side;
// its pyramid still gets the symmetric axis of its other side's bars.
TEST_F(Plot, PyramidAxisSpansTheFiniteBarsOfACountryWithoutPeople) {
  fs::path run = copyReferenceRun(".", "run");
  std::string population = readFile(run / "pop_data.txt");
  const size_t year1 = population.find('\n') + 1;  // rich1's total comes first
  // Guards the offset: if the reference report changes, the test stops here and does not overwrite
  // some other column. The replacement has the same eight characters, so the fixed-width layout
  // holds.
  ASSERT_EQ(population.substr(year1, 8), "  332.71");
  writeFile(run / "pop_data.txt", population.replace(year1, 8, "    0.00"));
  // A gnuplot that keeps its script.
  fs::path bin = scratch.path / "bin";
  fs::create_directory(bin);
  writeFile(bin / "gnuplot", "#!/bin/sh\ncp \"$1\" '" + (scratch.path / "script.gp").string() +
                                 "'\nPATH=/usr/local/bin:/usr/bin:/bin exec gnuplot \"$@\"\n");
  fs::permissions(bin / "gnuplot", fs::perms::owner_all);
  ToolResult result = runReportTool({"plot", "run"}, bin.string() + ":/usr/bin:/bin");
  ASSERT_EQ(result.exitCode, 0) << result.output;

  const std::string script = readFile(scratch.path / "script.gp");
  const size_t start = script.find("populationPyramids.png");
  ASSERT_NE(start, std::string::npos);
  // Cuts out the commands of this one chart, up to the next "set output". If none follows, npos
  // minus start is still longer than the rest, so substr takes everything to the end.
  const std::string pyramids = script.substr(start, script.find("set output", start + 1) - start);
  auto count = [&](const std::string& text) {
    size_t found = 0;
    for (size_t at = pyramids.find(text); at != std::string::npos; at = pyramids.find(text, at + 1)) ++found;
    return found;
  };
  EXPECT_EQ(count("set yrange [0:90]"), 7u) << "a panel a country";
  // Seven matches mean that each country's panel has an axis reaching below zero, including the
  // one for rich1, whose first-year total was set to zero.
  EXPECT_EQ(count("set xrange [-"), 7u) << pyramids;
}

TEST(PopulationBands, AreTakenForTheYearsThatHaveThemAll) {
  // The first row is of another variable and has to be passed over, as do the plain population
  // rows added below.
  std::string text = "year,country,variable,value\n1,world,servicePrice,1\n";
  const char* const bands[] = {"0-4", "5-9", "10-14", "15-19", "20-24", "25-29", "30-34", "35-39", "40-44",
                               "45-49", "50-54", "55-59", "60-64", "65-69", "70-74", "75-79", "80+"};
  for (int year : {1, 2}) {
    for (int c = 1; c <= 7; ++c) {
      text += std::to_string(year) + "," + std::string(countryIds[static_cast<size_t>(c)]) + ",population,9\n";
      for (size_t b = 0; b < std::size(bands); ++b) {
        // Leaves out a single value, the last band of the last country; that is enough to make the
        // whole of year 2 unusable.
        if (year == 2 && c == 7 && b == 16) continue;  // a year cut short
        // The value encodes its place as 100 * country + band + 0.5, so a mix-up of indices shows:
        // country 3, band 0 is 300.5 and country 7, band 16 is 716.5.
        text += std::to_string(year) + "," + std::string(countryIds[static_cast<size_t>(c)]) + ",populationBand." +
                bands[b] + "," + std::to_string(100 * c + static_cast<int>(b)) + ".5\n";
      }
    }
  }
  const auto found = populationBandsOf(text);
  // Only year 1 remains. The result is looked up by year, then by country counted from 1, then by
  // band counted from 0.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.at(1)[3][0], 300.5);
  EXPECT_EQ(found.at(1)[7][16], 716.5);
  EXPECT_TRUE(populationBandsOf("year,country,variable,value\n1,rich1,population,3\n").empty());
}

// With the bands of worldsim --data --ages five-year the pyramids have a bar
// for each of them; without, the four age groups of pop_data.txt.
TEST_F(Plot, PyramidsHaveTheFiveYearBandsOfTheDataFile) {
  fs::path bin = scratch.path / "bin";
  fs::create_directory(bin);
  writeFile(bin / "gnuplot", "#!/bin/sh\ncp \"$1\" '" + (scratch.path / "script.gp").string() +
                                 "'\nPATH=/usr/local/bin:/usr/bin:/bin exec gnuplot \"$@\"\n");
  fs::permissions(bin / "gnuplot", fs::perms::owner_all);
  // Makes a fresh run with the given options, plots it and returns the pyramid part of the script.
  // The script.gp read here is overwritten by each plot, so it belongs to the latest one.
  auto pyramidsOf = [&](const std::string& options) {
    fs::create_directory(scratch.path / "run");
    const std::string command = "'" WORLDSIM_BINARY "' --in '" WORLDSIM_SOURCE_DIR "/tests/data/reference' --out '" +
                                (scratch.path / "run").string() + "' " + options + " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const ToolResult result = runReportTool({"plot", "run"}, bin.string() + ":/usr/bin:/bin");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string script = readFile(scratch.path / "script.gp");
    const size_t start = script.find("populationPyramids.png");
    return script.substr(start, script.find("set output", start + 1) - start);
  };
  const std::string bands = pyramidsOf("--data --ages five-year");
  EXPECT_NE(bands.find("80+ spread over 80-89"), std::string::npos) << bands;
  // The open band is drawn as 80-89, so its label sits at the middle, 85, while '70' stands at the
  // age itself.
  EXPECT_NE(bands.find("'70' 70, '80+' 85)"), std::string::npos) << bands;
  // Otherwise the data file with five-year bands from the first run could still be there for the
  // second.
  fs::remove_all(scratch.path / "run");
  const std::string groups = pyramidsOf("--data");
  EXPECT_NE(groups.find("65+ spread over 65-89"), std::string::npos) << groups;
}

TEST_F(Plot, FailureLeavesTheChartsAsTheyWere) {
  fs::path run = copyReferenceRun(scratch.path, "run one");
  fs::path damaged = copyReferenceRun(scratch.path, "run two");
  ASSERT_EQ(runReportTool({"plot", run.string()}).exitCode, 0);
  std::string before = readFile(run / "charts" / "gdpPerHead.svg");
  std::string poprates = readFile(damaged / "poprates.txt");
  writeFile(damaged / "poprates.txt", poprates.substr(0, poprates.size() - 3));

  ToolResult result = runReportTool({"plot", run.string(), damaged.string()});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.output.find((damaged / "poprates.txt").string() + ":420:"), std::string::npos)
      << result.output;
  // Without the comparison flag this also shows that the failed plot of two runs added nothing to
  // the first one's charts.
  expectValidCharts(run / "charts");

  // Without gnuplot on the PATH.
  result = runReportTool({"plot", run.string()}, (scratch.path / "empty").string());
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.output.find("gnuplot-nox"), std::string::npos) << result.output;
  expectValidCharts(run / "charts");

  // A gnuplot that cuts a chart short and still exits 0, as one may when
  // the disk fills.
  fs::path bin = scratch.path / "bin";
  fs::create_directory(bin);
  // Draws everything with the real gnuplot, passing on its exit code if that fails, then cuts one
  // finished chart to 3000 bytes. The mv leaves no extra file and makes the script exit 0, so only
  // a check of the chart's content can notice the damage.
  writeFile(bin / "gnuplot",
            "#!/bin/sh\nPATH=/usr/local/bin:/usr/bin:/bin gnuplot \"$@\" || exit\n"
            "head -c 3000 population.svg > cut && mv cut population.svg\n");
  fs::permissions(bin / "gnuplot", fs::perms::owner_all);
  result = runReportTool({"plot", run.string()}, bin.string() + ":/usr/bin:/bin");
  EXPECT_EQ(result.exitCode, 1);
  // The message names the chart by its final path, where the user would look for it.
  EXPECT_NE(result.output.find("gnuplot did not finish " + (run / "charts" / "population.svg").string()),
            std::string::npos)
      << result.output;
  // One incomplete chart must hold back the whole set: the earlier charts stay complete, and no
  // file of the failed attempt remains among them.
  expectValidCharts(run / "charts");
  EXPECT_EQ(readFile(run / "charts" / "gdpPerHead.svg"), before);
}

}  // namespace
