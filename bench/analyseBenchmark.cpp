// Time of the ensemble analysis for 10,000 runs of a synthetic ensemble
// (8 factors, 2 outcomes, one run in 97 stopped, the outcome's world series
// for years 1..102 in data.csv): reading the tables and computing every
// measure with 1000 bootstrap resamples, for a Saltelli and a Morris design;
// and the Saltelli one with every chart drawn by gnuplot. Beside them the
// given-data measures alone of 10^5 and 10^6 runs of 8 factors, with 100
// resamples (the process's CPU time, over every core).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include <random>

#include "analysis/givenData.h"
#include "ensemble/analyse.h"
#include "sensitivitySamples.h"

namespace fs = std::filesystem;

namespace {

// The model reads the first three factors by index, so this must stay at 3 or more.
constexpr int factorCount = 8;

// The Ishigami function of the first three factors plus a weak linear term for each further one:
// the fourth adds x/4, the eighth x/8, so the influences differ in strength.
double model(const std::vector<double>& x) {
  double y = std::sin(x[0]) + 7 * std::sin(x[1]) * std::sin(x[1]) + 0.1 * std::pow(x[2], 4) * std::sin(x[0]);
  for (int i = 3; i < factorCount; ++i) {
    y += x[i] / (i + 1);
  }
  return y;
}

// An ensemble directory on disk with its matching design; the directory lasts as long as the
// object, so the object must outlive every analysis of it.
struct SyntheticEnsemble {
  fs::path dir;
  AnalysisDesign design;
  int runs = 0;
  SyntheticEnsemble(DesignMethod method, const char* name) {
    // mkdtemp overwrites the six X's in place, so the string must be writable and afterwards holds
    // the real path.
    std::string pattern = (fs::temp_directory_path() / "analyseBenchmark.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a scratch directory");
    }
    dir = pattern;
    std::vector<FactorScale> scales(factorCount, FactorScale{-3.14159, 3.14159, false});
    // Saltelli takes k + 2 = 10 runs a base sample, so 1000 samples give 10000 runs; Morris takes
    // k + 1 = 9 a trajectory, so 1111 give 9999. Hence the run count is read from the ensemble.
    Ensemble e = method == DesignMethod::saltelli ? saltelliEnsemble(10000 / (factorCount + 2), scales, model)
                                                  : morrisEnsemble(10000 / (factorCount + 1), scales, model);
    runs = static_cast<int>(e.runs.size());
    std::vector<std::string> names;
    std::map<long, int> stopped;
    for (int f = 0; f < factorCount; ++f) {
      names.push_back("world.factor" + std::to_string(f + 1));
      design.factors.push_back({names.back(), scales[f]});
    }
    // Ids 5, 102, 199 and so on stop in years 6, 1 and 98: the remainder plus one stays within
    // 1..102.
    for (long id = 5; id <= runs; id += 97) {
      stopped[id] = static_cast<int>(id % 102) + 1;
    }
    writeEnsembleDirectory(dir, e, names, stopped, 102);
    design.method = method;
    design.methodName = name;
    design.outcomes = {{"y", "y", "world"}, {"twice", "y", "world"}};
  }
  ~SyntheticEnsemble() {
    // With an error code the removal reports failure without throwing, which in a destructor would
    // end the program.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

void analyse(benchmark::State& state, DesignMethod method, const char* name, bool charts) {
  // Made before the timed loop, so sampling and writing the tables are not counted.
  SyntheticEnsemble ensemble(method, name);
  AnalyseOptions options;
  options.charts = charts;
  std::ostringstream discarded;
  std::streambuf* console = std::cout.rdbuf(discarded.rdbuf());
  for (auto _ : state) {
    // Emptied each time, so that printed text does not pile up over the iterations.
    discarded.str("");
    benchmark::DoNotOptimize(analyseEnsemble(ensemble.dir, ensemble.design, options));
  }
  // The stream must get its own buffer back before the local one is destroyed, as later output
  // still goes through it.
  std::cout.rdbuf(console);
  state.counters["runs"] = ensemble.runs;
}

void BM_AnalyseSaltelli(benchmark::State& state) { analyse(state, DesignMethod::saltelli, "saltelli", false); }
void BM_AnalyseMorris(benchmark::State& state) { analyse(state, DesignMethod::morris, "morris", false); }
void BM_AnalyseSaltelliWithCharts(benchmark::State& state) {
  analyse(state, DesignMethod::saltelli, "saltelli", true);
}

void BM_GivenData(benchmark::State& state) {
  const auto runs = static_cast<size_t>(state.range(0));
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> uniform(-3.14159, 3.14159);
  std::vector<std::vector<double>> factors(factorCount, std::vector<double>(runs));
  std::vector<double> y(runs), point(factorCount);
  for (size_t r = 0; r < runs; ++r) {
    for (int f = 0; f < factorCount; ++f) {
      // Values are stored by factor, while the model needs one run's values together, hence the
      // copy in point.
      point[f] = factors[f][r] = uniform(random);
    }
    y[r] = model(point);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(givenDataIndices(factors, y, {100, 1, 0.95}));
  }
  state.counters["runs"] = static_cast<double>(runs);
}

}  // namespace

// One iteration, as a single call is long; process CPU time includes the worker threads, which the
// default leaves out.
BENCHMARK(BM_GivenData)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_AnalyseSaltelli)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseMorris)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseSaltelliWithCharts)->Unit(benchmark::kMillisecond)->Iterations(3);
