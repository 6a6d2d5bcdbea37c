// Not a benchmark: how often the given-data intervals hold the exact value,
// over independent Latin hypercubes (each its own seed, bootstrap seed and
// splits) of Ishigami or of z1 + z2 (z the normal quantiles of uniform
// factors), with one more factor without influence:
//   build/bench/bench_given_data_coverage ishigami|sum RUNS DESIGNS [RESAMPLES]
// Prints for each measure and factor the share of designs whose 95 %
// interval held the exact value, the mean estimate and the mean width
// against 3.92 standard deviations of the estimates.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <boost/math/distributions/normal.hpp>

#include "analysis/givenData.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// S1, delta and PAWN of each factor: Ishigami's delta and PAWN by
// quadrature of the conditional distributions (tests/ensemble/givenDataTest.cpp).
struct Exact {
  std::vector<double> first, delta, pawn;
};

double measureOf(const GivenDataFactor& f, int m) { return m == 0 ? f.first : m == 1 ? f.delta : f.pawn; }
Interval intervalOf(const GivenDataFactor& f, int m) {
  return m == 0 ? f.firstInterval : m == 1 ? f.deltaInterval : f.pawnInterval;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_given_data_coverage ishigami|sum RUNS DESIGNS [RESAMPLES]\n");
    return 64;
  }
  const bool ishigami = std::string(argv[1]) == "ishigami";
  const int runs = std::stoi(argv[2]), designs = std::stoi(argv[3]);
  const int resamples = argc > 4 ? std::stoi(argv[4]) : 200;
  const Exact exact = ishigami ? Exact{{0.3139, 0.4424, 0, 0}, {0.2633, 0.4250, 0.2103, 0}, {0.2380, 0.3914, 0.0807, 0}}
                               : Exact{{0.5, 0.5, 0}, {0.3060, 0.3060, 0}, {0.2528, 0.2528, 0}};
  const size_t k = exact.delta.size();
  const boost::math::normal normal;
  std::vector<std::vector<GivenDataFactor>> found;
  for (int d = 0; d < designs; ++d) {
    std::mt19937_64 random(1000 + d);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::vector<std::vector<double>> x(k, std::vector<double>(runs));
    for (std::vector<double>& factor : x) {
      std::vector<int> strata(runs);
      for (int i = 0; i < runs; ++i) {
        strata[i] = i;
      }
      std::shuffle(strata.begin(), strata.end(), random);
      for (int i = 0; i < runs; ++i) {
        factor[i] = (strata[i] + uniform(random)) / runs;
      }
    }
    std::vector<double> y(runs);
    for (int i = 0; i < runs; ++i) {
      if (ishigami) {
        const double a = -pi + 2 * pi * x[0][i], b = -pi + 2 * pi * x[1][i], c = -pi + 2 * pi * x[2][i];
        y[i] = std::sin(a) + 7 * std::sin(b) * std::sin(b) + 0.1 * std::pow(c, 4) * std::sin(a);
      } else {
        y[i] = boost::math::quantile(normal, x[0][i]) + boost::math::quantile(normal, x[1][i]);
      }
    }
    found.push_back(givenDataIndices(x, y, {resamples, static_cast<std::uint64_t>(77 + d), 0.95}).factors);
  }
  const char* names[] = {"S1 given", "delta", "PAWN"};
  const std::vector<double>* values[] = {&exact.first, &exact.delta, &exact.pawn};
  std::printf("%s, %d runs, %d designs, %d resamples (the last factor without influence)\n", argv[1], runs, designs,
              resamples);
  for (int m = 0; m < 3; ++m) {
    for (size_t f = 0; f < k; ++f) {
      const double truth = (*values[m])[f];
      int held = 0;
      double mean = 0, squares = 0, width = 0;
      for (const std::vector<GivenDataFactor>& design : found) {
        const double v = measureOf(design[f], m);
        const Interval i = intervalOf(design[f], m);
        held += i.low <= truth && truth <= i.high;
        mean += v / designs;
        squares += v * v / designs;
        width += (i.high - i.low) / designs;
      }
      const double spread = 3.92 * std::sqrt(std::max(0.0, squares - mean * mean));
      std::printf("  %-8s x%zu  exact %7.4f  mean %7.4f  held %5.1f %%  width %5.2f\n", names[m], f + 1, truth, mean,
                  100.0 * held / designs, spread > 0 ? width / spread : NAN);
    }
  }
}
