// Not a benchmark: the time of one estimator of the analysis alone on the
// points of an ensemble directory and an outcome given as one value a line in
// design order, for bench/sideBySide.py. Prints the median seconds over the
// repeats, then the estimates (S1 and ST; mu*, mu and sigma; PRIM's box).
//   bench_estimator_times sobol|morris|prim ENSEMBLE VALUES RESAMPLES REPEAT
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/analyseFiles.h"
#include "analysis/prim.h"
#include "analysis/sensitivity.h"

namespace {

template <typename Work>
double medianSeconds(int repeat, Work work) {
  std::vector<double> seconds;
  for (int r = 0; r < repeat; ++r) {
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: bench_estimator_times sobol|morris|prim ENSEMBLE VALUES RESAMPLES REPEAT\n";
    return 64;
  }
  const std::string which = argv[1];
  const DesignTable table = readDesignTable(std::string(argv[2]) + "/design.csv");
  std::vector<double> y;
  std::ifstream values(argv[3]);
  for (double v; values >> v;) {
    y.push_back(v);
  }
  const BootstrapSettings bootstrap{std::stoi(argv[4]), 1, 0.95};
  const int repeat = std::stoi(argv[5]);
  const int k = static_cast<int>(table.factorNames.size());
  std::vector<double> estimates;
  double seconds = 0;
  if (which == "sobol") {
    SobolResult result;
    seconds = medianSeconds(repeat, [&] { result = sobolIndices(table.runs, y, k, bootstrap); });
    for (const SobolFactor& f : result.factors) estimates.push_back(f.first);
    for (const SobolFactor& f : result.factors) estimates.push_back(f.total);
  } else if (which == "morris") {
    // The test functions' factors are ranges; the units of design.csv are not kept.
    std::vector<FactorScale> scales;
    for (const std::vector<double>& column : table.runs.factors) {
      const auto [low, high] = std::minmax_element(column.begin(), column.end());
      scales.push_back({*low, *high});
    }
    MorrisResult result;
    seconds = medianSeconds(repeat, [&] { result = morrisEffects(table.runs, y, scales, bootstrap); });
    for (const MorrisFactor& f : result.factors) estimates.push_back(f.muStar);
  } else {
    const std::vector<std::vector<double>>& factors = table.runs.factors;
    std::vector<bool> isCase;
    for (double v : y) isCase.push_back(v > 0.5);
    PrimResult result;
    seconds = medianSeconds(repeat, [&] { result = prim(factors, isCase); });
    for (int f = 0; f < k; ++f) {
      estimates.push_back(result.trajectory[result.chosen].box.low[f]);
      estimates.push_back(result.trajectory[result.chosen].box.high[f]);
    }
  }
  std::printf("%.6f\n", seconds);
  for (double e : estimates) std::printf("%.17g\n", e);
  return 0;
}
