// Scenario discovery of an ensemble: the condition that marks the runs of
// interest (an outcome below or above a threshold, or the runs that did not
// complete), PRIM's boxes for it, and their written forms.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analysisDesign.h"
#include "analysis/analyseFiles.h"
#include "analysis/prim.h"

// One comparison of an outcome with a threshold.
struct ConditionClause {
  enum class Kind { below, atMost, above, atLeast };
  Kind kind = Kind::below;
  std::string outcome;
  double threshold = 0;
  bool holds(double value) const;
};

// The runs of interest: those where every clause holds, or with no clause,
// the runs that did not complete ("stopped").
struct DiscoveryCondition {
  std::vector<ConditionClause> clauses;
  std::string text;  // as given
  bool stops() const { return clauses.empty(); }
};

// "OUTCOME < VALUE" (or <=, >, >=), several joined by "and", or "stopped".
// Throws std::invalid_argument saying what is wrong.
DiscoveryCondition parseCondition(const std::string& text);

// A box and how far it can be trusted: the one-sided binomial p-value of
// its cases among its runs at the rate of cases over all runs, and
// by factor the share of PRIM's boxes on resamples of those runs that
// restrict the factor.
struct FoundBox {
  PrimResult prim;
  double pValue = 1;
  std::vector<double> stability;
};

struct Discovery {
  DiscoveryCondition condition;
  PrimResult prim;  // the first box, with its trajectory
  double pValue = 1;
  std::vector<double> stability;
  // Covering: each next box, found on the runs that the boxes before leave
  // outside, while it is significant.
  std::vector<FoundBox> further;
  std::vector<double> rangeLow, rangeHigh;  // of each factor over the runs looked at
};

// PRIM's settings, the significance of a box that covering keeps (its
// p-value below prim.significance), at most `boxes` boxes, and the
// resamples of the runs that each box's stability comes from.
struct DiscoverySettings {
  PrimSettings prim;
  int boxes = 5;
  int resamples = 50;
  std::uint64_t seed = 1;
};

// PRIM over the runs the condition speaks of: those completed with a value
// of the outcome, or for "stopped" every run with a final status (the cases
// being those that stopped, timed out or crashed). Nothing when there are
// no such runs.
std::optional<Discovery> discover(const DiscoveryCondition& condition, const DesignTable& table,
                                  const std::vector<RunRecord>& status, const OutcomeTable& outcomes,
                                  const DiscoverySettings& settings = {});

// discovery_trajectory.csv: step,runs,cases,coverage,density,mass,restricted,chosen
// and each factor's low and high.
void writeTrajectoryCsv(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery);
// discovery_box.csv: box,factor,low,high,range_low,range_high,restricted,
// quasi_p,stability of the chosen box (box 1) and of each further one.
void writeBoxCsv(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery);
// The summary's section on the boxes.
void writeDiscoverySummary(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery,
                           const DiscoverySettings& settings);
