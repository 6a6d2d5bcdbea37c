// The run library against the program: every error world and the example
// world run in one process, one after the other and then eight threads at
// once, each must end as the program ends on it (the same stop, or the same
// reports), with its reports kept or going nowhere, and leave the calling
// thread's floating-point state alone.

#include <gtest/gtest.h>

#include <cfenv>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "model/countryIds.h"
#include "run/runWorld.h"
#include "run/stopRequest.h"
#include "run/worldRun.h"

namespace fs = std::filesystem;

namespace {

const std::string sourceDirectory = WORLDSIM_SOURCE_DIR;

struct ProgramResult {
  std::string world;      // directory of the world's inputs
  std::string directory;  // where the program ran and wrote its reports
  int exitCode;
  std::string errors;     // its standard error
};

const std::vector<ProgramResult>& programResults() {
  static const std::vector<ProgramResult> results = [] {
    std::vector<std::string> worlds = {sourceDirectory + "/examples/baseline"};
    for (const auto& entry : fs::directory_iterator(sourceDirectory + "/tests/data/errors")) {
      worlds.push_back(entry.path().string());
    }
    std::vector<ProgramResult> all;
    for (const std::string& world : worlds) {
      const std::string directory = makeScratchDirectory();
      for (const char* input : {"/input.txt", "/inpop.txt"}) {
        if (fs::exists(world + input)) fs::copy_file(world + input, directory + input);
      }
      const WorldRun run = runProgramIn(directory);
      all.push_back({world, run.directory, run.exitCode, run.errors});
    }
    return all;
  }();
  return results;
}

std::string stopDifference(const RunOutcome& outcome, const RunOutcome& other) {
  if (outcome.completed() || other.completed()) {
    return outcome.completed() == other.completed() ? "" : "one completed, the other stopped";
  }
  const RunStop& a = *outcome.stop;
  const RunStop& b = *other.stop;
  if (a.number == b.number && a.year == b.year && a.routine == b.routine &&
      a.country == b.country && a.message == b.message) {
    return "";
  }
  return "\"" + stopLine(a) + "\" against \"" + stopLine(b) + "\"";
}

// "" when the library's run of `expected.world` into `directory` ends as the
// program's, and its run with the reports going nowhere ends the same way.
std::string differenceFromProgram(const ProgramResult& expected, const std::string& directory) {
  const RunOutcome outcome = runWorldIn(expected.world, RunOutput{.reportDirectory = directory});
  const std::string name = fs::path(expected.world).filename().string();
  const std::string unreported = stopDifference(runWorldIn(expected.world), outcome);
  if (!unreported.empty()) return name + " without reports: " + unreported;
  if (outcome.completed()) {
    if (expected.exitCode != 0) return name + ": completed, the program stopped";
    const std::string reports = reportDifferences(expected.directory, directory);
    return reports.empty() ? "" : name + ": " + reports;
  }
  const RunStop& stop = *outcome.stop;
  // The program read its inputs in the working directory: no path in their names.
  std::string line = stopLine(stop);
  for (size_t at; (at = line.find(expected.world + "/")) != std::string::npos;) {
    line.erase(at, expected.world.size() + 1);
  }
  if (stop.number != expected.exitCode || line + "\n" != expected.errors) {
    return name + ": \"" + line + "\" against the program's \"" + expected.errors + "\"";
  }
  if (stop.number >= 200 && stop.number != 203) {  // the arithmetic stops name where they were
    std::string where = "in year " + std::to_string(stop.year);
    if (!stop.routine.empty()) where += ", " + stop.routine;
    if (stop.country != 0) where += ", country " + std::string(countryId(stop.country));
    if (stop.message.find(where + ")") == std::string::npos) {
      return name + ": the stop's fields say \"" + where + "\", its message \"" + stop.message + "\"";
    }
  }
  const std::string reports = reportDifferences(expected.directory, directory);
  return reports.empty() ? "" : name + ": " + reports;
}

TEST(LibraryRun, EachWorldEndsAsInTheProgramOneAfterTheOther) {
  ASSERT_GE(programResults().size(), 9u);
  for (const ProgramResult& expected : programResults()) {
    EXPECT_EQ(differenceFromProgram(expected, makeScratchDirectory()), "");
  }
}

TEST(LibraryRun, EightThreadsAtOnceEndAsTheProgramEach) {
  const auto& worlds = programResults();
  constexpr size_t threadCount = 8;
  std::vector<std::vector<std::string>> differences(threadCount);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < threadCount; ++t) {
    threads.emplace_back([&, t] {
      // Each thread takes all worlds, starting at another one, so that
      // stops and completed runs overlap in every combination.
      for (size_t i = 0; i < worlds.size(); ++i) {
        const ProgramResult& expected = worlds[(t + i) % worlds.size()];
        const std::string difference = differenceFromProgram(expected, makeScratchDirectory());
        if (!difference.empty()) differences[t].push_back(difference);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < threadCount; ++t) {
    for (const std::string& difference : differences[t]) ADD_FAILURE() << "thread " << t << ": " << difference;
  }
}

TEST(LibraryRun, KeepsTheCallersFloatingPointStateAndIgnoresItsRounding) {
  const ProgramResult& example = programResults().front();
  const ProgramResult* stopped = nullptr;
  for (const ProgramResult& result : programResults()) {
    if (result.exitCode == 200) stopped = &result;
  }
  ASSERT_NE(stopped, nullptr);
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  const std::string exampleDifference = differenceFromProgram(example, makeScratchDirectory());
  const std::string stopDifference = differenceFromProgram(*stopped, makeScratchDirectory());
  const int rounding = std::fegetround();
  const int traps = fegetexcept();
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(exampleDifference, "");
  EXPECT_EQ(stopDifference, "");
  EXPECT_EQ(rounding, FE_UPWARD);
  EXPECT_EQ(traps, 0) << "the run's traps stayed on";
}

TEST(LibraryRun, RunsFromTextsWithTheReportsGoingNowhere) {
  const ProgramResult& example = programResults().front();
  WorldTexts world;
  world.input = readWholeFile(example.world + "/input.txt");
  world.inpop = readWholeFile(example.world + "/inpop.txt");
  EXPECT_TRUE(runWorld(world).completed());

  WorldTexts broken = world;
  broken.inpop.clear();  // every population value reads as 0
  const RunOutcome outcome = runWorld(broken);
  ASSERT_FALSE(outcome.completed());
  EXPECT_GE(outcome.stop->number, 200) << stopLine(*outcome.stop);
}

// Asks its run to stop at the end of `year`, as a signal between two years
// would.
struct StopAfter final : RunObserver {
  StopAfter(StopRequest& asked, int lastYear) : request(asked), year(lastYear) {}
  void observe(RunMoment, const ModelState& state, int) override {
    if (state.year == year) request.request(interruptStop);
  }
  bool watches(RunMoment moment) const override { return moment == RunMoment::yearEnd; }
  StopRequest& request;
  int year;
};

// A request stops only the run it is given, at the start of the next year,
// and leaves the reports of the years before it; runs beside it go on.
TEST(LibraryRun, AStopRequestStopsItsOwnRunAtTheStartOfTheNextYear) {
  const ProgramResult& example = programResults().front();
  const std::string scratch = makeScratchDirectory();
  StopRequest early;
  early.request(terminateStop);
  const RunOutcome before = runWorldIn(example.world, RunOutput{.reportDirectory = scratch + "/before", .stop = &early});
  ASSERT_FALSE(before.completed());
  EXPECT_EQ(stopLine(*before.stop),
            "Runtime error 143: terminated (SIGTERM at the start of year 1; the reports hold the years before it)");

  StopRequest asked, other;
  StopAfter stopper(asked, 10);
  RunObserver* const observers[] = {&stopper};
  RunOutcome stopped, beside;
  std::thread next([&] { beside = runWorldIn(example.world, RunOutput{.reportDirectory = scratch + "/beside", .stop = &other}); });
  stopped = runWorldIn(example.world, RunOutput{.reportDirectory = scratch + "/stopped", .stop = &asked}, observers);
  next.join();
  ASSERT_FALSE(stopped.completed());
  EXPECT_EQ(stopped.stop->number, 130);
  EXPECT_EQ(stopped.stop->year, 11);
  EXPECT_EQ(stopped.stop->message, "interrupted (SIGINT at the start of year 11; the reports hold the years before it)");
  ASSERT_TRUE(beside.completed());
  EXPECT_EQ(reportDifferences(example.directory, scratch + "/beside"), "");
  const std::string gdp = readWholeFile(scratch + "/stopped/gdp.txt");
  EXPECT_FALSE(gdp.empty());
  EXPECT_EQ(readWholeFile(example.directory + "/gdp.txt").substr(0, gdp.size()), gdp);
  EXPECT_LT(gdp.size(), readWholeFile(example.directory + "/gdp.txt").size());
}

}  // namespace
