// Time of a whole 102-year run of a seven-country world, reading its inputs
// and writing all twelve reports in a scratch directory, for the example and
// the reference world: once as the release program itself (its CPU time and
// peak memory, start-up included), once in-process through the run library;
// each of them also with the data file (worldsim --data).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "data/dataFile.h"
#include "run/runFiles.h"
#include "run/yearlyCycle.h"
#include "worldDirectories.h"

namespace {

double cpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Runs the program in `directory` with standard output discarded; false
// when it cannot be started or does not end with exit code 0.
bool runProgram(const char* directory, bool withData, rusage& usage) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0 || chdir(directory) != 0) _exit(127);
    execl(WORLDSIM_PROGRAM, WORLDSIM_PROGRAM, withData ? "--data" : static_cast<char*>(nullptr),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (wait4(child, &status, 0, &usage) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "Time" is the CPU time (user + system) of one run of the program, "peak"
// its largest resident set.
void programRun(benchmark::State& state, const BenchWorld& world, bool withData) {
  const ScratchWorld scratch(world);
  if (!scratch.ready()) {
    state.SkipWithError("cannot make a scratch copy of the world");
    return;
  }
  long peakKilobytes = 0;
  for (auto _ : state) {
    rusage usage{};
    if (!runProgram(scratch.path().c_str(), withData, usage)) {
      state.SkipWithError("the program did not complete its run (exit code not 0)");
      return;
    }
    state.SetIterationTime(cpuSeconds(usage));
    peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
  }
  state.counters["peak"] = benchmark::Counter(static_cast<double>(peakKilobytes) * 1024,
                                              benchmark::Counter::kDefaults,
                                              benchmark::Counter::OneK::kIs1024);
}

void inProcessRun(benchmark::State& state, const BenchWorld& world, bool withData) {
  const ScratchWorld scratch(world);
  if (!scratch.ready()) {
    state.SkipWithError("cannot make a scratch copy of the world");
    return;
  }
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path());
  {
    const SilencedOutput silenced;
    for (auto _ : state) {
      RunFiles files;
      openRunFiles(files);
      if (withData) {
        DataRecorder data("");
        runSimulation(files, &data);
        data.close();
      } else {
        runSimulation(files);
      }
      closeRunFiles(files);
    }
  }
  std::filesystem::current_path(before);
}

const bool registered = [] {
  for (const BenchWorld& world : benchWorlds) {
    for (const bool withData : {false, true}) {
      const std::string suffix = std::string(world.name) + (withData ? "/data" : "");
      benchmark::RegisterBenchmark(("programRun/" + suffix).c_str(), programRun, world, withData)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("inProcessRun/" + suffix).c_str(), inProcessRun, world,
                                   withData)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
