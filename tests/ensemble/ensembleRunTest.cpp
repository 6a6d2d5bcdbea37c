// worldsim-ensemble run end to end with a stand-in for worldsim (a shell
// script whose outcome is the factor's value, that stops, hangs or crashes
// for chosen values): the files of the output directory, error stops,
// timeouts and crashes recorded, an interrupted ensemble resumed, an
// existing directory refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "data/csvText.h"
#include "ensembleSupport.h"
#include "model/mathVariant.h"

namespace {

namespace fs = std::filesystem;

// The value of the last --set decides: from 0.9 to 1 a division by zero in
// year 37, from 0.8 a hang, from 0.7 a crash, from 0.6 a refused change,
// below 0.1 an interruption by SIGTERM (as worldsim ends one); while the
// file STAND_IN_HOLD names exists, each run after the first STAND_IN_FREE
// waits before its end (each run of a changed world takes a number, a
// directory in STAND_IN_HOLD.runs); otherwise
// gdpPerHead of poor1 is the value in every year and the world's
// pollution is the year, with a range warning first when STAND_IN_WARN is
// set.
const char* const standIn = R"sh(#!/bin/sh
out=.; v=0
while [ $# -gt 0 ]; do case "$1" in --out) out=$2; shift;; --set|--scale) v=${2#*=}; shift;; esac; shift; done
if [ -n "$STAND_IN_HOLD" ] && [ "$v" != 0 ]; then
  mkdir -p "$STAND_IN_HOLD.runs"; n=1
  while ! mkdir "$STAND_IN_HOLD.runs/$n" 2>/dev/null; do n=$((n + 1)); done
  if [ "$n" -gt "${STAND_IN_FREE:-0}" ]; then
    while [ -e "$STAND_IN_HOLD" ]; do sleep 0.02; done
  fi
fi
case "$v" in
  0.9*) echo "Runtime error 200: division by zero (division by zero in year 37, allocateInvestment, country poor1)" >&2; exit 200;;
  0.8*) sleep 600;;
  0.7*) kill -SEGV $$;;
  0.6*) echo "worldsim: --set world.depreciationRate=$v: not in the world" >&2; exit 69;;
  0.0*) echo "Runtime error 143: terminated (SIGTERM at the start of year 4; reports kept up to their last whole line)" >&2; exit 143;;
esac
[ -n "$STAND_IN_WARN" ] && echo "worldsim: warning: world.depreciationRate = $v lies outside its range [0, 1]" >&2
{ echo year,country,variable,value; for y in 1 2 3 101 102; do echo "$y,poor1,gdpPerHead,$v"; echo "$y,world,worldPollution,$y"; done; } > "$out/data.csv"
)sh";

std::string designText(int samples, double low, double high, const std::string& extra = "") {
  return "world = \"world\"\n[sampling]\nmethod = \"lhs\"\nsamples = " + std::to_string(samples) +
         "\nseed = 11\n[run]\ntime_limit = 600\n[[factor]]\nname = \"depreciation\"\ninput = "
         "\"world.depreciationRate\"\nchange = \"set\"\nrange = [" +
         shortestReal(low) + ", " + shortestReal(high) +
         "]\n[[outcome]]\nvariable = \"gdpPerHead\"\ncountry = \"poor1\"\nyear = 102\n"
         "[[outcome]]\nname = \"pollution\"\nvariable = \"worldPollution\"\ncountry = \"world\"\n"
         "years = [1, 102]\nstatistic = \"mean\"\n" +
         extra;
}

struct StandInEnsemble : ::testing::Test {
  fs::path directory, program, design;
  void SetUp() override {
    directory = makeScratch("ensembleRun");
    program = directory / "worldsim";
    writeText(program, standIn);
    fs::permissions(program, fs::perms::owner_all);
    fs::create_directories(directory / "world");
    writeText(directory / "world" / "input.txt", "");
    writeText(directory / "world" / "inpop.txt", "");
    design = directory / "design.toml";
  }
  void TearDown() override { fs::remove_all(directory); }
  // Runs the ensemble with its scratch directories in tmp/.
  ProgramRun ensemble(const std::vector<std::string>& arguments, std::vector<std::string> environment = {},
                      const std::function<void()>& whileRunning = {}) {
    fs::create_directories(directory / "tmp");
    environment.push_back("TMPDIR=" + (directory / "tmp").string());
    return runEnsemble(arguments, environment, whileRunning);
  }
  // Holds every run after the first `free` until release(): the
  // environment of the ensemble to hold.
  fs::path hold() const { return directory / "hold"; }
  std::vector<std::string> holding(int free) {
    fs::remove_all(hold().string() + ".runs");
    writeText(hold(), "");
    return {"STAND_IN_HOLD=" + hold().string(), "STAND_IN_FREE=" + std::to_string(free)};
  }
  void release() { fs::remove(hold()); }
  // The runs started so far under a hold, those held among them.
  std::size_t runsStarted() const {
    std::error_code missing;
    std::size_t count = 0;
    for (fs::directory_iterator entry(hold().string() + ".runs", missing), end; !missing && entry != end;
         entry.increment(missing))
      ++count;
    return count;
  }
  std::vector<std::string> runArguments(const fs::path& out, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"run", design.string(), out.string(), "--worldsim", program.string(), "-q"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }
};

TEST_F(StandInEnsemble, WritesTheDesignStatusOutcomesDataAndSummary) {
  writeText(design, designText(20, 0.1, 0.5, "[data]\nvariables = [\"worldPollution\"]\n"));
  const fs::path out = directory / "out";
  const ProgramRun run = ensemble(runArguments(out, {"-j", "3"}));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(readText(out / "design.toml"), readText(design));

  const auto designRows = csvRows(out / "design.csv");
  ASSERT_EQ(designRows.size(), 21u);
  EXPECT_EQ(designRows[0], (std::vector<std::string>{"run", "block", "point", "depreciation"}));
  std::map<std::string, std::string> valueOfRun;
  for (std::size_t i = 1; i < designRows.size(); ++i) valueOfRun[designRows[i][0]] = designRows[i][3];

  const auto status = csvRows(out / "status.csv");
  ASSERT_EQ(status.size(), 21u);
  EXPECT_EQ(status[0], (std::vector<std::string>{"run", "status", "exit_code", "year", "routine", "message", "seconds"}));
  for (std::size_t i = 1; i < status.size(); ++i) EXPECT_EQ(status[i][1], "completed");

  // Each run's outcome is the value it was given, at full precision, and the
  // mean of the years 1, 2, 3, 101 and 102.
  const auto outcomes = csvRows(out / "outcomes.csv");
  ASSERT_EQ(outcomes.size(), 41u);
  for (std::size_t i = 1; i < outcomes.size(); ++i) {
    if (outcomes[i][1] == "poor1.gdpPerHead.102") {
      EXPECT_EQ(outcomes[i][2], valueOfRun[outcomes[i][0]]);
    } else {
      EXPECT_EQ(outcomes[i][1], "pollution");
      EXPECT_EQ(outcomes[i][2], shortestReal((1.0 + 2 + 3 + 101 + 102) / 5));
    }
  }
  const auto data = csvRows(out / "data.csv");
  EXPECT_EQ(data.size(), 1u + 20 * 5);  // the world pollution of five years
  EXPECT_EQ(data[0], (std::vector<std::string>{"run", "year", "country", "variable", "value"}));
  EXPECT_NE(readText(out / "summary.txt").find("completed: 20"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(directory / "tmp")) << "the runs' scratch directories are removed";
}

TEST_F(StandInEnsemble, StoppedHungAndCrashedRunsAreRecordedAsSuch) {
  // One run in each tenth of [0.5, 1): 0.5.. completes, 0.6.. is refused,
  // 0.7.. crashes, 0.8.. hangs, 0.9.. stops.
  writeText(design, designText(5, 0.5, 1));
  const fs::path out = directory / "out";
  const ProgramRun run = ensemble(runArguments(out, {"--time-limit", "3"}));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::map<std::string, std::vector<std::string>> byStatus;
  for (const auto& row : csvRows(out / "status.csv")) byStatus[row[1] == "stopped" ? row[1] + row[2] : row[1]] = row;
  ASSERT_EQ(byStatus.count("stopped69"), 1u);
  EXPECT_EQ(byStatus["stopped69"][5].rfind("--set world.depreciationRate=0.6", 0), 0u) << byStatus["stopped69"][5];
  ASSERT_EQ(byStatus.count("stopped200"), 1u);
  byStatus["stopped"] = byStatus["stopped200"];
  EXPECT_EQ(byStatus["stopped"][3], "37");
  EXPECT_EQ(byStatus["stopped"][4], "allocateInvestment");
  EXPECT_EQ(byStatus["stopped"][5], "division by zero (division by zero in year 37, allocateInvestment, country poor1)");
  ASSERT_EQ(byStatus.count("timeout"), 1u);
  EXPECT_GE(parseReal(byStatus["timeout"][6]).value_or(0), 3.0);
  EXPECT_LT(parseReal(byStatus["timeout"][6]).value_or(999), 300.0) << "waited for the hung run";
  ASSERT_EQ(byStatus.count("crashed"), 1u);
  EXPECT_EQ(byStatus["crashed"][2], std::to_string(128 + SIGSEGV));
  EXPECT_EQ(byStatus.count("completed"), 1u);
  const std::string summary = readText(out / "summary.txt");
  EXPECT_NE(summary.find("error 200 (division by zero): 1, in year 37"), std::string::npos) << summary;
  // Only the completed run has outcomes.
  EXPECT_EQ(csvRows(out / "outcomes.csv").size(), 1u + 2);
}

TEST_F(StandInEnsemble, AnInterruptedEnsembleResumesWithoutRedoingRuns) {
  writeText(design, designText(40, 0.1, 0.5));
  const fs::path whole = directory / "whole", resumed = directory / "resumed";
  ASSERT_EQ(ensemble(runArguments(whole)).exitCode, 0);

  // Stop it with Ctrl-C's signal once five runs are recorded (their
  // outcomes are written at once, their status a little later) and the next
  // two held.
  const ProgramRun interrupted = ensemble(runArguments(resumed, {"-j", "2"}), holding(5), [&] {
    EXPECT_TRUE(waitUntil([&] { return csvRows(resumed / "outcomes.csv").size() == 1 + 2 * 5 && runsStarted() == 7; }));
  });
  release();
  EXPECT_EQ(interrupted.exitCode, 130) << interrupted.errors;
  const std::size_t kept = csvRows(resumed / "status.csv").size() - 1;
  EXPECT_EQ(kept, 5u) << readText(resumed / "status.csv");

  const ProgramRun again = ensemble(runArguments(resumed));
  EXPECT_EQ(again.exitCode, 1) << "an existing directory is refused without --resume";

  // While one ensemble writes into the directory (it holds its first run) a
  // second is refused.
  ProgramRun second;
  const ProgramRun first = ensemble(runArguments(resumed, {"--resume", "-j", "1"}), holding(0), [&] {
    EXPECT_TRUE(waitUntil([&] { return runsStarted() == 1; }));
    second = ensemble(runArguments(resumed, {"--resume"}));
  });
  release();
  EXPECT_EQ(first.exitCode, 130) << first.errors;
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.errors.find("another worldsim-ensemble is writing"), std::string::npos) << second.errors;
  EXPECT_NE(again.errors.find("--resume"), std::string::npos) << again.errors;

  const ProgramRun resume = ensemble(runArguments(resumed, {"--resume"}));
  ASSERT_EQ(resume.exitCode, 0) << resume.errors;
  auto sortedRows = [](const fs::path& file) {
    auto rows = csvRows(file);
    std::sort(rows.begin() + 1, rows.end());
    return rows;
  };
  EXPECT_EQ(sortedRows(resumed / "outcomes.csv"), sortedRows(whole / "outcomes.csv"));
  EXPECT_EQ(sortedRows(resumed / "status.csv").size(), 41u);

  // Resuming with another design is refused.
  writeText(design, designText(40, 0.1, 0.6));
  const ProgramRun other = ensemble(runArguments(resumed, {"--resume"}));
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_NE(other.errors.find("differs"), std::string::npos) << other.errors;
}

// The process ids of `pid`'s children.
std::vector<int> childrenOf(int pid) {
  std::vector<int> children;
  std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (int child; list >> child;) children.push_back(child);
  return children;
}

// The descriptors above 2 of process `pid` that are not close-on-exec.
std::vector<std::string> inheritableDescriptors(int pid) {
  std::vector<std::string> open;
  std::error_code error;
  const fs::path info = "/proc/" + std::to_string(pid) + "/fdinfo";
  for (fs::directory_iterator entry(info, error), end; !error && entry != end; entry.increment(error)) {
    if (std::stoi(entry->path().filename().string()) <= 2) continue;
    // A descriptor closed between the listing and here is no longer held.
    std::ifstream in(entry->path());
    std::string key;
    unsigned long flags = 0;
    while (in >> key && key != "flags:") in.ignore(1 << 20, '\n');
    if (!(in >> std::oct >> flags) || (flags & O_CLOEXEC) != 0) continue;
    std::error_code gone;
    const fs::path target = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + entry->path().filename().string(), gone);
    if (!gone) open.push_back(target);
  }
  return open;
}

// SIGKILL of the runner: its workers die with it at once, it held nothing
// a child could inherit, and a resume records every run exactly once and
// removes the scratch directory the killed runner left.
TEST_F(StandInEnsemble, AKilledRunnerLeavesNoWorkerAndAResumeRecordsEachRunOnce) {
  writeText(design, designText(40, 0.1, 0.5, "[data]\nvariables = [\"worldPollution\"]\n"));
  const fs::path whole = directory / "whole", killed = directory / "killed";
  ASSERT_EQ(ensemble(runArguments(whole)).exitCode, 0);

  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // orphans come to this test
  std::vector<std::string> environment = holding(3);
  environment.push_back("TMPDIR=" + (directory / "tmp").string());
  const int runner = startEnsemble(runArguments(killed, {"-j", "3"}), environment, "");
  // Three runs recorded, and each worker in a run that does not end while
  // the hold lasts.
  EXPECT_TRUE(waitUntil([&] { return csvRows(killed / "outcomes.csv").size() == 1 + 2 * 3 && runsStarted() == 6; }));
  const std::vector<int> workers = childrenOf(runner);
  EXPECT_EQ(workers.size(), 3u);
  EXPECT_EQ(inheritableDescriptors(runner), std::vector<std::string>{});
  for (int worker : workers) EXPECT_EQ(inheritableDescriptors(worker), std::vector<std::string>{}) << worker;
  kill(runner, SIGKILL);
  EXPECT_EQ(waitForExit(runner), 128 + SIGKILL);
  // Each worker is in a held run: only the runner's death can end it.
  for (int worker : workers) {
    EXPECT_TRUE(waitUntil([&] { return waitpid(worker, nullptr, WNOHANG) == worker; }))
        << "worker " << worker << " outlived the runner";
  }
  release();
  while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {  // whatever the killed ones left, to its end
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_FALSE(fs::is_empty(directory / "tmp")) << "a SIGKILL leaves the scratch directory";

  ASSERT_EQ(ensemble(runArguments(killed, {"--resume"})).exitCode, 0);
  EXPECT_TRUE(fs::is_empty(directory / "tmp")) << "the resume removes what the killed runner left";
  auto sortedRows = [](const fs::path& file) {
    auto rows = csvRows(file);
    std::sort(rows.begin() + 1, rows.end());
    return rows;
  };
  EXPECT_EQ(sortedRows(killed / "outcomes.csv"), sortedRows(whole / "outcomes.csv"));
  EXPECT_EQ(sortedRows(killed / "data.csv"), sortedRows(whole / "data.csv"));
  std::set<std::string> runs;
  for (const auto& row : csvRows(killed / "status.csv")) EXPECT_TRUE(runs.insert(row[0]).second) << row[0];
  EXPECT_EQ(runs.size(), 41u);
}

// A run that worldsim ends on SIGTERM or SIGINT (say from scancel) is not a
// result: the ensemble stops as if cancelled and a resume runs it again.
TEST_F(StandInEnsemble, ARunInterruptedFromOutsideIsNotRecorded) {
  writeText(design, designText(5, 0, 0.5));
  const fs::path out = directory / "out";
  const ProgramRun run = ensemble(runArguments(out, {"-j", "1"}));
  EXPECT_EQ(run.exitCode, 130) << run.errors;
  for (const auto& row : csvRows(out / "status.csv")) EXPECT_NE(row[2], "143") << row[5];
  EXPECT_LT(csvRows(out / "status.csv").size(), 6u);
}

TEST_F(StandInEnsemble, AResumeCutsTheTornTailOfAKilledEnsemble) {
  writeText(design, designText(10, 0.1, 0.5));
  const fs::path out = directory / "out";
  ASSERT_EQ(ensemble(runArguments(out)).exitCode, 0);
  const auto whole = csvRows(out / "outcomes.csv");
  // As if killed while writing run 4: its outcomes are there, its status is
  // not, and the status file ends in half a line.
  std::string statusText = "run,status,exit_code,year,routine,message,seconds\n";
  std::string outcomesText = "run,outcome,value\n";
  for (int run = 1; run <= 3; ++run) statusText += std::to_string(run) + ",completed,0,,,,0.010\n";
  for (const char* run : {"1", "2", "3", "4"})
    for (const auto& row : whole)
      if (row[0] == run) outcomesText += row[0] + "," + row[1] + "," + row[2] + "\n";
  writeText(out / "status.csv", statusText + "4,compl");
  writeText(out / "outcomes.csv", outcomesText + "4,popul");
  ASSERT_EQ(ensemble(runArguments(out, {"--resume"})).exitCode, 0);
  auto sorted = csvRows(out / "outcomes.csv");
  std::sort(sorted.begin() + 1, sorted.end());
  auto expected = whole;
  std::sort(expected.begin() + 1, expected.end());
  EXPECT_EQ(sorted, expected);
  EXPECT_EQ(csvRows(out / "status.csv").size(), 11u);
}

// A summary or a console line that could not be written is a failure, not
// a success.
TEST_F(StandInEnsemble, AFailedWriteOfTheSummaryOrOfStandardOutputIsAnError) {
  writeText(design, designText(4, 0.1, 0.5));
  const fs::path out = directory / "out";
  ASSERT_EQ(ensemble(runArguments(out)).exitCode, 0);
  fs::remove(out / "summary.txt");
  fs::create_directory(out / "summary.txt");
  const ProgramRun resumed = ensemble(runArguments(out, {"--resume"}));
  EXPECT_EQ(resumed.exitCode, 1);
  EXPECT_NE(resumed.errors.find("worldsim-ensemble: cannot write " + (out / "summary.txt").string()),
            std::string::npos)
      << resumed.errors;

  fs::remove(out / "summary.txt");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"collect", out.string()}, std::vector<std::string>{"--version"}}) {
    const ProgramRun full = runEnsemble(arguments, {}, {}, "/dev/full");
    EXPECT_EQ(full.exitCode, 1) << arguments[0];
    EXPECT_NE(full.errors.find("worldsim-ensemble: cannot write to standard output"), std::string::npos)
        << full.errors;
  }
}

// Asked to continue an ensemble where there is none, run refuses with 4 and
// creates nothing, whole or in part.
TEST_F(StandInEnsemble, AResumeWithNoEnsembleToContinueIsRefused) {
  writeText(design, designText(4, 0.1, 0.5));
  fs::create_directory(directory / "empty");
  for (const auto& [name, more] : std::vector<std::pair<const char*, std::vector<std::string>>>{
           {"missing", {"--resume"}}, {"empty", {"--resume"}}, {"missing", {"--part", "1/2", "--resume"}}}) {
    const fs::path out = directory / name;
    const ProgramRun run = ensemble(runArguments(out, more));
    EXPECT_EQ(run.exitCode, 4) << name << ": " << run.errors;
    EXPECT_NE(run.errors.find("worldsim-ensemble: " + out.string()), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("no ensemble to continue"), std::string::npos) << run.errors;
    EXPECT_EQ(fs::exists(out), std::string(name) == "empty") << name;
    if (fs::exists(out)) {
      EXPECT_TRUE(fs::is_empty(out)) << name;
    }
  }
}

TEST(EnsembleCommandLine, AFirstWordThatNamesNoCommandIsNamedAsSuch) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"anlyse", "out"}, std::vector<std::string>{"frob", "run"}}) {
    const ProgramRun refused = runEnsemble(arguments);
    EXPECT_EQ(refused.exitCode, 64) << arguments[0];
    EXPECT_NE(refused.errors.find("'" + arguments[0] + "' is not a command: run, slurm, collect, design, analyse, outcomes, search or calibrate"),
              std::string::npos)
        << refused.errors;
  }
  EXPECT_FALSE(fs::exists("out"));
}

TEST_F(StandInEnsemble, ATimeLimitThatIsNoPositiveNumberIsRefused) {
  writeText(design, designText(4, 0.1, 0.5));
  for (const char* limit : {"nan", "inf", "0", "-1", "1e400", "2s"}) {
    const ProgramRun run = ensemble(runArguments(directory / "out", {"--time-limit", limit}));
    EXPECT_EQ(run.exitCode, 64) << limit << ": " << run.errors;
    EXPECT_FALSE(fs::exists(directory / "out")) << limit;
  }
}

TEST_F(StandInEnsemble, AnOutputDirectoryThatCannotBeMadeStopsBeforeAnyRun) {
  writeText(design, designText(4, 0.1, 0.5));
  writeText(directory / "file", "");
  const ProgramRun run = ensemble(runArguments(directory / "file" / "out"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("cannot create the output directory"), std::string::npos) << run.errors;
}


// The same sorted, header first.
std::vector<std::vector<std::string>> sortedRows(const fs::path& file) {
  auto rows = csvRows(file);
  if (!rows.empty()) std::sort(rows.begin() + 1, rows.end());
  return rows;
}

// Each run's outcome equals its value in design.csv: the outcomes and the
// design belong together.
void expectOutcomesOfTheDesign(const fs::path& out) {
  std::map<std::string, std::string> valueOfRun;
  for (const auto& row : csvRows(out / "design.csv")) valueOfRun[row[0]] = row[3];
  int matched = 0;
  for (const auto& row : csvRows(out / "outcomes.csv")) {
    if (row[1] != "poor1.gdpPerHead.102") continue;
    EXPECT_EQ(row[2], valueOfRun[row[0]]) << "run " << row[0];
    ++matched;
  }
  EXPECT_EQ(matched + 1, static_cast<int>(valueOfRun.size()));
}

// Of two ensembles started together on one directory exactly one runs, and
// the directory holds its design with its outcomes. strace holds each one's
// first mkdir back, so that both have looked for the directory before
// either makes it.
TEST_F(StandInEnsemble, OfTwoEnsemblesStartedAtOnceOnOneDirectoryOneRunsItsOwnDesign) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  const fs::path other = directory / "other.toml";
  writeText(design, designText(10, 0.1, 0.2));
  writeText(other, designText(10, 0.3, 0.4));
  fs::create_directories(directory / "tmp");
  for (int trial = 0; trial < 3; ++trial) {
    const fs::path out = directory / ("out" + std::to_string(trial));
    // (The leak checker of a sanitizer build does not work under strace.)
    std::string command = "export ASAN_OPTIONS=detect_leaks=0 TMPDIR='" + (directory / "tmp").string() + "'; ";
    for (const char* which : {"1", "2"}) {
      command += "strace -f -qq -o /dev/null -e trace=mkdir -e inject=mkdir:delay_enter=300000:when=1 '"
                 WORLDSIM_ENSEMBLE_BINARY "' run '" + (which[0] == '1' ? design : other).string() + "' '" +
                 out.string() + "' --worldsim '" + program.string() + "' -q 2>/dev/null & p" + which + "=$!; ";
    }
    command += "wait $p1; a=$?; wait $p2; echo $a $? > '" + (directory / "codes").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string codes = readText(directory / "codes");
    ASSERT_TRUE(codes == "0 1\n" || codes == "1 0\n") << trial << ": " << codes;
    EXPECT_EQ(readText(out / "design.toml"), readText(codes == "0 1\n" ? design : other)) << trial;
    expectOutcomesOfTheDesign(out);
  }
}

// A resume runs the world the ensemble began with, or none: a changed world
// or scenario file is refused by name, a torn design.csv written again.
TEST_F(StandInEnsemble, AResumeRefusesChangedInputsAndMendsATornDesignTable) {
  writeText(directory / "scenario.txt", "world.depreciationRate = 0.05\n");
  writeText(design, "scenarios = [\"scenario.txt\"]\n" + designText(6, 0.1, 0.5));
  const fs::path out = directory / "out";
  ASSERT_EQ(ensemble(runArguments(out)).exitCode, 0);
  const std::string table = readText(out / "design.csv");
  for (const fs::path& input : {directory / "world" / "input.txt", directory / "world" / "inpop.txt",
                                directory / "scenario.txt"}) {
    const std::string before = readText(input);
    writeText(input, before + "# edited\n");
    const ProgramRun refused = ensemble(runArguments(out, {"--resume"}));
    EXPECT_EQ(refused.exitCode, 1) << input;
    EXPECT_NE(refused.errors.find(input.string() + " differs from the file the ensemble"), std::string::npos)
        << refused.errors;
    writeText(input, before);
  }
  writeText(out / "design.csv", table.substr(0, table.size() / 2));
  const ProgramRun mended = ensemble(runArguments(out, {"--resume"}));
  EXPECT_EQ(mended.exitCode, 0) << mended.errors;
  EXPECT_NE(mended.errors.find("design.csv did not hold the runs"), std::string::npos) << mended.errors;
  EXPECT_EQ(readText(out / "design.csv"), table);
}

// Records damaged after the ensemble ended (a torn line, a lost header, a
// lost tail): the resume cuts what is not whole and runs those runs again,
// each run recorded once.
TEST_F(StandInEnsemble, AResumeRunsAgainTheRunsWhoseRecordIsNotWhole) {
  writeText(design, designText(10, 0.1, 0.5, "[data]\nvariables = [\"worldPollution\"]\n"));
  const fs::path whole = directory / "whole";
  ASSERT_EQ(ensemble(runArguments(whole)).exitCode, 0);
  const auto lines = [](const std::string& text) {
    std::vector<std::string> all;
    forEachLine(text, [&](std::string_view line, std::size_t) { all.emplace_back(line); });
    return all;
  };
  const auto joined = [](const std::vector<std::string>& all, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to && i < all.size(); ++i) text += all[i] + "\n";
    return text;
  };
  struct Damage {
    const char* what;
    const char* file;
    std::function<std::string(const std::vector<std::string>&)> damaged;
  };
  const Damage damages[] = {
      {"a status line torn in the middle", "status.csv",
       [&](const auto& all) { return joined(all, 0, 5) + all[5].substr(0, 4) + "\n" + joined(all, 6, 99); }},
      {"the status header lost", "status.csv", [&](const auto& all) { return joined(all, 1, 99); }},
      {"a status line twice", "status.csv", [&](const auto& all) { return joined(all, 0, 99) + all[3] + "\n"; }},
      {"the tail of outcomes.csv lost", "outcomes.csv",
       [&](const auto& all) { return joined(all, 0, all.size() - 3); }},
      {"the tail of data.csv lost", "data.csv", [&](const auto& all) { return joined(all, 0, all.size() - 5); }},
      {"a run the design does not have", "status.csv",
       [&](const auto& all) { return joined(all, 0, 99) + "99,stopped,3,5,,,0.100\n"; }},
  };
  for (const Damage& damage : damages) {
    const fs::path out = directory / "damaged";
    fs::remove_all(out);
    fs::copy(whole, out);
    writeText(out / damage.file, damage.damaged(lines(readText(whole / damage.file))));
    const ProgramRun resumed = ensemble(runArguments(out, {"--resume"}));
    EXPECT_EQ(resumed.exitCode, 0) << damage.what << ": " << resumed.errors;
    EXPECT_FALSE(resumed.errors.empty()) << damage.what << ": the cut is said";
    for (const char* file : {"outcomes.csv", "data.csv"})
      EXPECT_EQ(sortedRows(out / file), sortedRows(whole / file)) << damage.what << ": " << file;
    const auto status = sortedRows(out / "status.csv");
    EXPECT_EQ(status.front()[0], "run") << damage.what;
    std::set<std::string> runs;
    for (std::size_t i = 1; i < status.size(); ++i) EXPECT_TRUE(runs.insert(status[i][0]).second) << damage.what;
    EXPECT_EQ(runs.size(), 10u) << damage.what;
  }
}

// collect takes a run from a part only with its whole record; an unreadable
// part file is an error, and runs left out are collected once mended.
TEST_F(StandInEnsemble, CollectMergesOnlyWholeRunsAndStopsAtAnUnreadablePart) {
  writeText(design, designText(6, 0.1, 0.5));
  const fs::path whole = directory / "whole", shared = directory / "shared";
  ASSERT_EQ(ensemble(runArguments(whole)).exitCode, 0);
  ASSERT_EQ(ensemble({"slurm", design.string(), shared.string(), "--tasks", "2", "--no-submit", "--worldsim",
                      program.string()})
                .exitCode,
            0);
  for (const char* part : {"1/2", "2/2"})
    ASSERT_EQ(ensemble(runArguments(shared, {"--part", part, "--resume"})).exitCode, 0);
  const fs::path outcomes = shared / "parts" / "2-of-2" / "outcomes.csv";
  const std::string kept = readText(outcomes);
  fs::remove(outcomes);
  fs::create_directory(outcomes);  // unreadable, even for root
  const ProgramRun unreadable = ensemble({"collect", shared.string()});
  EXPECT_EQ(unreadable.exitCode, 1);
  EXPECT_NE(unreadable.errors.find("cannot read " + outcomes.string()), std::string::npos) << unreadable.errors;

  fs::remove(outcomes);
  const ProgramRun lost = ensemble({"collect", shared.string()});
  EXPECT_EQ(lost.exitCode, 3) << lost.errors;
  EXPECT_EQ(csvRows(shared / "status.csv").size(), 1u + 3);
  writeText(outcomes, kept);
  ASSERT_EQ(ensemble({"collect", shared.string()}).exitCode, 0);
  EXPECT_EQ(sortedRows(shared / "outcomes.csv"), sortedRows(whole / "outcomes.csv"));
}

// A run that warns of an input outside its range completes, with the
// warning in status.csv and a count of such runs in the summary.
TEST_F(StandInEnsemble, RangeWarningsOfCompletedRunsAreRecorded) {
  writeText(design, designText(4, 0.1, 0.5));
  const fs::path out = directory / "out";
  ASSERT_EQ(ensemble(runArguments(out), {"STAND_IN_WARN=1"}).exitCode, 0);
  const auto status = csvRows(out / "status.csv");
  ASSERT_EQ(status.size(), 5u);
  for (std::size_t i = 1; i < status.size(); ++i) {
    EXPECT_EQ(status[i][1], "completed");
    EXPECT_EQ(status[i][5].rfind("warning: world.depreciationRate = 0.", 0), 0u) << status[i][5];
  }
  EXPECT_NE(readText(out / "summary.txt").find("with an input outside its range: 4"), std::string::npos)
      << readText(out / "summary.txt");
}

// Started with standard error closed, the ensemble writes its progress
// nowhere rather than into status.csv.
TEST_F(StandInEnsemble, AClosedStandardErrorLeavesTheResultsClean) {
  writeText(design, designText(4, 0.1, 0.5));
  const fs::path out = directory / "out";
  fs::create_directories(directory / "tmp");
  std::vector<std::string> arguments = runArguments(out);
  arguments.pop_back();  // with progress and the final message
  EXPECT_EQ(waitForExit(startEnsemble(arguments, {"TMPDIR=" + (directory / "tmp").string()}, "")), 0);
  const auto status = csvRows(out / "status.csv");
  ASSERT_EQ(status.size(), 5u);
  for (const auto& row : status) EXPECT_EQ(row.size(), 7u);
  EXPECT_EQ(readText(out / "status.csv").find("worldsim-ensemble"), std::string::npos);
}


// A network file system reports a failed write when the file is synced or
// closed: either failing on a results file is an error, never exit 0.
TEST_F(StandInEnsemble, AFailedSyncOrCloseOfAResultsFileIsAnError) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  writeText(design, designText(4, 0.1, 0.5, "[data]\nvariables = [\"worldPollution\"]\n"));
  fs::create_directories(directory / "tmp");
  for (const char* call : {"fsync", "close"}) {
    for (const char* file : {"status.csv", "outcomes.csv", "data.csv"}) {
      const fs::path out = directory / "out";
      fs::remove_all(out);
      const std::string command = "ASAN_OPTIONS=detect_leaks=0 TMPDIR='" + (directory / "tmp").string() +
                                  "' strace -f -qq -o /dev/null -P '" +
                                  (out / file).string() + "' -e trace=" + call + " -e inject=" + call +
                                  ":error=EIO '" WORLDSIM_ENSEMBLE_BINARY "' run '" + design.string() + "' '" +
                                  out.string() + "' --worldsim '" + program.string() + "' -q 2> '" +
                                  (directory / "errors.txt").string() + "'";
      const int status = std::system(command.c_str());
      const std::string errors = readText(directory / "errors.txt");
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << call << " " << file << ": " << errors;
      EXPECT_NE(errors.find("cannot write " + (out / file).string() + ": Input/output error"), std::string::npos)
          << call << " " << file << ": " << errors;
    }
  }
}


// A tmpfs of `size` (as mount takes it) mounted on a new directory, unmounted
// at the end; `mounted` is false where this process may not mount (not root).
struct SmallDisk {
  fs::path path;
  bool mounted = false;
  SmallDisk(const fs::path& where, const std::string& size) : path(where) {
    fs::create_directories(path);
    mounted = std::system(("mount -t tmpfs -o size=" + size + " tmpfs '" + path.string() + "' 2>/dev/null").c_str()) == 0;
  }
  void resize(const std::string& size) const {
    ASSERT_EQ(std::system(("mount -o remount,size=" + size + " '" + path.string() + "'").c_str()), 0);
  }
  ~SmallDisk() {
    if (mounted) std::system(("umount '" + path.string() + "'").c_str());
  }
};

// Runs that fail because the scratch disk is full are no model results: the
// ensemble stops with an error and records none of them.
TEST_F(StandInEnsemble, AFullScratchDiskStopsTheEnsembleWithoutRecordingItsRuns) {
  const SmallDisk scratch(directory / "small", "1m");
  if (!scratch.mounted) GTEST_SKIP() << "mounting a tmpfs needs root";
  writeText(design, "world = \"" WORLDSIM_SOURCE_DIR "/examples/baseline\"\n" +
                        designText(4, 0.05, 0.07).substr(std::string("world = \"world\"\n").size()));
  const fs::path out = directory / "out";
  const std::vector<std::string> arguments{"run", design.string(), out.string(), "--worldsim", WORLDSIM_BINARY, "-q"};
  const ProgramRun full = runEnsemble(arguments, {"TMPDIR=" + scratch.path.string()});
  EXPECT_EQ(full.exitCode, 1) << full.errors;
  EXPECT_NE(full.errors.find("could not write its files in " + scratch.path.string()), std::string::npos)
      << full.errors;
  EXPECT_EQ(csvRows(out / "status.csv").size(), 1u) << readText(out / "status.csv");
  std::vector<std::string> resume = arguments;
  resume.push_back("--resume");
  const ProgramRun resumed = runEnsemble(resume);
  EXPECT_EQ(resumed.exitCode, 0) << resumed.errors;
  EXPECT_NE(readText(out / "summary.txt").find("completed: 4"), std::string::npos) << readText(out / "summary.txt");
}

// When the disk of the output directory fills, the message names the first
// write that failed, and a resume once there is room completes the ensemble.
TEST_F(StandInEnsemble, AFullOutputDiskNamesTheFirstFailedWriteAndResumesWhole) {
  const SmallDisk disk(directory / "disk", "32k");
  if (!disk.mounted) GTEST_SKIP() << "mounting a tmpfs needs root";
  writeText(design, designText(300, 0.1, 0.5, "[data]\nvariables = [\"worldPollution\"]\n"));
  const fs::path whole = directory / "whole", out = disk.path / "out";
  ASSERT_EQ(ensemble(runArguments(whole)).exitCode, 0);
  const ProgramRun full = ensemble(runArguments(out, {"-j", "4"}));
  EXPECT_EQ(full.exitCode, 1) << full.errors;
  EXPECT_NE(full.errors.find("No space left on device"), std::string::npos) << full.errors;
  EXPECT_EQ(full.errors.find("summary.txt"), std::string::npos) << full.errors;
  disk.resize("16m");
  const ProgramRun resumed = ensemble(runArguments(out, {"--resume"}));
  EXPECT_EQ(resumed.exitCode, 0) << resumed.errors;
  for (const char* file : {"outcomes.csv", "data.csv"})
    EXPECT_EQ(sortedRows(out / file), sortedRows(whole / file)) << file;
  EXPECT_EQ(csvRows(out / "status.csv").size(), 301u);
}


// Design files made by `design`, where the world is, are continued as a
// run's own: they hold the world's digests (a world changed since is
// refused), no machine until the first run records its own, and a part run
// into them (as a Slurm task runs) notes nothing missing.
TEST_F(StandInEnsemble, DesignFilesMadeAloneRecordTheWorldForTheRunsThatFollow) {
  writeText(design, designText(6, 0.1, 0.5));
  const fs::path out = directory / "out";
  ASSERT_EQ(ensemble({"design", design.string(), out.string()}).exitCode, 0);
  const std::string digests = readText(out / "design-inputs.csv");
  EXPECT_EQ(digests.find("exp and log"), std::string::npos) << digests;
  const fs::path input = directory / "world" / "input.txt";
  writeText(input, "# edited\n");
  const ProgramRun refused = ensemble(runArguments(out, {"--part", "1/2"}));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.errors.find(input.string() + " differs from the file the ensemble"), std::string::npos)
      << refused.errors;
  writeText(input, "");
  const ProgramRun part = ensemble(runArguments(out, {"--part", "1/2", "--resume"}));
  EXPECT_EQ(part.exitCode, 0) << part.errors;
  EXPECT_EQ(part.errors.find("design-inputs.csv"), std::string::npos) << part.errors;
  EXPECT_EQ(readText(out / "design-inputs.csv"), digests + "exp and log," + mathVariant() + "\n");
  EXPECT_EQ(csvRows(out / "parts" / "1-of-2" / "status.csv").size(), 1u + 3);
}

// The kind of exp and log is recorded with the design, and a resume on a
// machine of another kind is noticed (here made so by turning off the
// processor's fused multiply-add).
TEST_F(StandInEnsemble, AResumeOnAMachineWithOtherExpAndLogIsNoticed) {
  if (std::string(mathVariant()) != "fma") GTEST_SKIP() << "this machine's exp and log are " << mathVariant();
  writeText(design, designText(4, 0.1, 0.5));
  const fs::path out = directory / "out";
  ASSERT_EQ(ensemble(runArguments(out)).exitCode, 0);
  EXPECT_NE(readText(out / "design-inputs.csv").find("\nexp and log,fma\n"), std::string::npos)
      << readText(out / "design-inputs.csv");
  const ProgramRun same = ensemble(runArguments(out, {"--resume"}));
  EXPECT_EQ(same.errors.find("exp and log"), std::string::npos) << same.errors;
  const ProgramRun other = ensemble(runArguments(out, {"--resume"}), {"GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA"});
  EXPECT_EQ(other.exitCode, 0) << other.errors;
  EXPECT_NE(other.errors.find("warning: this machine's exp and log (no-fma) are of another kind than those of the "
                              "machine the ensemble began on (fma)"),
            std::string::npos)
      << other.errors;
}


// Under a limit of processes (ulimit -u, which root is not held to: the
// ensemble runs as nobody) threads and runs that cannot start end the
// ensemble with an error, not an abort, and its scratch directory goes.
TEST_F(StandInEnsemble, ALimitOfProcessesIsAnErrorThatLeavesNoScratch) {
  if (::geteuid() != 0 || std::system("command -v setpriv > /dev/null") != 0)
    GTEST_SKIP() << "needs root and setpriv to run the ensemble as nobody";
  writeText(design, designText(200, 0.1, 0.5));
  fs::create_directories(directory / "tmp");
  for (const fs::path& path : {directory, directory / "tmp"}) fs::permissions(path, fs::perms::all);
  // nobody may not reach the build directory (a checkout under /root, mode
  // 0700): it runs a copy of the program from the test's own directory.
  const fs::path runner = directory / "worldsim-ensemble";
  fs::copy_file(WORLDSIM_ENSEMBLE_BINARY, runner);
  for (const fs::path& path : {program, runner})
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const std::string command =
      "setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c \"ulimit -u 10 && TMPDIR='" +
      (directory / "tmp").string() + "' exec '" + runner.string() + "' run '" + design.string() + "' '" +
      (directory / "out").string() + "' --worldsim '" + program.string() + "' -j 150 -q\" 2> '" +
      (directory / "errors.txt").string() + "'";
  const int status = std::system(command.c_str());
  const std::string errors = readText(directory / "errors.txt");
  ASSERT_TRUE(WIFEXITED(status)) << errors;
  EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
  EXPECT_NE(errors.find("worldsim-ensemble: cannot start"), std::string::npos) << errors;
  EXPECT_TRUE(fs::is_empty(directory / "tmp"));
}

}  // namespace

namespace {

TEST_F(StandInEnsemble, PartsOfASlurmArrayAreCollectedOnceWithTheMissingRunsNamed) {
  writeText(design, designText(30, 0.1, 0.5));
  const fs::path whole = directory / "whole", shared = directory / "shared";
  ASSERT_EQ(ensemble(runArguments(whole)).exitCode, 0);
  const ProgramRun prepared = ensemble({"slurm", design.string(), shared.string(), "--tasks", "3", "--no-submit",
                                        "--worldsim", program.string(), "--partition", "short"});
  ASSERT_EQ(prepared.exitCode, 0) << prepared.errors;
  const std::string script = readText(shared / "slurm" / "job.sh");
  EXPECT_NE(script.find("#SBATCH --array=1-3\n"), std::string::npos) << script;
  EXPECT_NE(script.find("#SBATCH --partition=short\n"), std::string::npos) << script;
  EXPECT_NE(script.find("--part \"$SLURM_ARRAY_TASK_ID/3\" --resume"), std::string::npos) << script;

  // Tasks 1 and 3 ran, task 2 did not: runs 11-20 are missing.
  for (const char* part : {"1/3", "3/3"})
    ASSERT_EQ(ensemble(runArguments(shared, {"--part", part, "--resume"})).exitCode, 0);
  const ProgramRun partly = ensemble({"collect", shared.string()});
  EXPECT_EQ(partly.exitCode, 3);
  EXPECT_EQ(csvRows(shared / "status.csv").size(), 21u);
  ASSERT_EQ(ensemble(runArguments(shared, {"--part", "2/3", "--resume"})).exitCode, 0);
  ASSERT_EQ(ensemble({"collect", shared.string()}).exitCode, 0);
  ASSERT_EQ(ensemble({"collect", shared.string()}).exitCode, 0);  // adds nothing twice

  auto sortedRows = [](const fs::path& file) {
    auto rows = csvRows(file);
    std::sort(rows.begin() + 1, rows.end());
    return rows;
  };
  EXPECT_EQ(sortedRows(shared / "outcomes.csv"), sortedRows(whole / "outcomes.csv"));
  EXPECT_EQ(csvRows(shared / "status.csv").size(), 31u);
  EXPECT_EQ(readText(shared / "design.csv"), readText(whole / "design.csv"));
  EXPECT_NE(readText(shared / "summary.txt").find("runs recorded: 30 of 30"), std::string::npos);
}

// The job's tasks run the design as OUTDIR keeps it, after the site's set-up
// lines: an edit of the design file while the job waits changes nothing. A
// job sbatch refuses leaves no new OUTDIR; --resume submits again into one.
TEST_F(StandInEnsemble, ASlurmJobRunsTheKeptDesignAfterTheSetUpAndCanBeSubmittedAgain) {
  writeText(design, designText(6, 0.1, 0.5));
  const fs::path whole = directory / "whole", shared = directory / "shared", setup = directory / "setup.sh";
  ASSERT_EQ(ensemble(runArguments(whole)).exitCode, 0);
  writeText(setup, "touch '" + (directory / "set-up-ran").string() + "'\n");
  const std::vector<std::string> slurm{"slurm", design.string(), shared.string(), "--tasks", "2", "--worldsim",
                                       program.string(), "--setup", setup.string()};
  std::vector<std::string> noSubmit = slurm;
  noSubmit.push_back("--no-submit");
  ASSERT_EQ(ensemble(noSubmit).exitCode, 0);
  const std::string script = readText(shared / "slurm" / "job.sh");
  EXPECT_LT(script.find(readText(setup)), script.find("exec ")) << script;

  const std::string original = readText(design);
  writeText(design, designText(6, 0.6, 0.9));  // edited while the job waits
  for (const char* task : {"1", "2"}) {
    const std::string command = "TMPDIR='" + (directory / "tmp").string() + "' SLURM_ARRAY_TASK_ID=" + task +
                                " sh '" + (shared / "slurm" / "job.sh").string() + "' > /dev/null 2>&1";
    fs::create_directories(directory / "tmp");
    EXPECT_EQ(std::system(command.c_str()), 0) << "task " << task;
  }
  EXPECT_TRUE(fs::exists(directory / "set-up-ran"));
  ASSERT_EQ(ensemble({"collect", shared.string()}).exitCode, 0);
  EXPECT_EQ(sortedRows(shared / "outcomes.csv"), sortedRows(whole / "outcomes.csv"));
  writeText(design, original);

  // A stand-in for sbatch that refuses every job.
  fs::create_directories(directory / "bin");
  writeText(directory / "bin" / "sbatch", "#!/bin/sh\necho 'sbatch: error: invalid partition' >&2\nexit 1\n");
  fs::permissions(directory / "bin" / "sbatch", fs::perms::owner_all);
  const std::string path = "PATH=" + (directory / "bin").string() + ":" + std::getenv("PATH");
  std::vector<std::string> fresh = slurm;
  fresh[2] = (directory / "refused").string();
  const ProgramRun refused = ensemble(fresh, {path});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_FALSE(fs::exists(directory / "refused")) << refused.errors;
  std::vector<std::string> again = slurm;
  again.push_back("--resume");
  const ProgramRun resubmitted = ensemble(again, {path});
  EXPECT_EQ(resubmitted.exitCode, 1) << resubmitted.errors;
  EXPECT_EQ(resubmitted.errors.find("not expected"), std::string::npos) << resubmitted.errors;
  EXPECT_TRUE(fs::exists(shared / "design.toml")) << "a resubmitted ensemble is kept";
}


}  // namespace
