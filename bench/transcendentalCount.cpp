// Counts the exp and log calls of one whole run of each benchmark world. The
// model's calls reach the counters below because this program alone is
// linked with --wrap=exp,--wrap=log; the release program calls libm
// directly. "distinct" counts different arguments, the floor that reusing
// results could reach.
#include <cstdio>
#include <filesystem>
#include <unordered_set>

#include "run/runFiles.h"
#include "run/runWorld.h"
#include "worldDirectories.h"

namespace {

struct CallCount {
  long calls = 0;
  std::unordered_set<double> arguments;
  void add(double x) {
    ++calls;
    arguments.insert(x);
  }
};

CallCount expCount, logCount;

}  // namespace

extern "C" {
double __real_exp(double);
double __real_log(double);
double __wrap_exp(double x) {
  expCount.add(x);
  return __real_exp(x);
}
double __wrap_log(double x) {
  logCount.add(x);
  return __real_log(x);
}
}

int main() {
  std::printf("%-10s %10s %10s %10s %10s %12s\n", "world", "exp", "distinct", "log", "distinct",
              "exp + log");
  const std::filesystem::path before = std::filesystem::current_path();
  for (const BenchWorld& world : benchWorlds) {
    const ScratchWorld scratch(world);
    if (!scratch.ready()) {
      std::fprintf(stderr, "bench_calls: cannot make a scratch copy of %s\n", world.directory);
      return 1;
    }
    expCount = {};
    logCount = {};
    std::filesystem::current_path(scratch.path());
    {
      const SilencedOutput silenced;
      RunFiles files;
      openRunFiles(files);
      runWorld(files);
    }
    std::filesystem::current_path(before);
    std::printf("%-10s %10ld %10zu %10ld %10zu %12ld\n", world.name, expCount.calls,
                expCount.arguments.size(), logCount.calls, logCount.arguments.size(),
                expCount.calls + logCount.calls);
  }
  return 0;
}
