/*
 * Builds the CSV texts of a search's results as strings and leaves writing them to the caller.
 * policyHeader and policyRow are separate functions that agree only by position, so a column added
 * or moved in one must change in the other too. The vectors of a policy must therefore follow the
 * design's own order of decisions, objectives and constraints.
 */
#include "search/searchFiles.h"

#include <cmath>

#include "data/csvText.h"
#include "search/policyFront.h"

namespace {

// NaN becomes an empty field, so a value that is not there still keeps its column: 1, NaN, 2 comes
// out as "1,,2".
std::string real(double value) { return std::isnan(value) ? "" : shortestReal(value); }

}  // namespace

std::string policyHeader(const SearchDesign& design) {
  std::string header = "policy,generation";
  for (const std::string& name : decisionNames(design)) header += "," + csvField(name);
  for (const Objective& o : design.objectives) header += "," + csvField(o.measure.name);
  for (const Constraint& c : design.constraints) header += "," + csvField(c.measure.name);
  header += ",feasible,failed_runs";
  for (const std::string& name : decisionNames(design)) header += "," + csvField("x." + name);
  return header + "\n";
}

std::string policyRow(const EvaluatedPolicy& policy) {
  std::string row = std::to_string(policy.number) + "," + std::to_string(policy.generation);
  for (double v : policy.decisions) row += "," + real(v);
  for (double v : policy.objectives) row += "," + real(v);
  for (double v : policy.constraints) row += "," + real(v);
  row += policy.feasible ? ",true," : ",false,";
  row += std::to_string(policy.failedRuns);
  for (double v : policy.point) row += "," + real(v);
  return row + "\n";
}

std::string scenariosText(const SearchDesign& design, const std::vector<Variant>& scenarios) {
  std::string text = "scenario";
  for (const Factor& factor : design.scenarios.uncertainties) text += "," + csvField(factor.name);
  text += "\n";
  for (std::size_t s = 0; s < scenarios.size(); ++s) {
    // Scenarios are numbered from 1 by their place in the vector, and their values must stand in
    // the order of the uncertainties.
    text += std::to_string(s + 1);
    for (double v : scenarios[s].values) text += "," + real(v);
    text += "\n";
  }
  return text;
}

std::string convergenceText(const std::vector<EvaluatedPolicy>& policies, const std::vector<GenerationEnd>& ends,
                            const std::vector<double>& reference) {
  std::string text = "generation,evaluations,front,hypervolume\n";
  // The same `reference` is passed for each generation, as hypervolumes can be compared only when
  // measured from one point.
  for (const GenerationEnd& end : ends)
    text += std::to_string(end.generation) + "," + std::to_string(end.evaluations) + "," + std::to_string(end.front.size()) +
            "," + real(hypervolumeOf(policies, end.front, reference)) + "\n";
  return text;
}
