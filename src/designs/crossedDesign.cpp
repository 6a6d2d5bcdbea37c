#include "designs/crossedDesign.h"

namespace {

Design part(const Design& crossed, std::size_t first, std::size_t last) {
  Design design = crossed;
  design.uncertainties = 0;
  design.factors.assign(crossed.factors.begin() + static_cast<long>(first), crossed.factors.begin() + static_cast<long>(last));
  return design;
}

}  // namespace

Design scenarioDesign(const Design& crossed) {
  return part(crossed, 0, static_cast<std::size_t>(crossed.uncertainties));
}

Design policyDesign(const Design& crossed) {
  Design design = part(crossed, static_cast<std::size_t>(crossed.uncertainties), crossed.factors.size());
  design.samples = crossed.policies;
  design.seed = crossed.seed + 1;
  return design;
}

long long crossedRunCount(const Design& crossed) {
  const long long policies = crossed.listedPolicies.empty() ? runCount(policyDesign(crossed))
                                                            : static_cast<long long>(crossed.listedPolicies.size());
  return runCount(scenarioDesign(crossed)) * policies;
}

std::vector<Variant> crossedVariants(const Design& crossed, UnitPoints units) {
  const std::vector<Variant> scenarios = makeVariants(scenarioDesign(crossed), units);
  std::vector<Variant> policies;
  if (crossed.listedPolicies.empty()) {
    policies = makeVariants(policyDesign(crossed), units);
  } else {
    for (const std::vector<double>& values : crossed.listedPolicies) {
      Variant policy;
      policy.values = values;
      if (units == UnitPoints::kept) policy.unit.assign(values.size(), 0.0);  // listed, not drawn
      policies.push_back(std::move(policy));
    }
  }
  std::vector<Variant> runs;
  runs.reserve(scenarios.size() * policies.size());
  for (std::size_t s = 0; s < scenarios.size(); ++s)
    for (std::size_t p = 0; p < policies.size(); ++p) {
      Variant run;
      run.run = static_cast<int>(runs.size()) + 1;
      run.block = static_cast<int>(s) + 1;
      run.point = static_cast<int>(p) + 1;
      run.unit = scenarios[s].unit;
      run.unit.insert(run.unit.end(), policies[p].unit.begin(), policies[p].unit.end());
      run.values = scenarios[s].values;
      run.values.insert(run.values.end(), policies[p].values.begin(), policies[p].values.end());
      runs.push_back(std::move(run));
    }
  return runs;
}
