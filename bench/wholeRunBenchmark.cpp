// Time of a whole 102-year run of a seven-country world, reading its inputs
// and writing all twelve reports, in a scratch directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "run/runFiles.h"
#include "run/yearlyCycle.h"

namespace {

namespace fs = std::filesystem;

// The bundled example world when it exists, else the reference world.
std::string worldDirectory() {
  const std::string example = WORLDSIM_SOURCE_DIR "/examples/baseline";
  if (fs::exists(example + "/input.txt")) return example;
  return WORLDSIM_SOURCE_DIR "/tests/data/reference";
}

void runWholeWorld(benchmark::State& state) {
  std::string scratch = (fs::temp_directory_path() / "worldsim-bench-XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) {
    state.SkipWithError("cannot create a scratch directory");
    return;
  }
  const std::string world = worldDirectory();
  fs::copy_file(world + "/input.txt", scratch + "/input.txt");
  fs::copy_file(world + "/inpop.txt", scratch + "/inpop.txt");
  const fs::path before = fs::current_path();
  fs::current_path(scratch);
  std::fflush(stdout);
  const int savedOutput = dup(STDOUT_FILENO);
  const int nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, STDOUT_FILENO);

  for (auto _ : state) {
    RunFiles files;
    openRunFiles(files);
    runSimulation(files);
    closeRunFiles(files);
  }

  std::fflush(stdout);
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  close(nowhere);
  fs::current_path(before);
  fs::remove_all(scratch);
}

}  // namespace

BENCHMARK(runWholeWorld)->Unit(benchmark::kMillisecond);
