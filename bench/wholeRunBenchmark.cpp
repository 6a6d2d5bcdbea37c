// Time of a whole 102-year run of a seven-country world, reading its inputs
// and writing all twelve reports in a scratch directory, for the example and
// the reference world: once as the release program itself (its CPU time and
// peak memory, start-up included), once in-process through the run library;
// each of them also with the data file (worldsim --data).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/dataFile.h"
#include "run/runFiles.h"
#include "run/runWorld.h"
#include "worldDirectories.h"

namespace {

double cpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The peak resident set of a traced child stopped at its exit, from
// /proc; 0 when it cannot be read.
long peakKilobytesOf(pid_t child) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(child) + "/status").c_str(), "r");
  if (status == nullptr) return 0;
  long kilobytes = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) break;
  }
  std::fclose(status);
  return kilobytes;
}

struct ProgramRun {
  double cpuSeconds = 0;
  long peakKilobytes = 0;
  bool traced = false;  // else the peak is the rusage one, an upper bound
};

// Runs the program in `directory` with standard output discarded; false
// when it cannot be started or does not end with exit code 0. The child is
// traced only to stop it once at its exit, where its own peak memory can
// still be read (the rusage peak would include the forked copy of this
// benchmark).
bool runProgram(const char* directory, bool withData, ProgramRun& run) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0 || chdir(directory) != 0) _exit(127);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    // WORLDSIM_BENCH_PROGRAM compares another build (an older one, say).
    const char* program = std::getenv("WORLDSIM_BENCH_PROGRAM");
    if (program == nullptr || *program == '\0') program = WORLDSIM_PROGRAM;
    execl(program, program, withData ? "--data" : static_cast<char*>(nullptr),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  if (WIFSTOPPED(status)) {  // traced: stopped after its exec
    run.traced = true;
    ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    while (wait4(child, &status, 0, &usage) == child && WIFSTOPPED(status)) {
      const bool atExit = status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8));
      if (atExit) run.peakKilobytes = peakKilobytesOf(child);
      const long passOn = atExit ? 0 : WSTOPSIG(status);
      ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(passOn));
    }
  } else {
    run.peakKilobytes = usage.ru_maxrss;  // untraced: an upper bound
  }
  run.cpuSeconds = cpuSeconds(usage);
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
  bool traced = true;
  for (auto _ : state) {
    ProgramRun run;
    if (!runProgram(scratch.path().c_str(), withData, run)) {
      state.SkipWithError("the program did not complete its run (exit code not 0)");
      return;
    }
    state.SetIterationTime(run.cpuSeconds);
    peakKilobytes = std::max(peakKilobytes, run.peakKilobytes);
    traced = traced && run.traced;
  }
  state.counters[traced ? "peak" : "peakAtMost"] = benchmark::Counter(static_cast<double>(peakKilobytes) * 1024,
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
      if (withData) {
        DataRecorder data;
        openRunFiles(files, "", "", data.outputFiles());
        RunObserver* const observers[] = {&data};
        runWorld(files, observers);
        data.close();
      } else {
        openRunFiles(files);
        runWorld(files);
      }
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
