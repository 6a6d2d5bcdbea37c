// The ensemble runner on a 2000-run Latin hypercube of the example world
// (examples/ensemble.toml with 2000 samples):
// - its CPU per run at one job (the runner and its worker together) against
//   the run library's own runs of the same variants in one thread, their
//   worlds made beforehand, with no output and no observer, and against the
//   ensemble's evaluator called in this thread (world made, values kept):
//   measured in turn, twice each, so that a change in the machine's load
//   falls on all three;
// - its runs per second and CPU per run on 2, 4, 8 and all cores, with the
//   share of linear scaling from the one-job rate;
// - the same at one job for runs of the worldsim program (--worldsim);
// - the workers' own cost per run, measured with runs that do nothing.
// WORLDSIM_BENCH_SAMPLES=N makes the design smaller, for a quick look or a
// run under callgrind.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "designs/design.h"
#include "running/ensembleDirectory.h"
#include "running/ensembleRunner.h"
#include "running/modelEvaluator.h"
#include "designs/sampling.h"
#include "designs/variantWorld.h"
#include "running/workerPool.h"
#include "run/runWorld.h"

namespace fs = std::filesystem;

namespace {

const int sampleCount = [] {
  const char* samples = std::getenv("WORLDSIM_BENCH_SAMPLES");
  return samples != nullptr && std::atoi(samples) > 1 ? std::atoi(samples) : 2000;
}();

double cpuSeconds() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  }
  return total;
}

// Minor page faults so far, this process's and its waited-for children's.
double pageFaults() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    total += static_cast<double>(usage.ru_minflt);
  }
  return total;
}

int usableCores() {
  cpu_set_t cores;
  return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores)
                                                         : static_cast<int>(std::thread::hardware_concurrency());
}

// A scratch directory with the example design of `sampleCount` samples and
// the example world's absolute path; removed on destruction.
struct BenchEnsemble {
  fs::path directory;
  Design design;
  std::vector<Variant> variants;
  std::vector<const Variant*> todo;
  int sessions = 0;

  BenchEnsemble() {
    std::string pattern = (fs::temp_directory_path() / "ensembleBenchmark.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    directory = pattern;
    std::ifstream in(WORLDSIM_SOURCE_DIR "/examples/ensemble.toml");
    std::ostringstream text;
    text << in.rdbuf();
    std::string toml = text.str();
    replace(toml, "world = \"baseline\"", "world = \"" WORLDSIM_SOURCE_DIR "/examples/baseline\"");
    replace(toml, "samples = 1000", "samples = " + std::to_string(sampleCount));
    std::ofstream(directory / "design.toml") << toml;
    design = readDesign(directory / "design.toml");
    variants = makeVariants(design);
    for (const Variant& variant : variants) todo.push_back(&variant);
  }
  ~BenchEnsemble() { fs::remove_all(directory); }

  static void replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("examples/ensemble.toml has no " + from);
    text.replace(at, from.size(), to);
  }

  // One whole ensemble into a fresh directory: its CPU seconds, and its
  // wall-clock seconds through `wall`; a negative CPU when a run failed.
  double run(int jobs, const char* program, double& wall) {
    RunnerSettings settings;
    settings.worldsim = program;
    settings.jobs = jobs;
    settings.progress = false;
    RunSet finished;
    ResultWriter writer(directory / ("out-" + std::to_string(sessions++)), design, finished);
    const double before = cpuSeconds();
    HeldVariants held(todo);
    const RunnerTotals totals = runVariants(design, held, writer, settings);
    wall = totals.seconds;
    if (totals.done != sampleCount || totals.failed != 0 || !totals.error.empty()) return -1;
    return cpuSeconds() - before;
  }
};

double oneJobRate = 0;  // runs per second of the in-process ensemble at one job

void BM_CpuPerRunAgainstTheLibrary(benchmark::State& state) {
  BenchEnsemble ensemble;
  const VariantWorlds worlds(ensemble.design);
  std::vector<WorldTexts> texts;
  for (const Variant& variant : ensemble.variants) texts.push_back(worlds.of(worlds.changesOf(variant)).run);
  ModelEvaluator evaluator(ensemble.design, ensemble.directory);
  double library = 0, inThread = 0, inWorkers = 0, wall = 0;
  double libraryFaults = 0, inThreadFaults = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const double before = cpuSeconds();
      const double faultsBefore = pageFaults();
      for (const WorldTexts& world : texts) {
        if (!runWorld(world).completed()) {
          state.SkipWithError("a variant stopped");
          return;
        }
      }
      library += cpuSeconds() - before;
      libraryFaults += pageFaults() - faultsBefore;
      const double evaluatorBefore = cpuSeconds();
      const double evaluatorFaultsBefore = pageFaults();
      for (const Variant& variant : ensemble.variants) evaluator.evaluate(variant);
      inThread += cpuSeconds() - evaluatorBefore;
      inThreadFaults += pageFaults() - evaluatorFaultsBefore;
      double seconds = 0;
      const double cpu = ensemble.run(1, "", seconds);
      if (cpu < 0) {
        state.SkipWithError("the ensemble did not complete every run");
        return;
      }
      inWorkers += cpu;
      wall += seconds;
    }
  }
  const double runs = 2.0 * sampleCount * static_cast<double>(state.iterations());
  oneJobRate = runs / wall;
  state.counters["library_cpu_ms_per_run"] = 1000 * library / runs;
  state.counters["evaluator_in_thread_cpu_ms_per_run"] = 1000 * inThread / runs;
  state.counters["ensemble_cpu_ms_per_run"] = 1000 * inWorkers / runs;
  state.counters["ensemble_of_library"] = inWorkers / library;
  state.counters["runs_per_s"] = oneJobRate;
  state.counters["library_faults_per_run"] = libraryFaults / runs;
  state.counters["evaluator_faults_per_run"] = inThreadFaults / runs;
}

void ensembleOnCores(benchmark::State& state, const char* program) {
  const int jobs = static_cast<int>(state.range(0));
  BenchEnsemble ensemble;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    double seconds = 0;
    const double used = ensemble.run(jobs, program, seconds);
    if (used < 0) {
      state.SkipWithError("the ensemble did not complete every run");
      return;
    }
    cpu += used;
    wall += seconds;
    state.SetIterationTime(seconds);
  }
  const double runs = static_cast<double>(sampleCount) * static_cast<double>(state.iterations());
  state.counters["runs_per_s"] = runs / wall;
  state.counters["cpu_ms_per_run"] = 1000 * cpu / runs;
  if (program[0] == '\0' && oneJobRate > 0) state.counters["of_linear"] = runs / wall / (jobs * oneJobRate);
}

void BM_EnsembleInProcess(benchmark::State& state) { ensembleOnCores(state, ""); }
void BM_EnsembleOfProgramRuns(benchmark::State& state) { ensembleOnCores(state, WORLDSIM_PROGRAM); }

void jobCounts(benchmark::internal::Benchmark* benchmark) {
  std::set<int> counts{2, 4, 8, usableCores()};
  for (int jobs : counts)
    if (jobs <= usableCores()) benchmark->Arg(jobs);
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

// Variants that do nothing, sent to one worker and answered, their records
// written: what the workers themselves cost a run.
void BM_WorkersOwnCost(benchmark::State& state) {
  constexpr int count = 20000;
  std::vector<Variant> variants(count);
  std::vector<const Variant*> todo;
  for (int i = 0; i < count; ++i) {
    variants[static_cast<std::size_t>(i)].run = i + 1;
    todo.push_back(&variants[static_cast<std::size_t>(i)]);
  }
  BenchEnsemble scratch;
  Design design;
  design.outcomes.resize(2);
  NothingDone nothing;
  PoolSettings settings;
  settings.progress = false;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    RunSet finished;
    ResultWriter writer(scratch.directory / ("nothing-" + std::to_string(scratch.sessions++)), design, finished);
    const double before = cpuSeconds();
    const RunnerTotals totals = runInWorkers(todo, nothing, writer, settings);
    cpu += cpuSeconds() - before;
    wall += totals.seconds;
    state.SetIterationTime(totals.seconds);
  }
  const double runs = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["cpu_us_per_run"] = 1e6 * cpu / runs;
  state.counters["wall_us_per_run"] = 1e6 * wall / runs;
}

}  // namespace

BENCHMARK(BM_CpuPerRunAgainstTheLibrary)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EnsembleInProcess)->Apply(jobCounts)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EnsembleOfProgramRuns)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WorkersOwnCost)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
