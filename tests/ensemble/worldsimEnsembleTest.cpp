// Ensembles of the real model, run in process and as worldsim programs: a
// variant's outcomes and kept data are bit for bit those of a single
// worldsim run with the same changes, a world that stops is recorded with
// its error, year and routine, the same either way, and the kept reports
// are those of the single run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "ensembleSupport.h"

namespace {

namespace fs = std::filesystem;

// The example and error worlds are read from the source tree through this path. Designs are
// written to scratch directories, so they name their world by this full path and not relative to
// themselves.
const fs::path source = WORLDSIM_SOURCE_DIR;

// A random design of `samples` runs of the example world over the
// depreciation rate, with `rest` (its outcomes and data).
std::string depreciationDesign(int samples, const std::string& rest) {
  // The text ends inside the factor's table, so `rest` has to begin with a table header of its
  // own. A bare key at its start would be read as one more key of the factor.
  return "world = \"" + (source / "examples" / "baseline").string() + "\"\n[sampling]\nmethod = \"random\"\nsamples = " +
         std::to_string(samples) +
         "\n[[factor]]\ninput = \"world.depreciationRate\"\nchange = \"set\"\nrange = [0.04, 0.08]\n" + rest;
}

// The parameter: whether the variants run as worldsim programs.
struct WorldsimEnsemble : ::testing::TestWithParam<bool> {
  fs::path directory;
  // Each test, and each parameter of it, gets its own scratch directory, so fixed names such as
  // "out" and "single" do not meet those of another test.
  void SetUp() override { directory = makeScratch("worldsimEnsemble"); }
  void TearDown() override { fs::remove_all(directory); }

  // The in-process and the program form differ only in the --worldsim option added at the end.
  // Result files are therefore searched by run number or sorted where the order in which runs
  // finish could show.
  ProgramRun ensemble(const fs::path& design, const fs::path& out, bool programs) {
    std::vector<std::string> arguments{"run", design.string(), out.string(), "-q", "-j", "3"};
    if (programs) arguments.insert(arguments.end(), {"--worldsim", WORLDSIM_BINARY});
    return runEnsemble(arguments);
  }
  // GetParam() is valid only inside a TEST_P body, so plain tests call runEnsemble themselves.
  ProgramRun ensemble(const fs::path& design, const fs::path& out) { return ensemble(design, out, GetParam()); }

  // Runs worldsim itself; returns its data.csv rows as "year,country,variable" -> value text.
  std::map<std::string, std::string> singleRun(const std::string& options, const fs::path& out, int* exitCode = nullptr,
                                               const fs::path& world = source / "examples" / "baseline") {
    // The shell splits `options` into separate arguments, so a caller has to quote a pattern
    // holding * itself. The error text goes to a file beside `out`, not in it, because the shell
    // opens that file before worldsim starts and may have created `out`.
    const std::string command = std::string(WORLDSIM_BINARY) + " --in '" + world.string() + "' --out '" +
                                out.string() + "' --data " + options + " > /dev/null 2> '" + out.string() + ".err'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: a program that exits with 200 gives
    // 51200 on Linux, from which WEXITSTATUS takes the 200. A caller that passes no pointer learns
    // of a failed run only through missing values.
    if (exitCode != nullptr) *exitCode = WEXITSTATUS(status);
    std::map<std::string, std::string> values;
    // Values stay text, so a caller can compare the printed digits without a conversion in
    // between.
    for (const auto& row : csvRows(out / "data.csv"))
      if (row.size() == 4) values[row[0] + "," + row[1] + "," + row[2]] = row[3];
    return values;
  }
};

TEST_P(WorldsimEnsemble, AVariantEqualsASingleRunWithTheSameChanges) {
  const fs::path design = directory / "design.toml";
  // The design exercises both ways of naming an outcome: the first gets the name
  // poor1.gdpPerHead.102 from its parts, the second brings its own. The fertility pattern scales
  // several inputs by one sampled number. Only run 2 keeps reports, and the data is cut to one
  // variable of one country.
  writeText(design, "world = \"" + (source / "examples" / "baseline").string() + "\"\n" + R"(
[sampling]
method = "lhs"
samples = 3
seed = 9
[[factor]]
name = "depreciation"
input = "world.depreciationRate"
change = "set"
range = [0.04, 0.08]
[[factor]]
name = "fertility"
input = "poor*.fertility.*"
change = "scale"
range = [0.8, 1.2]
[[outcome]]
variable = "gdpPerHead"
country = "poor1"
year = 102
[[outcome]]
name = "late pollution"
variable = "worldPollution"
country = "world"
years = [90, 102]
statistic = "last"
[data]
variables = ["population"]
countries = ["poor2"]
[run]
keep_reports = [2]
)");
  const fs::path out = directory / "out";
  const ProgramRun run = ensemble(design, out);
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  const auto designRows = csvRows(out / "design.csv");
  ASSERT_EQ(designRows.size(), 4u);
  // The factors start at column 3, after the run, scenario and policy: here 3 is the depreciation
  // rate and 4 the fertility scale. Both are passed on as the text of design.csv, so the single
  // run gets the very digits the ensemble recorded.
  const std::vector<std::string>& variant = designRows[2];  // run 2
  ASSERT_EQ(variant[0], "2");
  const auto single = singleRun("--set world.depreciationRate=" + variant[3] + " --scale 'poor*.fertility.*=" +
                                    variant[4] + "'",
                                directory / "single");
  // Without values each at() below would throw std::out_of_range, which says less than this check.
  ASSERT_FALSE(single.empty());

  std::map<std::string, std::string> outcomes;
  for (const auto& row : csvRows(out / "outcomes.csv"))
    if (row[0] == "2") outcomes[row[1]] = row[2];
  EXPECT_EQ(outcomes["poor1.gdpPerHead.102"], single.at("102,poor1,gdpPerHead"));
  // The statistic "last" over the years 90 to 102 is the value of year 102, so one row of the
  // single run is enough to check it.
  EXPECT_EQ(outcomes["late pollution"], single.at("102,world,worldPollution"));

  int kept = 0;
  for (const auto& row : csvRows(out / "data.csv")) {
    if (row[0] != "2") continue;
    ++kept;
    EXPECT_EQ(row[2], "poor2");
    EXPECT_EQ(row[3], "population");
    EXPECT_EQ(row[4], single.at(row[1] + ",poor2,population")) << "year " << row[1];
  }
  // The loop passes if no row belongs to run 2, so the count is what proves that the data was
  // kept: one country and one variable give one row a year, 102 in all.
  EXPECT_EQ(kept, 102);
  // The one kept run has the single run's reports and effective world.
  const fs::path keptRun = out / "reports" / "run-2";
  // The whole listing is compared, so reports kept for run 1 or 3 fail the test as well as missing
  // ones for run 2.
  std::vector<fs::path> keptRuns;
  for (const auto& entry : fs::directory_iterator(out / "reports")) keptRuns.push_back(entry.path());
  EXPECT_EQ(keptRuns, std::vector<fs::path>{keptRun});
  for (const char* file : {"FDI.txt", "sup_dmnd.txt", "gdp.txt", "prices.txt", "stocks.txt", "welfare.txt",
                           "poprates.txt", "pop_data.txt", "investR.txt", "investM.txt", "investP.txt", "migrants.txt",
                           "input.txt", "inpop.txt"}) {
    ASSERT_TRUE(fs::exists(keptRun / file)) << file;
    // Comparing inside EXPECT_TRUE keeps a failure to the file's name; EXPECT_EQ would print both
    // reports in full.
    EXPECT_TRUE(readText(keptRun / file) == readText(directory / "single" / file)) << file << " differs";
  }
  EXPECT_TRUE(fs::exists(keptRun / "changes.txt"));
  // Another run differs: the changes reached the runs.
  std::map<std::string, std::string> others;
  // Latin hypercube sampling draws the three depreciation rates from three separate thirds of the
  // range, so runs 1 and 2 have different inputs and equal outcomes would mean that the changes
  // were lost.
  for (const auto& row : csvRows(out / "outcomes.csv"))
    if (row[0] == "1") others[row[1]] = row[2];
  EXPECT_NE(others["poor1.gdpPerHead.102"], outcomes["poor1.gdpPerHead.102"]);
}

TEST_P(WorldsimEnsemble, ExpressionOutcomesAreComputedFromTheSingleRunsValues) {
  const fs::path design = directory / "design.toml";
  // The target lies beside the design, which names it without a directory. It has values for two
  // years only, and these alone enter the distance.
  writeText(directory / "target.csv", "year,value\n50,0.4\n60,0.5\n");
  // The raw string needs the delimiter toml because the fit expression ends in a parenthesis
  // followed by a quote, which would close a plain raw string early.
  writeText(design, depreciationDesign(2, R"toml(
[outcomes]
catch_up = "poor1.gdpPerHead[102] / middle1.gdpPerHead[102]"
path = "poor1.gdpPerHead[101:102] - 1"
people = "world.population.mean101-102"
fit = "distance(poor1.gdpPerHead / middle1.gdpPerHead, 'target.csv')"
)toml"));
  const fs::path out = directory / "out";
  const ProgramRun run = ensemble(design, out);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto designRows = csvRows(out / "design.csv");
  ASSERT_EQ(designRows.size(), 3u);
  const auto single = singleRun("--set world.depreciationRate=" + designRows[2][3], directory / "single");
  // Unlike the test above, this one has to calculate, so the text is turned into doubles. The
  // exact comparisons below hold only if the printed values read back to the same bits and the
  // sums are done in the same order.
  auto at = [&](const std::string& key) { return std::strtod(single.at(key).c_str(), nullptr); };
  std::map<std::string, double> outcomes;
  for (const auto& row : csvRows(out / "outcomes.csv"))
    if (row[0] == "2") outcomes[row[1]] = std::strtod(row[2].c_str(), nullptr);
  // Four definitions give five outcomes, because the path over 101:102 becomes path[101] and
  // path[102].
  EXPECT_EQ(outcomes.size(), 5u);
  EXPECT_EQ(outcomes["catch_up"], at("102,poor1,gdpPerHead") / at("102,middle1,gdpPerHead"));
  EXPECT_EQ(outcomes["path[101]"], at("101,poor1,gdpPerHead") - 1);
  EXPECT_EQ(outcomes["path[102]"], at("102,poor1,gdpPerHead") - 1);
  // The world's population is added up over the countries within each year first, then averaged
  // over the two years. Another order of additions could change the last bit and fail the exact
  // comparison.
  double people[2] = {0, 0};
  for (int year : {101, 102})
    for (const char* country : {"rich1", "rich2", "middle1", "middle2", "middle3", "poor1", "poor2"})
      people[year - 101] += at(std::to_string(year) + "," + country + ",population");
  EXPECT_EQ(outcomes["people"], (people[0] + people[1]) / 2);
  // The distance is the root of the mean squared difference over the target's years. Ratios of
  // 0.43 in year 50 and 0.46 in year 60 would differ by 0.03 and -0.04, giving sqrt((0.0009 +
  // 0.0016) / 2), about 0.035.
  const double d50 = at("50,poor1,gdpPerHead") / at("50,middle1,gdpPerHead") - 0.4;
  const double d60 = at("60,poor1,gdpPerHead") / at("60,middle1,gdpPerHead") - 0.5;
  EXPECT_EQ(outcomes["fit"], std::sqrt((d50 * d50 + d60 * d60) / 2));
}

TEST(ExpressionOutcomesAfterwards, AreTheOutcomesTheRunsWouldHaveKept) {
  const fs::path directory = makeScratch("outcomesAfterwards");
  const fs::path design = directory / "design.toml";
  // The expressions read gdpPerHead alone, and the data section keeps just that variable, so they
  // can be computed again from the finished output directory.
  writeText(design, depreciationDesign(3, R"toml(
[outcomes]
catch_up = "poor1.gdpPerHead[102] / middle1.gdpPerHead[102]"
path = "poor1.gdpPerHead[101:102] / middle1.gdpPerHead[101:102]"
[data]
variables = ["gdpPerHead"]
)toml"));
  const fs::path out = directory / "out";
  ASSERT_EQ(runEnsemble({"run", design.string(), out.string(), "-q"}).exitCode, 0);
  const fs::path computed = directory / "computed.csv";
  const ProgramRun afterwards = runEnsemble({"outcomes", out.string(), "catch_up=poor1.gdpPerHead[102] / middle1.gdpPerHead[102]",
                                             "path=poor1.gdpPerHead[101:102] / middle1.gdpPerHead[101:102]", "-o",
                                             computed.string()});
  ASSERT_EQ(afterwards.exitCode, 0) << afterwards.errors;
  // The two files may list the runs in different orders, so whole rows are sorted before they are
  // compared. The header is sorted along with them, which does no harm as both files have to hold
  // the same one.
  auto sorted = [](std::vector<std::vector<std::string>> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  EXPECT_EQ(sorted(csvRows(computed)), sorted(csvRows(out / "outcomes.csv")));

  // One case each of a misspelt variable, a known variable that the data section above did not
  // keep, and a definition without a name. The messages are searched as parts of the error output,
  // so the text around them may change.
  const std::pair<const char*, const char*> refused[] = {
      {"x=poor1.gdpPerHed[102]", "column 1: no variable 'gdpPerHed' (nearest: poor1.gdpPerHead"},
      {"x=poor1.population[102]", "reads population, which the ensemble's data.csv does not keep"},
      {"poor1.gdpPerHead[102]", "an outcome is NAME=EXPRESSION"},
  };
  for (const auto& [definition, message] : refused) {
    const ProgramRun bad = runEnsemble({"outcomes", out.string(), definition});
    EXPECT_EQ(bad.exitCode, 64) << definition;
    EXPECT_NE(bad.errors.find(message), std::string::npos) << bad.errors;
  }
  fs::remove_all(directory);
}

TEST_P(WorldsimEnsemble, EachRunOfACrossedDesignIsTheSingleRunOfItsScenarioAndPolicy) {
  const fs::path design = directory / "design.toml";
  // The lever fixes the share at 0.07 and leaves its start year open; the two policies choose the
  // years 1 and 20 from the allowed 1 to 40. Two scenarios under two policies make four runs.
  writeText(design, "world = \"" + (source / "examples" / "baseline").string() + "\"\n" + R"toml(
[sampling]
method = "sobol"
scenarios = 2
[[uncertainty]]
input = "world.depreciationRate"
change = "set"
range = [0.04, 0.08]
[[lever]]
name = "schoolFrom"
input = "poor1.educationShare"
change = "set"
value = 0.07
from = [1, 40]
[[policy]]
name = "early"
schoolFrom = 1
[[policy]]
name = "late"
schoolFrom = 20
[outcomes]
catch_up = "poor1.gdpPerHead[102] / middle1.gdpPerHead[102]"
)toml");
  const fs::path out = directory / "out";
  const ProgramRun run = ensemble(design, out);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto designRows = csvRows(out / "design.csv");
  ASSERT_EQ(designRows.size(), 5u);  // the header and 2 x 2 runs
  std::map<std::string, double> outcomes;
  for (const auto& row : csvRows(out / "outcomes.csv")) outcomes[row[0]] = std::strtod(row[2].c_str(), nullptr);
  // Row 0 is the header. Rows go scenario by scenario with the policies inside: rows 1 and 2 are
  // scenario 1, rows 3 and 4 scenario 2, so (r + 1) / 2 gives 1, 1, 2, 2 and 2 - r % 2 gives 1, 2,
  // 1, 2.
  for (std::size_t r = 1; r < designRows.size(); ++r) {
    const auto& row = designRows[r];
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(row[1], std::to_string((r + 1) / 2));  // the scenario
    EXPECT_EQ(row[2], std::to_string(2 - r % 2));    // the policy
    EXPECT_EQ(row[4], r % 2 == 1 ? "1" : "20");
    // An odd row is compared with itself; the check bites on even rows, which have to repeat the
    // sampled rate of the row before.
    EXPECT_EQ(row[3], designRows[r % 2 == 1 ? r : r - 1][3]);  // one scenario under both
    // A change that starts in year 1 is written without a year, so this also checks that a start
    // of 1 equals an untimed change.
    const std::string setting = row[4] == "1" ? "" : "@" + row[4];
    const auto single = singleRun("--set world.depreciationRate=" + row[3] + " --set poor1.educationShare=0.07" + setting,
                                  directory / ("single" + row[0]));
    EXPECT_EQ(outcomes[row[0]], std::strtod(single.at("102,poor1,gdpPerHead").c_str(), nullptr) /
                                    std::strtod(single.at("102,middle1,gdpPerHead").c_str(), nullptr));
  }
}

// The start of a policy as a factor, beside a timed factor of a fixed year.
TEST_P(WorldsimEnsemble, EachRunOfAStartYearFactorIsASingleTimedRun) {
  const fs::path design = directory / "design.toml";
  // The first factor samples a year, not a value: the share is always 0.06 and its start is drawn
  // from 10 to 60. The second samples a scale that acts in the years 30 to 40 only.
  writeText(design, "world = \"" + (source / "examples" / "baseline").string() + "\"\n" + R"(
[sampling]
method = "random"
samples = 4
seed = 3
[[factor]]
name = "schoolFrom"
input = "poor1.educationShare"
change = "set"
value = 0.06
from = [10, 60]
[[factor]]
name = "abatement"
input = "world.depreciationRate"
change = "scale"
range = [0.8, 1.2]
from = 30
to = 40
[[outcome]]
variable = "humanCapital"
country = "poor1"
year = 102
)");
  const fs::path out = directory / "out";
  const ProgramRun run = ensemble(design, out);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::map<std::string, std::string> outcomes;
  for (const auto& row : csvRows(out / "outcomes.csv")) outcomes[row[0]] = row[2];
  const auto designRows = csvRows(out / "design.csv");
  ASSERT_EQ(designRows.size(), 5u);
  std::set<std::string> starts;
  for (std::size_t r = 1; r < designRows.size(); ++r) {
    const std::vector<std::string>& variant = designRows[r];
    SCOPED_TRACE("run " + variant[0]);
    starts.insert(variant[3]);
    EXPECT_EQ(variant[3].find('.'), std::string::npos) << "a start year is a whole year";
    // A single year after @ leaves the end open, a pair bounds the change. A start of 25 and a
    // scale of 0.9 become 0.06@25 and 0.9@30-40.
    const auto single = singleRun("--set poor1.educationShare=0.06@" + variant[3] +
                                      " --scale world.depreciationRate=" + variant[4] + "@30-40",
                                  directory / ("single" + variant[0]));
    EXPECT_EQ(outcomes.at(variant[0]), single.at("102,poor1,humanCapital"));
  }
  // If all four runs had drawn the same start, the comparisons above would not show that the
  // sampled year reaches the model.
  EXPECT_GT(starts.size(), 1u);
}

TEST_P(WorldsimEnsemble, AStoppedRunIsRecordedWithItsErrorYearAndRoutine) {
  const fs::path world = source / "tests" / "data" / "errors" / "divisionByZero";
  const fs::path design = directory / "design.toml";
  // The scale stays within 0.01 % of 1, so the world is all but unchanged and both samples still
  // run into its division by zero.
  writeText(design, "world = \"" + world.string() + "\"\n" + R"(
[sampling]
method = "random"
samples = 2
[[factor]]
input = "rich1.educationShare"
change = "scale"
range = [1, 1.0001]
[[outcome]]
variable = "gdpPerHead"
country = "poor1"
year = 102
)");
  const fs::path out = directory / "out";
  const ProgramRun run = ensemble(design, out);
  // Stopped runs are results, not failures of the ensemble, so it exits with 0 even though both of
  // its runs stop.
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto designRows = csvRows(out / "design.csv");
  int exitCode = 0;
  singleRun("--scale rich1.educationShare=" + designRows[1][3], directory / "single", &exitCode, world);
  ASSERT_EQ(exitCode, 200);
  const std::string errors = readText(directory / "single.err");

  const auto status = csvRows(out / "status.csv");
  ASSERT_EQ(status.size(), 3u);
  // Rows of status.csv may come in the order the runs finished, while the single run above used
  // the factor of run 1, so that run's row is picked by its number.
  const auto& row = status[1][0] == "1" ? status[1] : status[2];
  EXPECT_EQ(row[1], "stopped");
  EXPECT_EQ(row[2], "200");
  // The message column leaves out the "Runtime error 200: " that the program prints before it. The
  // comparison covers the whole error output, so a further line from worldsim would fail it.
  EXPECT_EQ("Runtime error 200: " + row[5] + "\n", errors);
  EXPECT_NE(errors.find("in year " + row[3] + ", " + row[4]), std::string::npos) << errors;
  // The one row is the header.
  EXPECT_EQ(csvRows(out / "outcomes.csv").size(), 1u) << "a stopped run has no outcomes";
  EXPECT_NE(readText(out / "summary.txt").find("error 200 (division by zero): 2"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(InProcessAndAsPrograms, WorldsimEnsemble, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "programs" : "inProcess"; });

// Each error world, as the one run of an ensemble, stops with the same
// status line (but its seconds) in process as the worldsim program does.
TEST(ErrorWorldEnsemble, StopsAlikeInProcessAndAsAProgram) {
  const fs::path directory = makeScratch("errorWorldEnsemble");
  for (const auto& entry : fs::directory_iterator(source / "tests" / "data" / "errors")) {
    // Entries without both input files are not complete worlds and are passed over.
    if (!fs::exists(entry.path() / "input.txt") || !fs::exists(entry.path() / "inpop.txt")) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const fs::path design = directory / (entry.path().filename().string() + ".toml");
    // A scale with the single value 1 multiplies the rate by 1, so the world runs as it stands in
    // its directory.
    writeText(design, "world = \"" + entry.path().string() + "\"\n" + R"(
[sampling]
method = "random"
samples = 1
[[factor]]
input = "world.depreciationRate"
change = "scale"
values = [1]
[[outcome]]
variable = "gdpPerHead"
country = "poor1"
year = 102
)");
    std::vector<std::vector<std::string>> status[2];
    for (int programs = 0; programs < 2; ++programs) {
      const fs::path out = directory / (entry.path().filename().string() + std::to_string(programs));
      std::vector<std::string> arguments{"run", design.string(), out.string(), "-q"};
      if (programs == 1) arguments.insert(arguments.end(), {"--worldsim", WORLDSIM_BINARY});
      const ProgramRun run = runEnsemble(arguments);
      ASSERT_EQ(run.exitCode, 0) << run.errors;
      status[programs] = csvRows(out / "status.csv");
      ASSERT_EQ(status[programs].size(), 2u);
      status[programs][1].pop_back();  // the seconds
    }
    EXPECT_EQ(status[0], status[1]);
    // Two equal status files would also pass if both ways had wrongly completed the world; this
    // rules that out.
    EXPECT_EQ(status[0][1][1], "stopped");
  }
  fs::remove_all(directory);
}

// The warnings of a run about inputs outside their ranges, of the starting
// world and of a later year, are the completed run's message, the same in
// process as the program's.
TEST(WarningEnsemble, RecordsTheRangeWarningsAlikeInProcessAndAsAProgram) {
  const fs::path directory = makeScratch("warningEnsemble");
  const fs::path design = directory / "design.toml";
  // The first share is out of range from the start, the second only from year 40, so each run has
  // a warning of both kinds.
  writeText(design, "world = \"" + (source / "examples" / "baseline").string() + "\"\n" + R"(
[sampling]
method = "random"
samples = 2
[[factor]]
input = "poor1.educationShare"
change = "set"
range = [1.1, 1.2]
[[factor]]
input = "poor2.educationShare"
change = "set"
values = [1.7]
from = 40
[[outcome]]
variable = "gdpPerHead"
country = "poor1"
year = 102
)");
  std::vector<std::vector<std::string>> status[2];
  for (int programs = 0; programs < 2; ++programs) {
    const fs::path out = directory / ("out" + std::to_string(programs));
    std::vector<std::string> arguments{"run", design.string(), out.string(), "-q"};
    if (programs == 1) arguments.insert(arguments.end(), {"--worldsim", WORLDSIM_BINARY});
    ASSERT_EQ(runEnsemble(arguments).exitCode, 0);
    status[programs] = csvRows(out / "status.csv");
    ASSERT_EQ(status[programs].size(), 3u);
    for (auto& row : status[programs]) row.pop_back();  // the seconds
    // The header stays in place and the runs are sorted behind it, so row 1 is run 1 whichever
    // finished first.
    std::sort(status[programs].begin() + 1, status[programs].end());
  }
  EXPECT_EQ(status[0], status[1]);
  EXPECT_EQ(status[0][1][1], "completed");
  // The sampled share lies between 1.1 and 1.2, so only the beginning of its text is known. The
  // next check includes the "; " that joins the two warnings in one message.
  EXPECT_NE(status[0][1][5].find("warning: poor1.educationShare = 1.1"), std::string::npos) << status[0][1][5];
  EXPECT_NE(status[0][1][5].find("; warning: poor2.educationShare = 1.7 from 40 lies outside"), std::string::npos)
      << status[0][1][5];
  fs::remove_all(directory);
}

// The example ensemble killed with SIGKILL and resumed, in process: the
// results equal those of an ensemble never killed, and no file is left
// anywhere but in the output directory.
TEST(KilledEnsemble, ResumesToTheResultsOfOneNeverKilled) {
  const fs::path directory = makeScratch("killedEnsemble");
  const fs::path design = directory / "design.toml";
  std::string text = readText(source / "examples" / "ensemble.toml");
  // The example names its world relative to itself, which no longer works from the scratch
  // directory. The lengths 18 and 14 are those of the texts searched for; if the example no longer
  // holds them, find returns npos and replace throws.
  text.replace(text.find("world = \"baseline\""), 18, "world = \"" + (source / "examples" / "baseline").string() + "\"");
  text.replace(text.find("samples = 1000"), 14, "samples = 300");
  writeText(design, text);
  fs::create_directories(directory / "tmp");
  // Giving the programs a temporary directory of their own makes anything left there visible at
  // the end.
  const std::string tmp = "TMPDIR=" + (directory / "tmp").string();
  const fs::path whole = directory / "whole", killed = directory / "killed";
  ASSERT_EQ(runEnsemble({"run", design.string(), whole.string(), "-q", "-j", "4"}, {tmp}).exitCode, 0);

  const int runner = startEnsemble({"run", design.string(), killed.string(), "-q", "-j", "4"}, {tmp}, "");
  // The kill has to land in the middle: 40 rows are the header and 39 recorded runs, so there is
  // something to resume from, and the check below confirms that some of the 300 runs were still to
  // do.
  EXPECT_TRUE(waitUntil([&] { return csvRows(killed / "status.csv").size() >= 40; }));
  kill(runner, SIGKILL);
  // Death by a signal is reported as 128 plus its number, here 137, so this also shows that the
  // runner did not end by itself before the kill.
  EXPECT_EQ(waitForExit(runner), 128 + SIGKILL);
  const std::size_t before = csvRows(killed / "status.csv").size();
  EXPECT_LT(before, 301u) << "killed too late to tell";

  const ProgramRun resumed = runEnsemble({"run", design.string(), killed.string(), "--resume", "-j", "4"}, {tmp});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.errors;
  EXPECT_NE(resumed.errors.find("of 300 runs were done"), std::string::npos) << resumed.errors;
  auto sortedRows = [](const fs::path& file, bool lessSeconds) {
    auto rows = csvRows(file);
    if (lessSeconds)
      for (auto& row : rows) row.pop_back();
    std::sort(rows.begin() + 1, rows.end());
    return rows;
  };
  // Only status.csv begins with an s, and only its last column, the seconds, differs between equal
  // runs. Whole sorted rows are compared, so a run recorded twice or a row cut off by the kill
  // would show.
  for (const char* file : {"outcomes.csv", "data.csv", "status.csv"})
    EXPECT_EQ(sortedRows(killed / file, file[0] == 's'), sortedRows(whole / file, file[0] == 's')) << file;
  EXPECT_TRUE(fs::is_empty(directory / "tmp"));
  fs::remove_all(directory);
}

}  // namespace
