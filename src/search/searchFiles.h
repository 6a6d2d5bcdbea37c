// The tables of a search's output directory as text: evaluated policies,
// the scenarios, the convergence and the summary.
#pragma once

#include <string>
#include <vector>

#include "designs/sampling.h"
#include "search/policyRuns.h"
#include "search/searchDesign.h"

// evaluations.csv and front.csv: policy, generation, each decision, each
// objective and constraint, feasible, failed_runs, and the point the
// algorithm chose (x.NAME, in the unit cube).
std::string policyHeader(const SearchDesign& design);
std::string policyRow(const EvaluatedPolicy& policy);

// scenarios.csv: scenario and each uncertainty's value.
std::string scenariosText(const SearchDesign& design, const std::vector<Variant>& scenarios);

struct GenerationEnd {
  int generation = 0;
  long long evaluations = 0;       // policies evaluated up to its end
  std::vector<std::size_t> front;  // the non-dominated policies then
};

// convergence.csv: generation, evaluations, front, hypervolume (to `reference`).
std::string convergenceText(const std::vector<EvaluatedPolicy>& policies, const std::vector<GenerationEnd>& ends,
                            const std::vector<double>& reference);
