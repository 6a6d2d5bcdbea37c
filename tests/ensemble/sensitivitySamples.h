// Ensembles made in memory for the sensitivity tests: Saltelli blocks and
// Morris trajectories of a model function, and the Ishigami function with
// its indices in closed form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <functional>
#include <numbers>
#include <span>
#include <vector>

#include "analysis/sensitivity.h"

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

void writeFile(const std::filesystem::path& file, const std::string& text);

// Writes `e` as an ensemble output directory: run r gets id r + 1; the runs
// in `stopped` (id to year) stopped with error 3 in that year. Outcome "y" is
// the model's value, "twice" its double; data.csv holds "y" of the world for
// years 1..dataYears (the value times the year) and a constant "y" of
// rich1, or is left out when dataYears is 0. design.toml is a placeholder.
void writeEnsembleDirectory(const std::filesystem::path& dir, const Ensemble& e,
                            const std::vector<std::string>& factors, const std::map<long, int>& stopped,
                            int dataYears = 3);
