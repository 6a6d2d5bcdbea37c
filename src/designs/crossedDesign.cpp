/*
 * Splits a crossed design into two plain ones by cutting its factor list at the count of
 * uncertainties, so that the ordinary run counting works on each half; the number of runs is the
 * product of the two.
 */
#include "designs/crossedDesign.h"

namespace {

Design part(const Design& crossed, std::size_t first, std::size_t last) {
  Design design = crossed;
  // Marks the part as plain: its factors are no longer divided.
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
