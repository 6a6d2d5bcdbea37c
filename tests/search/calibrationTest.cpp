// worldsim-ensemble calibrate: inputs recovered from series that the model
// made from known inputs, resumed to the same fit after a kill, and targets
// refused before anything runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>

#include "ensemble/ensembleSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string calibrationDesign = "world = \"" WORLDSIM_SOURCE_DIR R"(/examples/baseline"

[calibration]
targets = "targets.csv"
restarts = 4
evaluations = 150
seed = 3

[[lever]]
name = "education"
input = "poor1.educationShare"
change = "set"
range = [0.02, 0.1]

[[lever]]
name = "depreciation"
input = "world.depreciationRate"
change = "scale"
range = [0.8, 1.2]
)";

// poor1's GDP per head every 20 years and its population every 25, from
// worldsim's data file of a run with `changes`.
std::string targetsOfRun(const fs::path& scratch, const std::string& changes) {
  const fs::path run = scratch / "known";
  const std::string command = std::string("'") + WORLDSIM_BINARY + "' --in '" WORLDSIM_SOURCE_DIR "/examples/baseline' --out '" +
                              run.string() + "' " + changes + " --data > /dev/null";
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string targets = "country,variable,year,value,weight\n";
  const auto rows = csvRows(run / "data.csv");  // year,country,variable,value
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const int year = std::stoi(rows[r][0]);
    if (rows[r][1] != "poor1") continue;
    // Over 102 years this keeps GDP per head at 20, 40, 60, 80 and 100 and population at 25, 50,
    // 75 and 100: nine targets, with year 100 giving one of each. The residuals count in the
    // recovery test depends on it.
    if ((rows[r][2] == "gdpPerHead" && year % 20 == 0) || (rows[r][2] == "population" && year % 25 == 0))
      targets += "poor1," + rows[r][2] + "," + rows[r][0] + "," + rows[r][3] + ",1\n";
  }
  return targets;
}

}  // namespace

TEST(Calibration, RecoversTheInputsOfTheSeriesItIsGiven) {
  const fs::path scratch = makeScratch("calibration");
  writeText(scratch / "targets.csv", targetsOfRun(scratch, "--set poor1.educationShare=0.062 --scale world.depreciationRate=1.1"));
  writeText(scratch / "calibrate.toml", calibrationDesign);
  const fs::path out = scratch / "out";
  const ProgramRun run = runEnsemble({"calibrate", (scratch / "calibrate.toml").string(), out.string(), "-j", "4", "-q"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  const auto fitted = csvRows(out / "fitted.csv");  // input,fitted,least,greatest,near_restarts
  ASSERT_EQ(fitted.size(), 3u);
  EXPECT_EQ(fitted[1][0], "education");
  // One percent of the known input: the fit must lie between 0.06138 and 0.06262.
  EXPECT_NEAR(std::stod(fitted[1][1]), 0.062, 0.062 * 0.01);
  EXPECT_EQ(fitted[2][0], "depreciation");
  EXPECT_NEAR(std::stod(fitted[2][1]), 1.1, 1.1 * 0.01);
  // A header and one row for each of the 4 restarts in the design.
  EXPECT_EQ(csvRows(out / "restarts.csv").size(), 5u);
  // Every target with its fitted value and residual, a percent or less.
  const auto residuals = csvRows(out / "residuals.csv");  // country,variable,year,target,weight,fitted,residual
  // A header and the nine targets.
  ASSERT_EQ(residuals.size(), 10u);
  for (std::size_t r = 1; r < residuals.size(); ++r)
    EXPECT_LE(std::abs(std::stod(residuals[r][6])), 0.01 * std::stod(residuals[r][3])) << residuals[r][1] << " " << residuals[r][2];
  // A header, then 102 years for each of the two fitted series.
  EXPECT_EQ(csvRows(out / "trajectories.csv").size(), 1u + 2 * 102);
  for (const char* chart : {"fit_gdpPerHead_poor1.png", "fit_population_poor1.svg"}) EXPECT_TRUE(fs::exists(out / "charts" / chart));

  // Killed mid-way (SIGKILL) and resumed, it ends as the uninterrupted one.
  const fs::path killed = scratch / "killed";
  const int pid = startEnsemble({"calibrate", (scratch / "calibrate.toml").string(), killed.string(), "-j", "2", "-q"}, {}, "");
  // Counts 0 while the file does not exist yet, so polling can begin before the first run is
  // recorded.
  const auto lines = [](const fs::path& file) {
    const std::string text = fs::exists(file) ? readText(file) : "";
    return std::count(text.begin(), text.end(), '\n');
  };
  ASSERT_TRUE(waitUntil([&] { return lines(killed / "runs" / "status.csv") >= 60; }))
      << "the calibration recorded too few runs";
  kill(pid, SIGKILL);
  EXPECT_EQ(waitForExit(pid), 128 + SIGKILL);
  // Without this check, a calibration that finished early would let the comparison below pass
  // without testing a resume.
  ASSERT_FALSE(fs::exists(killed / "fitted.csv")) << "the calibration ended before it was killed";
  // The uninterrupted run had -j 4, the killed one -j 2, and this one leaves it out, so the equal
  // files below also require results that do not depend on it.
  const ProgramRun resumed = runEnsemble({"calibrate", (scratch / "calibrate.toml").string(), killed.string(), "--resume", "-q"});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.errors;
  for (const char* file : {"restarts.csv", "fitted.csv", "residuals.csv", "trajectories.csv"})
    EXPECT_EQ(readText(killed / file), readText(out / file)) << file;
}

TEST(Calibration, BadTargetsExit64BeforeAnythingRuns) {
  struct Case {
    std::string description, targets, message;
  };
  const std::vector<Case> cases = {
      {"an unknown variable", "country,variable,year,value\npoor1,gdpPerHed,20,5\n", "targets.csv:2: variable 'gdpPerHed'"},
      {"a year outside the run", "country,variable,year,value\npoor1,gdpPerHead,120,5\n", "targets.csv:2: the year"},
      {"a negative weight", "country,variable,year,value,weight\npoor1,gdpPerHead,20,5,-1\n", "targets.csv:2: the weight"},
      {"a wrong header", "country,year,value\npoor1,20,5\n", "targets.csv:1: the header"},
      {"no target", "country,variable,year,value\n", "holds no target"},
  };
  const fs::path scratch = makeScratch("calibration-refused");
  writeText(scratch / "calibrate.toml", calibrationDesign);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    writeText(scratch / "targets.csv", c.targets);
    const ProgramRun refused = runEnsemble({"calibrate", (scratch / "calibrate.toml").string(), (scratch / "out").string()});
    EXPECT_EQ(refused.exitCode, 64) << refused.errors;
    EXPECT_NE(refused.errors.find(c.message), std::string::npos) << refused.errors;
    // The output directory must not even be created, which also leaves the next case a fresh
    // start.
    EXPECT_FALSE(fs::exists(scratch / "out"));
  }
}
