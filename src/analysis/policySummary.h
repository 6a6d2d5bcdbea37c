// How each policy of a crossed ensemble fares over its scenarios: the spread
// of an outcome, the share of scenarios meeting a condition, and the regret
// against the best policy of each scenario.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/analyseFiles.h"
#include "analysis/analysisDesign.h"
#include "analysis/discovery.h"

// Which way an outcome is better, for the regret.
enum class Better { higher, lower };

struct PolicyRow {
  int policy = 0;                // the runs' point, 1 .. M
  std::string name;              // a listed policy's name, else "policy P"
  std::vector<double> levers;    // the levers' values
  int scenarios = 0;             // with a value of the outcome
  double mean = 0, p5 = 0, median = 0, p95 = 0;
  std::optional<double> meets;   // the share of those scenarios meeting the condition
  // best - value (or value - best, lower better) over the scenarios in
  // which every policy has a value; NaN when there are none.
  double meanRegret = 0, maxRegret = 0;
  int regretScenarios = 0;
};

struct PolicyTable {
  std::string outcome;
  std::optional<DiscoveryCondition> condition;  // of this outcome, if one was given
  std::vector<PolicyRow> rows;
};

// The one outcome all the clauses of `condition` compare; empty when they
// compare several, or for "stopped".
std::string conditionOutcome(const DiscoveryCondition& condition);

// The policies of `outcome` (values row by row of the design table; NaN for
// none). `condition` counts when it names this outcome.
PolicyTable summarisePolicies(const AnalysisDesign& design, const DesignTable& table, const std::string& outcome,
                              const std::vector<double>& values,
                              const std::vector<std::shared_ptr<const DiscoveryCondition>>& conditions,
                              Better better);

// policies.csv: outcome,policy,name,<lever>...,scenarios,mean,p5,median,p95,condition,meets,mean_regret,max_regret
void writePolicyCsv(std::ostream& out, const AnalysisDesign& design, const std::vector<PolicyTable>& tables);
// The summary's section on the policies.
void writePolicySummary(std::ostream& out, const AnalysisDesign& design, const std::vector<PolicyTable>& tables,
                        Better better);
