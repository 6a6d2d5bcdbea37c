#include "sensitivitySamples.h"

#include <cmath>
#include <random>

namespace {

void addRun(Ensemble& ensemble, int block, int point, std::vector<double> factors, const Model& model) {
  ensemble.outcome.push_back(model(factors));
  ensemble.runs.push_back({block, point, std::move(factors)});
}

// Uniform on [0, 1) from the top 53 bits: the same numbers with any library.
double unitDraw(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

std::vector<double> uniformPoint(std::mt19937_64& random, std::span<const FactorScale> scales) {
  std::vector<double> point;
  for (const FactorScale& s : scales) {
    point.push_back(s.low + unitDraw(random) * (s.high - s.low));
  }
  return point;
}

}  // namespace

Ensemble saltelliEnsemble(int blocks, std::span<const FactorScale> scales, const Model& model, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  Ensemble ensemble;
  for (int b = 0; b < blocks; ++b) {
    std::vector<double> a = uniformPoint(random, scales);
    std::vector<double> bPoint = uniformPoint(random, scales);
    addRun(ensemble, b, 0, a, model);
    addRun(ensemble, b, 1, bPoint, model);
    for (size_t i = 0; i < scales.size(); ++i) {
      std::vector<double> ab = a;
      ab[i] = bPoint[i];
      addRun(ensemble, b, static_cast<int>(2 + i), ab, model);
    }
  }
  return ensemble;
}

Ensemble morrisEnsemble(int trajectories, std::span<const FactorScale> scales, const Model& model, int levels,
                        std::uint64_t seed) {
  std::mt19937_64 random(seed);
  const double delta = levels / (2.0 * (levels - 1));
  const size_t k = scales.size();
  auto value = [&](size_t f, double unit) {
    const FactorScale& s = scales[f];
    return s.logarithmic ? s.low * std::pow(s.high / s.low, unit) : s.low + unit * (s.high - s.low);
  };
  Ensemble ensemble;
  for (int t = 0; t < trajectories; ++t) {
    std::vector<double> unit(k);
    for (double& u : unit) {
      u = static_cast<double>(random() % (levels / 2)) / (levels - 1);
      if (random() % 2 == 0) {
        u += delta;  // start high, step down
      }
    }
    std::vector<size_t> order(k);
    for (size_t f = 0; f < k; ++f) {
      order[f] = f;
    }
    for (size_t f = k; f > 1; --f) {
      std::swap(order[f - 1], order[random() % f]);
    }
    auto point = [&] {
      std::vector<double> factors;
      for (size_t f = 0; f < k; ++f) {
        factors.push_back(value(f, unit[f]));
      }
      return factors;
    };
    addRun(ensemble, t, 0, point(), model);
    for (size_t j = 0; j < k; ++j) {
      size_t f = order[j];
      unit[f] += unit[f] + delta <= 1 + 1e-12 ? delta : -delta;
      addRun(ensemble, t, static_cast<int>(j + 1), point(), model);
    }
  }
  return ensemble;
}

const std::vector<FactorScale> ishigamiScales(3, FactorScale{-pi, pi, false});

double ishigami(const std::vector<double>& x) {
  const double a = 7;
  const double b = 0.1;
  return std::sin(x[0]) + a * std::sin(x[1]) * std::sin(x[1]) + b * std::pow(x[2], 4) * std::sin(x[0]);
}

Indices ishigamiIndices() {
  const double a = 7;
  const double b = 0.1;
  const double pi4 = std::pow(pi, 4);
  const double pi8 = std::pow(pi, 8);
  const double v1 = 0.5 * (1 + b * pi4 / 5) * (1 + b * pi4 / 5);
  const double v2 = a * a / 8;
  const double v13 = b * b * pi8 * 8 / 225;
  const double v = v1 + v2 + v13;
  return {{v1 / v, v2 / v, 0}, {(v1 + v13) / v, v2 / v, v13 / v}};
}
