/*
 * Reduces one outcome's value in every run to a row of statistics per policy, and writes those
 * rows as CSV or as an aligned text table. A run's point is its policy and its block its scenario.
 * summarisePolicies groups the runs both ways: by policy for the mean, quantiles and share meeting
 * the condition, by scenario for regret. A NaN in a row stands for a statistic with nothing to
 * measure, which the CSV leaves empty and the text table shows as a dash.
 */
#include "analysis/policySummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "analysis/sensitivity.h"
#include "data/csvText.h"
#include "reports/reportFile.h"

namespace {

constexpr double none = std::numeric_limits<double>::quiet_NaN();

std::string number(double value) { return std::isnan(value) ? "" : shortestReal(value); }

// Four significant digits: 1234.56 gives "1235" and 123456 gives "1.235e+05".
std::string shown(double value) {
  if (std::isnan(value)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// Every clause holds of the value.
bool meets(const DiscoveryCondition& condition, double value) {
  // A condition without clauses holds of any value.
  for (const ConditionClause& clause : condition.clauses)
    if (!clause.holds(value)) return false;
  return true;
}

}  // namespace

// The one outcome that all the clauses name, or "" when they name different ones or there are
// none. The empty case must return first, since clauses[0] is read below.
std::string conditionOutcome(const DiscoveryCondition& condition) {
  if (condition.clauses.empty()) return "";
  for (const ConditionClause& clause : condition.clauses)
    if (clause.outcome != condition.clauses[0].outcome) return "";
  return condition.clauses[0].outcome;
}

// `values` is indexed by the table's rows, so it needs an entry for every run. When several
// conditions are on this outcome, the last one is kept.
PolicyTable summarisePolicies(const AnalysisDesign& design, const DesignTable& table, const std::string& outcome,
                              const std::vector<double>& values,
                              const std::vector<std::shared_ptr<const DiscoveryCondition>>& conditions,
                              Better better) {
  PolicyTable result;
  result.outcome = outcome;
  for (const auto& condition : conditions)
    if (conditionOutcome(*condition) == outcome) result.condition = *condition;
  // By scenario (block) and policy (point): the value.
  std::map<int, std::map<int, double>> byScenario;
  std::map<int, std::vector<double>> byPolicy;
  std::map<int, std::vector<double>> leversOf;
  for (std::size_t row = 0; row < table.runs.size(); ++row) {
    const int block = table.runs.block[row];
    const int point = table.runs.point[row];
    // A policy's levers are read from its first run only, which takes them to be the same in all
    // its runs. They are the factors after the uncertainties: with 2 uncertainties and 5 factors,
    // columns 2, 3 and 4.
    if (!leversOf.contains(point)) {
      std::vector<double>& levers = leversOf[point];
      for (std::size_t f = static_cast<std::size_t>(design.uncertainties); f < table.runs.factors.size(); ++f)
        levers.push_back(table.runs.factors[f][row]);
    }
    // Creates the policy's entry before the finite check, so that a policy without any finite
    // value still gets a row and still counts in policyCount.
    byPolicy[point];
    if (!std::isfinite(values[row])) continue;
    byScenario[block][point] = values[row];
    byPolicy[point].push_back(values[row]);
  }
  const std::size_t policyCount = byPolicy.size();
  std::map<int, std::vector<double>> regrets;
  for (const auto& [scenario, policies] : byScenario) {
    // Regret compares policies within a scenario, so a scenario lacking any policy's value is left
    // out for all of them. One policy without finite values therefore leaves every policy without
    // regrets.
    if (policies.size() != policyCount) continue;
    double best = policies.begin()->second;
    for (const auto& [policy, value] : policies) best = better == Better::higher ? std::max(best, value) : std::min(best, value);
    // Never negative, and 0 for the scenario's best. Values 5, 8 and 6 give 3, 0 and 2 when higher
    // is better, and 0, 3 and 1 when lower is.
    for (const auto& [policy, value] : policies) regrets[policy].push_back(better == Better::higher ? best - value : value - best);
  }
  for (auto& [policy, list] : byPolicy) {
    PolicyRow row;
    row.policy = policy;
    // Policies are numbered from 1, names from 0. A policy 0 would wrap to a huge index and so
    // take the numbered name.
    const std::size_t listed = static_cast<std::size_t>(policy - 1);
    row.name = listed < design.policyNames.size() ? design.policyNames[listed] : "policy " + std::to_string(policy);
    row.levers = leversOf[policy];
    row.scenarios = static_cast<int>(list.size());
    double sum = 0;
    int meeting = 0;
    for (const double value : list) {
      sum += value;
      if (result.condition && meets(*result.condition, value)) ++meeting;
    }
    row.mean = list.empty() ? none : sum / static_cast<double>(list.size());
    std::vector<double> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    row.p5 = quantileOfSorted(sorted, 0.05);
    row.median = quantileOfSorted(sorted, 0.5);
    row.p95 = quantileOfSorted(sorted, 0.95);
    // Stays unset without a condition or values, which keeps "not measured" apart from a share of
    // 0. 3 of 4 values meeting it give 0.75.
    if (result.condition && !list.empty()) row.meets = static_cast<double>(meeting) / static_cast<double>(list.size());
    const std::vector<double>& regret = regrets[policy];
    row.regretScenarios = static_cast<int>(regret.size());
    // 0 is a sound start for the maximum because no regret is below it.
    double regretSum = 0, regretMax = regret.empty() ? none : 0;
    for (const double value : regret) {
      regretSum += value;
      regretMax = std::max(regretMax, value);
    }
    row.meanRegret = regret.empty() ? none : regretSum / static_cast<double>(regret.size());
    row.maxRegret = regretMax;
    result.rows.push_back(std::move(row));
  }
  return result;
}

void writePolicyCsv(std::ostream& out, const AnalysisDesign& design, const std::vector<PolicyTable>& tables) {
  out << "outcome,policy,name";
  // The lever headings come from the design but the cells from each row's levers, so both must
  // hold the same factors in the same order for the columns to line up.
  for (std::size_t i = static_cast<std::size_t>(design.uncertainties); i < design.factors.size(); ++i)
    out << ',' << csvField(design.factors[i].name);
  out << ",scenarios,mean,p5,median,p95,condition,meets,mean_regret,max_regret\n";
  for (const PolicyTable& table : tables)
    for (const PolicyRow& row : table.rows) {
      out << csvField(table.outcome) << ',' << row.policy << ',' << csvField(row.name);
      for (const double value : row.levers) out << ',' << number(value);
      out << ',' << row.scenarios << ',' << number(row.mean) << ',' << number(row.p5) << ',' << number(row.median) << ','
          << number(row.p95) << ',' << (table.condition ? csvField(table.condition->text) : "") << ','
          << (row.meets ? number(*row.meets) : "") << ',' << number(row.meanRegret) << ',' << number(row.maxRegret)
          << '\n';
    }
}

void writePolicySummary(std::ostream& out, const AnalysisDesign& design, const std::vector<PolicyTable>& tables,
                        Better better) {
  out << "\nPolicies: each over its scenarios; regret against the best policy of each scenario ("
      << (better == Better::higher ? "higher" : "lower") << " is better), over the scenarios every policy has a value in.\n";
  for (const PolicyTable& table : tables) {
    out << "\n" << table.outcome << (table.condition ? " (meets: " + table.condition->text + ")" : "") << "\n";
    // The length of the heading "policy", so the column is never narrower than its heading.
    std::size_t width = 6;
    for (const PolicyRow& row : table.rows) width = std::max(width, row.name.size());
    char line[512];
    std::snprintf(line, sizeof line, "  %-*s  %9s  %10s  %10s  %10s  %10s  %6s  %11s  %10s\n", static_cast<int>(width),
                  "policy", "scenarios", "mean", "p5", "median", "p95", "meets", "mean regret", "max regret");
    out << line;
    for (const PolicyRow& row : table.rows) {
      // The strings from shown() are temporaries that last until this call ends, so their c_str()
      // pointers must not be kept beyond it.
      std::snprintf(line, sizeof line, "  %-*s  %9d  %10s  %10s  %10s  %10s  %6s  %11s  %10s\n", static_cast<int>(width),
                    row.name.c_str(), row.scenarios, shown(row.mean).c_str(), shown(row.p5).c_str(),
                    shown(row.median).c_str(), shown(row.p95).c_str(),
                    row.meets ? shown(*row.meets).c_str() : "-", shown(row.meanRegret).c_str(),
                    shown(row.maxRegret).c_str());
      out << line;
    }
  }
  (void)design;
}
