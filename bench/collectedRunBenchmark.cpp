// Time of a whole run of the example world held in memory, through the run
// library with a collector of the values taken and no file written: the run
// that worldsim.run makes from Python, here without the interpreter (the
// Python benchmark, bench/pythonBenchmark.py, sets the two side by side).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/variableCollector.h"
#include "run/runWorld.h"
#include "scenario/changedWorld.h"
#include "worldDirectories.h"

namespace {

// `names`: the variables kept (none: all), as worldsim.run's `variables`.
void collectedRun(benchmark::State& state, std::vector<std::string_view> names) {
  const ChangedWorld world = readChangedWorld(benchWorlds[0].directory);
  for (auto _ : state) {
    VariableCollector collector(names);
    RunObserver* const observers[] = {&collector};
    const RunOutcome outcome = runWorld(world.run, RunOutput{}, Observers(observers));
    if (!outcome.completed()) {
      state.SkipWithError(stopLine(*outcome.stop).c_str());
      return;
    }
    benchmark::DoNotOptimize(collector.rows());
  }
}

BENCHMARK_CAPTURE(collectedRun, all, std::vector<std::string_view>{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(collectedRun, gdpPerHead, std::vector<std::string_view>{"gdpPerHead"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
