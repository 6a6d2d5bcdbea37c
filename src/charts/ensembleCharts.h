// Charts of an ensemble, drawn by gnuplot as PNG and SVG: fan charts of
// chosen series, bars of the sensitivity measures, scatters of each outcome
// against each factor, the stopped runs by error number and year, and the
// peeling trajectory and chosen box of a scenario discovery.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysisDesign.h"
#include "analysis/analyseFiles.h"
#include "analysis/discovery.h"
#include "analysis/sensitivityReport.h"

struct EnsembleChartData {
  const AnalysisDesign& design;
  const DesignTable& table;
  const std::vector<RunRecord>& status;
  const RunCounts& runs;  // of status
  const OutcomeTable& outcomes;
  const std::vector<OutcomeSensitivity>& results;  // in the order of outcomes.names
  const SeriesValues& fans;                        // the series to draw as fan charts
  double level;                                    // of the bootstrap intervals
  const Discovery* discovery = nullptr;            // scenario discovery, when asked for
  SeriesKey overTimeSeries = {};                   // the series of overTime
  const std::vector<OutcomeSensitivity>* overTime = nullptr;  // its indices, a year an entry named by the year
};

// Draws every chart into `target` (normally OUTDIR/charts), replacing
// earlier charts of the same names only once all are drawn. Returns the chart names, each
// written as <name>.png and <name>.svg. Throws std::runtime_error.
std::vector<std::string> drawEnsembleCharts(const std::filesystem::path& target, const EnsembleChartData& data);

// `text` with every character but letters, digits, '.', '-' and '_' made '_',
// for a file name.
std::string chartFileStem(const std::string& text);
