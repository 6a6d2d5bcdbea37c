// Scenario discovery of an ensemble: the condition that marks the runs of
// interest (an outcome below or above a threshold, or the runs that did not
// complete), PRIM's boxes for it, and their written forms.
#pragma once

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analysisDesign.h"
#include "analysis/analyseFiles.h"
#include "analysis/prim.h"

struct DiscoveryCondition {
  enum class Kind { below, atMost, above, atLeast, stopped };
  Kind kind = Kind::stopped;
  std::string outcome;  // empty for stopped
  double threshold = 0;
  std::string text;     // as given
  bool holds(double value) const;
};

// "OUTCOME < VALUE" (or <=, >, >=), or "stopped". Throws
// std::invalid_argument saying what is wrong.
DiscoveryCondition parseCondition(const std::string& text);

struct Discovery {
  DiscoveryCondition condition;
  PrimResult prim;
  std::vector<double> rangeLow, rangeHigh;  // of each factor over the runs looked at
};

// PRIM over the runs the condition speaks of: those completed with a value
// of the outcome, or for "stopped" every run with a final status (the cases
// being those that stopped, timed out or crashed). Nothing when there are
// no such runs.
std::optional<Discovery> discover(const DiscoveryCondition& condition, const DesignTable& table,
                                  const std::vector<RunRecord>& status, const OutcomeTable& outcomes);

// discovery_trajectory.csv: step,runs,cases,coverage,density,mass,restricted,chosen
// and each factor's low and high.
void writeTrajectoryCsv(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery);
// discovery_box.csv: factor,low,high,range_low,range_high,restricted,quasi_p
// of the chosen box.
void writeBoxCsv(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery);
// The summary's section on the chosen box.
void writeDiscoverySummary(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery);
