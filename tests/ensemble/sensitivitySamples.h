// Ensembles made in memory for the sensitivity tests: Saltelli blocks and
// Morris trajectories of a model function, and the Ishigami function with
// its indices in closed form.
#pragma once

#include <cstdint>
#include <functional>
#include <numbers>
#include <span>
#include <vector>

#include "ensemble/sensitivity.h"

using Model = std::function<double(const std::vector<double>&)>;
inline constexpr double pi = std::numbers::pi;

struct Ensemble {
  std::vector<DesignRun> runs;
  std::vector<double> outcome;
};

// `blocks` Saltelli blocks A, B, AB_1..AB_k of independent uniform points.
Ensemble saltelliEnsemble(int blocks, std::span<const FactorScale> scales, const Model& model,
                          std::uint64_t seed = 7);

// `trajectories` Morris trajectories on a grid of `levels` levels with the
// step levels / (2 (levels - 1)), factors changed in a random order.
Ensemble morrisEnsemble(int trajectories, std::span<const FactorScale> scales, const Model& model, int levels = 4,
                        std::uint64_t seed = 11);

// The Ishigami function with a = 7, b = 0.1 on [-pi, pi]^3.
double ishigami(const std::vector<double>& x);
extern const std::vector<FactorScale> ishigamiScales;

// Its indices in closed form.
struct Indices {
  double first[3];
  double total[3];
};
Indices ishigamiIndices();
