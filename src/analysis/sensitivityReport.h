// The sensitivity measures of every outcome of an ensemble, and their two
// written forms: the tidy sensitivity.csv and the short text summary.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/analysisDesign.h"
#include "analysis/analyseFiles.h"
#include "analysis/cautions.h"
#include "analysis/givenData.h"
#include "analysis/sensitivity.h"

struct OutcomeSensitivity {
  std::string outcome;
  int runs = 0;  // completed runs with a finite value
  OutcomeLosses losses;
  std::vector<std::string> cautions;  // "caution: ..." lines
  std::optional<MorrisResult> morris;
  std::optional<SobolResult> sobol;
  SobolConvergence convergence;  // of the Sobol indices, for the chart
  GivenDataResult given;  // of every design
  std::vector<double> spearman;  // by factor
  // By factor, the runs of each quarter of its range that count (every run
  // but those still being written or that did not complete, which the run
  // table shows) and those of them without a value of this outcome.
  std::vector<QuarterCounts> withoutValue;
  // Factor indices, most influential first: by mu*, by ST, else by delta
  // (by |rho| without it).
  std::vector<size_t> ranking;
  bool hasIndices() const;
};

// The level of the bootstrap intervals as the summary and the charts name
// it: "95 %".
std::string levelPercent(double level);

// What became of the runs, by status.
struct RunCounts {
  int total = 0;
  int completed = 0;
  int stopped = 0;
  int timeout = 0;
  int crashed = 0;
  int notRun = 0;
  int incomplete = 0;  // whose status line was being written
  std::string notRunMeans = "not run";  // how the summary names the runs not run
  int leftOut() const { return total - completed; }
};

RunCounts countRuns(const std::vector<RunRecord>& status);

OutcomeSensitivity analyseOutcome(const AnalysisDesign& design, const DesignTable& table, const std::string& outcome,
                                  const std::vector<double>& values, const OutcomeLosses& losses,
                                  const BootstrapSettings& bootstrap);

// The runs with a final status (completed, stopped, timed out, crashed) in
// each quarter of each factor's range, and those of them that did not
// complete; by factor.
std::vector<QuarterCounts> leftOutByRange(const AnalysisDesign& design, const DesignTable& table,
                                          const std::vector<RunRecord>& status);

// The runs of each quarter of each factor's range, and those without a
// value of the outcome (`values` by row), over every run that completed or
// was not run; with a caution in `result` for each factor in whose range
// they concentrate.
void addValueCautions(const AnalysisDesign& design, const DesignTable& table, const std::vector<RunRecord>& status,
                      const std::vector<double>& values, OutcomeSensitivity& result);

// outcome,factor,measure,value,low,high,count: one row per outcome, factor
// and measure (mu_star, mu, sigma, S1, ST, S1_given, delta, pawn, spearman); low
// and high the interval where there is one, count the trajectories, blocks
// or runs used. Values at full precision; NaN where undefined.
void writeSensitivityCsv(std::ostream& out, const AnalysisDesign& design, const std::vector<OutcomeSensitivity>& results);

// The summary: the runs left out and why, and where in the factors' ranges,
// the bootstrap settings, and per outcome the values it lacks, cautions and
// a table of the factors, most influential first.
void writeSensitivitySummary(std::ostream& out, const std::string& ensemble, const AnalysisDesign& design,
                             const RunCounts& runs, const std::vector<QuarterCounts>& byRange,
                             const std::vector<OutcomeSensitivity>& results, const BootstrapSettings& bootstrap);
