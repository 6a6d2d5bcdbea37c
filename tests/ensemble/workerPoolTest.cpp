// The worker processes of the runner, with an evaluator that completes,
// hangs, crashes, exits or fails for chosen runs: each run is recorded once
// with what became of it, a dead or killed worker is replaced and the rest
// complete, and a worker holds no descriptor of the runner's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "data/csvText.h"
#include "running/workerPool.h"
#include "ensembleSupport.h"

namespace {

namespace fs = std::filesystem;

enum class Fate { complete, hang, segfault, abort, exit, terminated, fault, countDescriptors, sumValues, awaitStatus };

// Run r's fate is fates[r]; a completed run's outcome is r / 4 (or the sum
// of its values). A run that awaits the status completes once the run
// before it has its line in `status`.
class ScriptedEvaluator final : public Evaluator {
 public:
  ScriptedEvaluator(std::map<int, Fate> fates, fs::path status) : fates_(std::move(fates)), status_(std::move(status)) {}
  EvaluatedRun evaluate(const Variant& variant) override {
    EvaluatedRun run;
    run.run = variant.run;
    run.result.status = RunEnd::completed;
    run.kept.outcomes = {variant.run / 4.0};
    run.kept.dataRows = std::to_string(variant.run) + ",1,world,x,0\n";
    switch (fates_.contains(variant.run) ? fates_.at(variant.run) : Fate::complete) {
      case Fate::complete: break;
      case Fate::hang:
        for (;;) pause();
      case Fate::segfault:
        signal(SIGSEGV, SIG_DFL);  // a sanitizer's handler would report it and exit 1
        raise(SIGSEGV);
        break;
      case Fate::abort: std::abort();
      case Fate::exit: _exit(3);
      case Fate::terminated: raise(SIGTERM); break;
      case Fate::fault: throw std::runtime_error("cannot write the scratch file");
      case Fate::countDescriptors: {
        double open = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
          if (std::stoi(entry.path().filename().string()) > 2) ++open;
        run.kept.outcomes = {open - 1};  // less the directory being read
        break;
      }
      case Fate::awaitStatus: {
        const std::string line = "\n" + std::to_string(variant.run - 1) + ",completed,";
        if (!waitUntil([&] { return readText(status_).find(line) != std::string::npos; }, 60))
          run.result.status = RunEnd::stopped;
        break;
      }
      case Fate::sumValues: {
        double sum = 0;
        for (double value : variant.values) sum += value;
        run.kept.outcomes = {sum};
        break;
      }
    }
    return run;
  }

 private:
  std::map<int, Fate> fates_;
  fs::path status_;
};

struct WorkerPool : ::testing::Test {
  fs::path directory;
  Design design;
  std::vector<Variant> variants;
  std::vector<const Variant*> todo;

  void SetUp() override {
    directory = makeScratch("workerPool");
    Outcome value;  // the fake evaluator's, never computed
    value.name = "value";
    design.outcomes.push_back(value);
    design.dataVariables = {"x"};
  }
  void TearDown() override { fs::remove_all(directory); }
  void makeRuns(int count) {
    variants.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) variants[static_cast<std::size_t>(i)].run = i + 1;
    for (const Variant& variant : variants) todo.push_back(&variant);
  }
  RunnerTotals runAll(const std::map<int, Fate>& fates, int jobs, double timeLimit = 5) {
    RunSet finished(runCount(design));
    ResultWriter writer(directory, design, finished);
    ScriptedEvaluator evaluator(fates, directory / "status.csv");
    PoolSettings settings;
    settings.jobs = jobs;
    settings.timeLimit = timeLimit;
    settings.progress = false;
    const RunnerTotals totals = runInWorkers(todo, evaluator, writer, settings);
    writer.close();
    return totals;
  }
  // status.csv by run, each run once.
  std::map<int, std::vector<std::string>> statusByRun() {
    std::map<int, std::vector<std::string>> rows;
    const auto lines = csvRows(directory / "status.csv");
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_TRUE(rows.emplace(std::stoi(lines[i][0]), lines[i]).second) << "run " << lines[i][0] << " twice";
    return rows;
  }
};

TEST_F(WorkerPool, HungCrashedAndExitedRunsAreRecordedAndTheRestComplete) {
  makeRuns(12);
  // A hung run never ends by itself: only the time limit ends these.
  const RunnerTotals totals =
      runAll({{2, Fate::hang}, {5, Fate::segfault}, {6, Fate::abort}, {9, Fate::exit}, {10, Fate::hang}}, 3, 0.5);
  EXPECT_TRUE(totals.error.empty()) << totals.error;
  EXPECT_FALSE(totals.interrupted);
  EXPECT_EQ(totals.done, 12);
  EXPECT_EQ(totals.failed, 5);

  const auto status = statusByRun();
  ASSERT_EQ(status.size(), 12u);
  const std::map<int, std::pair<std::string, std::string>> expected{
      {2, {"timeout", ""}},
      {5, {"crashed", std::to_string(128 + SIGSEGV)}},
      {6, {"crashed", std::to_string(128 + SIGABRT)}},
      {9, {"crashed", "3"}},
      {10, {"timeout", ""}}};
  for (const auto& [run, row] : status) {
    const auto fate = expected.find(run);
    const std::string wanted = fate == expected.end() ? "completed" : fate->second.first;
    EXPECT_EQ(row[1], wanted) << "run " << run;
    if (fate != expected.end()) {
      EXPECT_EQ(row[2], fate->second.second) << "run " << run;
    }
    if (wanted == "timeout") {
      EXPECT_EQ(row[5], "stopped at the time limit of 0.5 s");
      EXPECT_GE(parseReal(row[6]).value_or(0), 0.5);
    }
  }
  // Only the completed runs have outcomes and data, each its own.
  const auto outcomes = csvRows(directory / "outcomes.csv");
  ASSERT_EQ(outcomes.size(), 1u + 7);
  for (std::size_t i = 1; i < outcomes.size(); ++i)
    EXPECT_EQ(outcomes[i][2], shortestReal(std::stoi(outcomes[i][0]) / 4.0));
  EXPECT_EQ(csvRows(directory / "data.csv").size(), 1u + 7);
}

TEST_F(WorkerPool, AFaultOfTheRunnerStopsTheEnsembleWithItsMessage) {
  makeRuns(50);
  const RunnerTotals totals = runAll({{3, Fate::fault}}, 2);
  EXPECT_EQ(totals.error, "cannot write the scratch file");
  EXPECT_LT(totals.done, 50);
  EXPECT_FALSE(statusByRun().contains(3));
}

// As scancel ends every process of a job: the run is no result, and the
// ensemble stops as interrupted, its finished runs kept.
TEST_F(WorkerPool, AWorkerEndedFromOutsideStopsTheEnsembleWithItsRunUnrecorded) {
  makeRuns(40);
  const RunnerTotals totals = runAll({{6, Fate::terminated}}, 1);
  EXPECT_TRUE(totals.interrupted);
  EXPECT_TRUE(totals.error.empty()) << totals.error;
  EXPECT_EQ(totals.done, 5);
  EXPECT_EQ(statusByRun().size(), 5u);
}

TEST_F(WorkerPool, AWorkerHoldsOnlyItsOwnSocketBeyondTheStandardStreams) {
  makeRuns(4);
  // A descriptor of the runner's that a child could inherit.
  const int leak = open("/dev/null", O_RDONLY);
  const RunnerTotals totals =
      runAll({{1, Fate::countDescriptors}, {2, Fate::countDescriptors}, {3, Fate::countDescriptors}}, 2);
  close(leak);
  EXPECT_EQ(totals.done, 4);
  const auto outcomes = csvRows(directory / "outcomes.csv");
  for (std::size_t i = 1; i < outcomes.size(); ++i)
    if (outcomes[i][0] != "4") {
      EXPECT_EQ(outcomes[i][2], "1") << "run " << outcomes[i][0];
    }
}

// A run's status line is on the disk a moment after its rows, while the
// next run is still under way: a kill then loses no finished run.
TEST_F(WorkerPool, AStatusLineIsWrittenWithoutWaitingForTheNextRun) {
  makeRuns(4);
  const RunnerTotals totals = runAll({{4, Fate::awaitStatus}}, 1, 120);
  EXPECT_EQ(totals.done, 4);
  EXPECT_EQ(statusByRun()[4][1], "completed") << "run 4 waited in vain for run 3's status line";
}

// Variants of many factors, each more than a socket takes at once, reach
// their workers whole, also the one a crashed worker held and another runs.
TEST_F(WorkerPool, VariantsLargerThanASocketReachTheirWorkersWhole) {
  makeRuns(7);
  const double count = 300'000;
  std::map<int, Fate> fates;
  for (Variant& variant : variants) {
    for (double i = 0; i < count; ++i) variant.values.push_back(variant.run * 1e6 + i);
    fates[variant.run] = Fate::sumValues;
  }
  fates[2] = Fate::segfault;
  const RunnerTotals totals = runAll(fates, 2);
  EXPECT_TRUE(totals.error.empty()) << totals.error;
  EXPECT_EQ(totals.done, 7);
  EXPECT_EQ(statusByRun()[2][1], "crashed");
  const auto outcomes = csvRows(directory / "outcomes.csv");
  ASSERT_EQ(outcomes.size(), 1u + 6);
  for (std::size_t i = 1; i < outcomes.size(); ++i) {
    const int run = std::stoi(outcomes[i][0]);
    EXPECT_EQ(outcomes[i][2], shortestReal(run * 1e6 * count + count * (count - 1) / 2)) << "run " << run;
  }
}

TEST_F(WorkerPool, MoreJobsThanRunsAndNoRunsAtAll) {
  makeRuns(2);
  EXPECT_EQ(runAll({}, 16).done, 2);
  todo.clear();
  EXPECT_EQ(runAll({}, 4).done, 0);
}

}  // namespace
