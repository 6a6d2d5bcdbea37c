// A calibration: the design's levers fitted within their ranges to target
// series by nlopt's local methods, from several seeded starts run side by
// side (each start's runs of one round together in the worker pool), the
// distance a weighted sum of squared (relative) differences. Its output
// directory holds design.toml, runs/, restarts.csv, fitted.csv (the best
// fit and the spread of the near-best fits), residuals.csv,
// trajectories.csv, summary.txt and a chart of each fitted series.
#pragma once

#include <filesystem>
#include <vector>

#include "search/search.h"
#include "search/searchDesign.h"

namespace calibrationFiles {
inline constexpr const char* runs = "runs";
inline constexpr const char* fitRun = "fitted-run";
inline constexpr const char* restarts = "restarts.csv";
inline constexpr const char* fitted = "fitted.csv";
inline constexpr const char* residuals = "residuals.csv";
inline constexpr const char* trajectories = "trajectories.csv";
inline constexpr const char* summary = "summary.txt";
inline constexpr const char* charts = "charts";
}  // namespace calibrationFiles

// As a search's: jobs, resume, the time limit, progress and charts.
using CalibrationOptions = SearchOptions;

// The fit of one start.
struct RestartFit {
  std::vector<double> start, point;  // in the unit cube of the decisions
  std::vector<double> decisions;     // at `point`, by decisionNames
  double distance = 0;
  int evaluations = 0;
  std::string result;                // how nlopt ended
};

struct CalibrationResult {
  int restarts = 0;
  long long runs = 0;
  double distance = 0;             // of the best fit
  std::vector<double> fitted;      // its decisions
  std::vector<RestartFit> fits;    // by restart
  double seconds = 0;
  bool interrupted = false;
};

// The weighted distance of a run's values (by target) from the targets;
// none when a value is missing.
std::optional<double> targetDistance(const Calibration& calibration, const std::vector<std::optional<double>>& values);

CalibrationResult runCalibration(const SearchDesign& design, const std::filesystem::path& outDir,
                                 const CalibrationOptions& options);
