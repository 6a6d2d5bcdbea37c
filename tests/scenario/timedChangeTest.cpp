// Changes from a later year: from year 1 they are the change of the starting
// world; later they leave the years before them untouched; a path reaches
// its target exactly; a later change stands for every year it covers; the
// run directory repeats them; the rates the model sets each year take them as
// one-year shocks; inputs the model reads only at the start refuse them, and
// values outside their range warn.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "run/runWorld.h"
#include "run/timedChanges.h"
#include "run/worldRun.h"
#include "scenario/effectiveWorld.h"

namespace fs = std::filesystem;

namespace {

const std::string world = WORLDSIM_SOURCE_DIR "/examples/baseline";

// Runs the example world with `options` into DIR/name, from a working
// directory `scratch`.
WorldRun runInto(const std::string& scratch, const std::string& name, const std::string& options) {
  return runProgramApart(scratch, "--in " + world + " --out " + name + " " + options);
}

// The value data.csv holds for (year, country, variable), as text.
std::string dataValue(const std::string& directory, int year, const std::string& country,
                      const std::string& variable) {
  std::istringstream rows(readWholeFile(directory + "/data.csv"));
  const std::string key = std::to_string(year) + "," + country + "," + variable + ",";
  for (std::string row; std::getline(rows, row);) {
    if (row.rfind(key, 0) == 0) return row.substr(key.size());
  }
  return "";
}

TEST(TimedChange, FromYearOneIsTheChangeOfTheStartingWorld) {
  struct Case {
    const char* timed;
    const char* untimed;
  };
  // A lever, a state the start derives values from, a value read only at the start.
  const Case cases[] = {
      {"--set poor1.educationShare=0.06@1", "--set poor1.educationShare=0.06"},
      {"--scale poor1.humanCapital=1.2@1", "--scale poor1.humanCapital=1.2"},
      {"--set rich1.population=300@1-1", "--set rich1.population=300"},
  };
  const std::string scratch = makeScratchDirectory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timed);
    ASSERT_EQ(runInto(scratch, "timed", c.timed).exitCode, 0);
    ASSERT_EQ(runInto(scratch, "untimed", c.untimed).exitCode, 0);
    EXPECT_EQ(reportDifferences(scratch + "/untimed", scratch + "/timed"), "");
    EXPECT_EQ(readWholeFile(scratch + "/timed/input.txt"), readWholeFile(scratch + "/untimed/input.txt"));
    fs::remove_all(scratch + "/timed");
    fs::remove_all(scratch + "/untimed");
  }
  writeWholeFile(scratch + "/from1.txt", "poor1.educationShare = 0.06 from 1\n");
  ASSERT_EQ(runInto(scratch, "file", "--scenario from1.txt").exitCode, 0);
  ASSERT_EQ(runInto(scratch, "untimed", "--set poor1.educationShare=0.06").exitCode, 0);
  EXPECT_EQ(reportDifferences(scratch + "/untimed", scratch + "/file"), "");
}

// A run stopped at the first step of year N by a price of 0 from year N
// holds exactly the years 1 to N-1 of every report: they must begin both the
// unchanged run and the run changed from year N.
TEST(TimedChange, ALeverFromYearNLeavesTheYearsBeforeItAndChangesTheRest) {
  const int n = 20;
  const std::string scratch = makeScratchDirectory();
  ASSERT_EQ(runInto(scratch, "base", "--data").exitCode, 0);
  ASSERT_EQ(runInto(scratch, "changed", "--data --set poor1.educationShare=0.06@20").exitCode, 0);
  const WorldRun stopped = runInto(scratch, "stopped", "--set world.servicePrice=0@20");
  ASSERT_EQ(stopped.exitCode, 200) << stopped.errors;
  ASSERT_NE(stopped.errors.find("in year 20"), std::string::npos) << stopped.errors;
  bool changed = false;
  for (const std::string& report : reportNames()) {
    SCOPED_TRACE(report);
    const std::string before = readWholeFile(scratch + "/stopped/" + report);
    const std::string base = readWholeFile(scratch + "/base/" + report);
    const std::string timed = readWholeFile(scratch + "/changed/" + report);
    EXPECT_EQ(base.substr(0, before.size()), before);
    EXPECT_EQ(timed.substr(0, before.size()), before);
    changed = changed || base != timed;
  }
  EXPECT_TRUE(changed);
  EXPECT_EQ(dataValue(scratch + "/changed", n - 1, "poor1", "educationShare"), "0.047");
  EXPECT_EQ(dataValue(scratch + "/changed", n, "poor1", "educationShare"), "0.06");
  EXPECT_NE(dataValue(scratch + "/changed", n, "poor1", "savings"),
            dataValue(scratch + "/base", n, "poor1", "savings"));
}

// The world with its changes made, run inside the process, is the program's run.
TEST(TimedChange, TheEffectiveWorldCarriesItsTimedChangesIntoARunInProcess) {
  const std::string scratch = makeScratchDirectory();
  const char* const options[] = {"--set", "poor1.educationShare=0.06@20-30", "--scale",
                                 "world.depreciationRate=0.9@40"};
  ASSERT_EQ(runInto(scratch, "program", std::string(options[0]) + " " + options[1] + " " + options[2] + " " +
                                            options[3])
                .exitCode,
            0);
  const std::vector<Change> changes = {parseChangeArgument(ChangeKind::set, options[1]),
                                       parseChangeArgument(ChangeKind::scale, options[3])};
  const EffectiveWorld effective = applyChanges(loadWorld(world), changes);
  ASSERT_EQ(effective.texts.timedChanges.size(), 2u);
  const RunOutcome outcome = runWorld(effective.run, RunOutput{.reportDirectory = scratch + "/library"});
  ASSERT_TRUE(outcome.completed()) << stopLine(*outcome.stop);
  EXPECT_EQ(reportDifferences(scratch + "/program", scratch + "/library"), "");
}

TEST(TimedChange, APathReachesItsTargetExactlyInItsLastYear) {
  // Start and target pairs whose difference does not divide evenly.
  const double pairs[][2] = {{0.047, 0.06}, {0.1, 0.3}, {3.62, 1e-3}, {1e6 / 3, 7.0 / 9}};
  for (const auto& pair : pairs) {
    for (int last : {21, 30, 101}) {
      const TimedChange set{InputSection::country, 6, 0, false, pair[1], 20, last};
      EXPECT_EQ(timedValue(set, pair[0], last), pair[1]);
      EXPECT_EQ(timedValue(set, pair[0], 20), pair[0] + (pair[1] - pair[0]) * 1 / (last - 19));
      const TimedChange scale{InputSection::country, 6, 0, true, 1.3, 20, last};
      EXPECT_EQ(timedValue(scale, pair[0], last), pair[0] * 1.3);
    }
  }
  // And in a run: the value of the year before the path, each year's step, the target.
  const std::string scratch = makeScratchDirectory();
  ASSERT_EQ(runInto(scratch, "path", "--data --set poor1.educationShare=0.06@20-30").exitCode, 0);
  const std::string path = scratch + "/path";
  EXPECT_EQ(dataValue(path, 19, "poor1", "educationShare"), "0.047");
  EXPECT_EQ(dataValue(path, 30, "poor1", "educationShare"), "0.06");
  EXPECT_EQ(dataValue(path, 60, "poor1", "educationShare"), "0.06");
  EXPECT_EQ(std::stod(dataValue(path, 25, "poor1", "educationShare")), 0.047 + (0.06 - 0.047) * 6 / 11);
}

// A later change replaces what earlier ones say for every year it covers:
// from its first year to the end of the run.
TEST(TimedChange, LaterChangesStandForEveryYearTheyCover) {
  const double start1 = 0.047, start2 = 0.02;  // poor1's and poor2's share before year 20
  const auto path = [](double from, double to, int first, int last, int year) {
    const TimedChange change{InputSection::country, 6, countryInput::educationShare, false, to, first, last};
    return timedValue(change, from, year);
  };
  struct Value {
    int year;
    const char* country;
    double share;
  };
  struct Case {
    const char* options;
    std::vector<Value> values;
  };
  const std::string x = "poor1.educationShare";
  const double p24 = path(start1, 0.06, 20, 30, 24);
  const Case cases[] = {
      {"--set X=0.06@20-30 --set X=0.02@25",  // a set inside a path
       {{24, "poor1", p24}, {25, "poor1", 0.02}, {26, "poor1", 0.02}, {30, "poor1", 0.02}, {102, "poor1", 0.02}}},
      {"--set X=0.02@20 --set X=0.06@25-30",  // a path inside a set
       {{24, "poor1", 0.02}, {25, "poor1", path(0.02, 0.06, 25, 30, 25)}, {30, "poor1", 0.06}, {102, "poor1", 0.06}}},
      {"--set X=0.06@20-30 --scale X=2@25",  // a scale inside a path
       {{24, "poor1", p24}, {25, "poor1", p24 * 2}, {30, "poor1", p24 * 2}, {102, "poor1", p24 * 2}}},
      {"--set X=0.06@20-30 --set X=0.06@20-30",  // the same path twice
       {{20, "poor1", path(start1, 0.06, 20, 30, 20)}, {24, "poor1", p24}, {30, "poor1", 0.06}}},
      {"--set 'poor*.educationShare=0.06@20-30' --set X=0.02@25",  // patterns overlapping names
       {{25, "poor1", 0.02}, {30, "poor1", 0.02}, {25, "poor2", path(start2, 0.06, 20, 30, 25)}, {30, "poor2", 0.06}}},
      {"--set X=0.03@30 --set X=0.02@25",  // a later change that starts earlier
       {{25, "poor1", 0.02}, {30, "poor1", 0.02}, {102, "poor1", 0.02}}},
      {"--set X=0.02@25 --set X=0.03",  // a later change of the starting world
       {{1, "poor1", 0.03}, {25, "poor1", 0.03}, {102, "poor1", 0.03}}},
      {"--scenario overlap.txt",  // a scenario file, after its own lines
       {{24, "poor1", p24}, {25, "poor1", 0.02}, {30, "poor1", 0.02}}},
  };
  const std::string scratch = makeScratchDirectory();
  writeWholeFile(scratch + "/overlap.txt", x + " = 0.06 from 20 to 30\n" + x + " = 0.02 from 25\n");
  for (const Case& c : cases) {
    std::string options = c.options;
    for (size_t at; (at = options.find("X=")) != std::string::npos;) options.replace(at, 1, x);
    SCOPED_TRACE(options);
    ASSERT_EQ(runInto(scratch, "run", "--data " + options).exitCode, 0);
    for (const Value& v : c.values) {
      SCOPED_TRACE(std::to_string(v.year) + " " + v.country);
      EXPECT_EQ(std::stod(dataValue(scratch + "/run", v.year, v.country, "educationShare")), v.share);
    }
    // Its run directory repeats it.
    ASSERT_EQ(runProgramApart(scratch + "/run", "--data").exitCode, 0);
    for (const Value& v : c.values) {
      EXPECT_EQ(std::stod(dataValue(scratch + "/run", v.year, v.country, "educationShare")), v.share);
    }
    fs::remove_all(scratch + "/run");
  }
  ASSERT_EQ(runInto(scratch, "cut", "--set " + x + "=0.06@20-30 --set " + x + "=0.03@40 --set " + x + "=0.02@25")
                .exitCode,
            0);
  const std::string record = readWholeFile(scratch + "/cut/changes.txt");
  EXPECT_NE(record.find("reached in year 30, replaced from year 25 by a later change\n"), std::string::npos)
      << record;
  EXPECT_NE(record.find("0.03 at the start of year 40, replaced whole by a later change\n"), std::string::npos);
}

TEST(TimedChange, TheRunDirectoryRepeatsTimedChangesAndMarksShocks) {
  const std::string scratch = makeScratchDirectory();
  writeWholeFile(scratch + "/policy.txt",
                 "poor1.humanCapital *= 1.5 from 30  # a shock\n"
                 "rich*.educationShare = 0.07 from 20 to 40\n"
                 "world.depreciationRate *= 0.9 from 50\n");
  ASSERT_EQ(runInto(scratch, "first", "--scenario policy.txt").exitCode, 0);
  const std::string record = readWholeFile(scratch + "/first/changes.txt");
  EXPECT_NE(record.find("poor1.humanCapital *= 1.5 from 30  # policy.txt line 1, a shock\n"), std::string::npos)
      << record;
  EXPECT_NE(record.find("rich*.educationShare = 0.07 from 20 to 40  # policy.txt line 2\n"), std::string::npos);
  EXPECT_NE(record.find("poor1.humanCapital: multiplied by 1.5 at the start of year 30 (a shock"),
            std::string::npos);
  // The effective input files are the unchanged world's.
  EXPECT_EQ(readWholeFile(scratch + "/first/input.txt"), readWholeFile(world + "/input.txt"));

  fs::create_directories(scratch + "/again");
  for (const char* file : {"input.txt", "inpop.txt", "changes.txt"}) {
    fs::copy_file(scratch + "/first/" + file, scratch + "/again/" + file);
  }
  ASSERT_EQ(runProgramApart(scratch + "/again", "").exitCode, 0);
  EXPECT_EQ(reportDifferences(scratch + "/first", scratch + "/again"), "");
  ASSERT_EQ(runInto(scratch, "unchanged", "").exitCode, 0);
  EXPECT_NE(reportDifferences(scratch + "/unchanged", scratch + "/again"), "");

  // Further changes go to the world the run was made from.
  const WorldRun further = runProgramApart(scratch, "--in first --out more --set rich1.educationShare=0.06");
  EXPECT_EQ(further.exitCode, 64);
  EXPECT_NE(further.errors.find("--scenario first/changes.txt"), std::string::npos) << further.errors;
}

// The rates the model sets at the end of every year: a change from a later
// year is the rate of that year's steps, and the next year has the model's
// own again (the rates of a year follow from the year before it).
TEST(TimedChange, ARateTheModelSetsEachYearTakesAOneYearShock) {
  struct Case {
    const char* options;
    const char* variable;
    int year;
    const char* value;
  };
  const Case cases[] = {
      {"--set poor1.interestRate=0.2@10", "interestRate", 10, "0.2"},
      {"--set poor1.rentRate=3@20", "rentRate", 20, "3"},
  };
  const std::string scratch = makeScratchDirectory();
  ASSERT_EQ(runInto(scratch, "base", "--data").exitCode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const WorldRun run = runInto(scratch, "shock", std::string("--data ") + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string shock = scratch + "/shock", base = scratch + "/base";
    const std::string value = c.value;
    EXPECT_EQ(dataValue(shock, c.year - 1, "poor1", c.variable), dataValue(base, c.year - 1, "poor1", c.variable));
    EXPECT_EQ(dataValue(shock, c.year, "poor1", c.variable), value);
    EXPECT_NE(dataValue(shock, c.year + 1, "poor1", c.variable), value);
    EXPECT_NE(dataValue(shock, 102, "poor1", "gdpPerHead"), dataValue(base, 102, "poor1", "gdpPerHead"));
    EXPECT_NE(readWholeFile(shock + "/changes.txt").find("(a one-year shock: the model sets it again at the end of year " +
                                                          std::to_string(c.year) + ")"),
              std::string::npos);
    fs::remove_all(shock);
  }
  // The interest rate of the years before the model first sets it holds until then.
  ASSERT_EQ(runInto(scratch, "early", "--data --set poor1.interestRate=0.2@3").exitCode, 0);
  EXPECT_EQ(dataValue(scratch + "/early", 5, "poor1", "interestRate"), "0.2");
}

TEST(TimedChange, RefusedWhereItCannotTakeEffect) {
  struct Case {
    const char* options;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"--scale 'poor*.ageShare.0=2@2'", 64, "poor1.ageShare.0 is read only at the start"},
      {"--set 'poor1.name=Far@10'", 64, "a country keeps the name it starts with"},
      {"--set poor1.humanCapital=3@1-10", 64, "a path starts from the value in force before its first year"},
      {"--set poor1.humanCapital=3@30-20", 64, "the path ends in year 20, before it starts in year 30"},
      {"--set poor1.humanCapital=3@103", 64, "the years of a change lie in 1 to 102"},
      {"--set poor1.humanCapital=3@2x", 64, "cannot read the years '2x'"},
      {"--scenario bad.txt", 68, "bad.txt line 1: cannot read the years 'from 20 until 30'"},
  };
  const std::string scratch = makeScratchDirectory();
  writeWholeFile(scratch + "/bad.txt", "poor1.humanCapital = 3 from 20 until 30\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const WorldRun run = runInto(scratch, "out", c.options);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(scratch + "/out"));
  }
  // Outside its range: a warning, as from the start, and the run goes on.
  const WorldRun warned = runInto(scratch, "warned", "--set poor1.educationShare=1.5@30");
  EXPECT_EQ(warned.exitCode, 0);
  EXPECT_NE(warned.errors.find("warning: poor1.educationShare = 1.5 from 30 lies outside its range [0, 1)"),
            std::string::npos)
      << warned.errors;
}

}  // namespace
