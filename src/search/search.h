// A search from its design file to its output directory: the design kept
// (design.toml), the scenarios (scenarios.csv), every run (runs/), every
// evaluated policy (evaluations.csv), the non-dominated ones (front.csv),
// the hypervolume per generation (convergence.csv), summary.txt and the
// charts. Resumed, it makes the same calls of its algorithm again, taking
// the runs already recorded instead of running them, and so ends as an
// uninterrupted search with the same seed.
#pragma once

#include <filesystem>

#include "search/searchDesign.h"

namespace searchFiles {
inline constexpr const char* design = "design.toml";
inline constexpr const char* scenarios = "scenarios.csv";
inline constexpr const char* runs = "runs";
inline constexpr const char* evaluations = "evaluations.csv";
inline constexpr const char* front = "front.csv";
inline constexpr const char* convergence = "convergence.csv";
inline constexpr const char* summary = "summary.txt";
inline constexpr const char* charts = "charts";
}  // namespace searchFiles

struct SearchOptions {
  int jobs = 1;             // runs at a time
  bool resume = false;      // continue the search in OUTDIR
  double timeLimit = -1;    // seconds a run may take; < 0: the design's
  bool progress = false;    // a line a generation on standard error
  bool charts = true;
};

struct SearchResult {
  int generations = 0;        // whole, after the first population
  long long evaluations = 0;  // policies
  long long runs = 0;         // runs of the model, made or found recorded
  std::size_t front = 0;      // non-dominated policies
  double hypervolume = 0;
  double seconds = 0;
  bool interrupted = false;
};

// Throws std::runtime_error (NotAnEnsembleError when a resume finds no
// search in OUTDIR).
SearchResult runSearch(const SearchDesign& design, const std::filesystem::path& outDir, const SearchOptions& options);
