// The ensemble runner on a 2000-run Latin hypercube of the example world
// (examples/ensemble.toml with 2000 samples): runs per second and CPU per
// run (the runner and its workers together) on 1, 2, 4, 8 and all cores,
// with the share of linear scaling and the CPU per run against the run
// library's own run of the example world; the same at one core for runs
// of the worldsim program (--worldsim); and the workers' own cost per run,
// measured with runs that do nothing.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "ensemble/design.h"
#include "ensemble/ensembleDirectory.h"
#include "ensemble/ensembleRunner.h"
#include "ensemble/sampling.h"
#include "ensemble/workerPool.h"
#include "run/runWorld.h"
#include "scenario/effectiveWorld.h"

namespace fs = std::filesystem;

namespace {

constexpr int sampleCount = 2000;

double cpuSecondsOf(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The example design with 2000 samples and the example world's absolute path.
fs::path writeDesign(const fs::path& directory) {
  std::ifstream in(WORLDSIM_SOURCE_DIR "/examples/ensemble.toml");
  std::ostringstream text;
  text << in.rdbuf();
  std::string design = text.str();
  auto replace = [&design](const std::string& from, const std::string& to) {
    const std::size_t at = design.find(from);
    if (at == std::string::npos) throw std::runtime_error("examples/ensemble.toml has no " + from);
    design.replace(at, from.size(), to);
  };
  replace("world = \"baseline\"", "world = \"" WORLDSIM_SOURCE_DIR "/examples/baseline\"");
  replace("samples = 1000", "samples = " + std::to_string(sampleCount));
  const fs::path file = directory / "design.toml";
  std::ofstream(file) << design;
  return file;
}

int usableCores() {
  cpu_set_t cores;
  return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores)
                                                         : static_cast<int>(std::thread::hardware_concurrency());
}

std::map<std::string, double> oneCoreRate;  // runs per second at one job, by benchmark
double libraryRunMs = 0;                      // CPU of the library's run of the example world

// The run library's run of the example world, in this thread, with no
// output and no observer: the model's own cost.
void BM_LibraryRun(benchmark::State& state) {
  const WorldTexts world = loadWorld(WORLDSIM_SOURCE_DIR "/examples/baseline");
  const double before = cpuSecondsOf(RUSAGE_SELF);
  for (auto _ : state) {
    const RunOutcome outcome = runWorld(world);
    if (!outcome.completed()) {
      state.SkipWithError("the example world stopped");
      break;
    }
  }
  libraryRunMs = 1000 * (cpuSecondsOf(RUSAGE_SELF) - before) / static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_run"] = libraryRunMs;
}

void runEnsemble(benchmark::State& state, const char* program) {
  const int jobs = static_cast<int>(state.range(0));
  std::string pattern = (fs::temp_directory_path() / "ensembleBenchmark.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  const fs::path directory = pattern;
  const Design design = readDesign(writeDesign(directory));
  const std::vector<Variant> variants = makeVariants(design);
  std::vector<const Variant*> todo;
  for (const Variant& variant : variants) todo.push_back(&variant);
  RunnerSettings settings;
  settings.worldsim = program;
  settings.jobs = jobs;
  settings.progress = false;
  double cpu = 0, wall = 0;
  long long runs = 0;
  int session = 0;
  for (auto _ : state) {
    const fs::path out = directory / ("out-" + std::to_string(session++));
    std::set<int> finished;
    ResultWriter writer(out, design, finished);
    const double cpuBefore = cpuSecondsOf(RUSAGE_SELF) + cpuSecondsOf(RUSAGE_CHILDREN);
    const RunnerTotals totals = runVariants(design, todo, writer, settings);
    cpu += cpuSecondsOf(RUSAGE_SELF) + cpuSecondsOf(RUSAGE_CHILDREN) - cpuBefore;
    wall += totals.seconds;
    runs += totals.done;
    state.SetIterationTime(totals.seconds);
    if (totals.done != sampleCount || totals.failed != 0 || !totals.error.empty()) {
      state.SkipWithError("the ensemble did not complete every run");
      break;
    }
  }
  fs::remove_all(directory);
  if (runs == 0) return;
  const double rate = static_cast<double>(runs) / wall;
  const std::string name = program[0] == '\0' ? "in process" : "program";
  if (jobs == 1) oneCoreRate[name] = rate;
  state.counters["runs_per_s"] = rate;
  state.counters["cpu_ms_per_run"] = 1000 * cpu / static_cast<double>(runs);
  if (oneCoreRate.contains(name)) state.counters["of_linear"] = rate / (jobs * oneCoreRate[name]);
  if (libraryRunMs > 0) state.counters["cpu_of_library_run"] = 1000 * cpu / static_cast<double>(runs) / libraryRunMs;
}

class NothingDone final : public Evaluator {
 public:
  EvaluatedRun evaluate(const Variant& variant) override {
    EvaluatedRun run;
    run.run = variant.run;
    run.result.status = RunEnd::completed;
    run.kept.outcomes = {1.0, 2.0};
    return run;
  }
};

// What the workers themselves cost a run: variants that do nothing, sent
// to one worker and answered, their records written.
void BM_WorkersOwnCost(benchmark::State& state) {
  constexpr int count = 20000;
  std::vector<Variant> variants(count);
  std::vector<const Variant*> todo;
  for (int i = 0; i < count; ++i) {
    variants[static_cast<std::size_t>(i)].run = i + 1;
    todo.push_back(&variants[static_cast<std::size_t>(i)]);
  }
  std::string pattern = (fs::temp_directory_path() / "ensembleBenchmark.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  Design design;
  design.outcomes.resize(2);
  NothingDone nothing;
  PoolSettings settings;
  settings.progress = false;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    std::set<int> finished;
    fs::remove_all(pattern);
    ResultWriter writer(pattern, design, finished);
    const double cpuBefore = cpuSecondsOf(RUSAGE_SELF) + cpuSecondsOf(RUSAGE_CHILDREN);
    const RunnerTotals totals = runInWorkers(todo, nothing, writer, settings);
    cpu += cpuSecondsOf(RUSAGE_SELF) + cpuSecondsOf(RUSAGE_CHILDREN) - cpuBefore;
    wall += totals.seconds;
    state.SetIterationTime(totals.seconds);
  }
  fs::remove_all(pattern);
  const double runs = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["cpu_us_per_run"] = 1e6 * cpu / runs;
  state.counters["wall_us_per_run"] = 1e6 * wall / runs;
}

void BM_EnsembleInProcess(benchmark::State& state) { runEnsemble(state, ""); }
void BM_EnsembleOfProgramRuns(benchmark::State& state) { runEnsemble(state, WORLDSIM_PROGRAM); }

void jobCounts(benchmark::internal::Benchmark* benchmark) {
  std::set<int> counts{1, 2, 4, 8, usableCores()};
  for (int jobs : counts)
    if (jobs <= usableCores()) benchmark->Arg(jobs);
}

}  // namespace

BENCHMARK(BM_LibraryRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_WorkersOwnCost)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EnsembleInProcess)->Apply(jobCounts)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EnsembleOfProgramRuns)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
