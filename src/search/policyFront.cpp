/*
 * Keeps the non-dominated policies as indices and measures them in minimised fitness. The front of
 * one call can go back in as `front` of the next, with the newly evaluated indices as `added`.
 * Infeasible policies stay out of the derived reference, since their fitness is a penalty; while
 * none is feasible that reference is empty and the hypervolume 0.
 */
#include "search/policyFront.h"

#include <algorithm>
#include <limits>

#include <pagmo/utils/hypervolume.hpp>

namespace {

// a dominates b: no worse in any objective and better in one.
bool dominates(const std::vector<double>& a, const std::vector<double>& b) {
  bool better = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] > b[i]) return false;
    if (a[i] < b[i]) better = true;
  }
  return better;
}

}  // namespace

std::vector<std::size_t> mergedFront(const std::vector<EvaluatedPolicy>& policies, const std::vector<std::size_t>& front,
                                     const std::vector<std::size_t>& added) {
  // An index must not be in both lists: its two copies would not beat each other and both would be
  // kept.
  std::vector<std::size_t> candidates = front;
  for (std::size_t i : added)
    if (policies[i].feasible) candidates.push_back(i);
  std::sort(candidates.begin(), candidates.end());
  std::vector<std::size_t> kept;
  for (std::size_t i : candidates) {
    bool beaten = false;
    for (std::size_t j : candidates) {
      const std::vector<double>& a = policies[j].fitness;
      const std::vector<double>& b = policies[i].fitness;
      // Without j < i, equal policies would all drop out, and each policy would beat itself.
      if (dominates(a, b) || (j < i && a == b)) {
        beaten = true;
        break;
      }
    }
    if (!beaten) kept.push_back(i);
  }
  return kept;
}

std::vector<double> hypervolumeReference(const SearchDesign& design, const std::vector<EvaluatedPolicy>& policies) {
  const std::size_t n = design.objectives.size();
  std::vector<double> reference(n);
  if (!design.search.reference.empty()) {
    for (std::size_t o = 0; o < n; ++o)
      reference[o] = design.objectives[o].maximised() ? -design.search.reference[o] : design.search.reference[o];
    return reference;
  }
  for (std::size_t o = 0; o < n; ++o) {
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const EvaluatedPolicy& policy : policies) {
      if (!policy.feasible) continue;
      low = std::min(low, policy.fitness[o]);
      high = std::max(high, policy.fitness[o]);
    }
    if (low > high) return {};
    // Fitness from 2 to 7 gives 7.5; a single value of 7 gives 8, so the worst policy still lies
    // inside.
    reference[o] = high > low ? high + (high - low) / 10 : high + 1;
  }
  return reference;
}

double hypervolumeOf(const std::vector<EvaluatedPolicy>& policies, const std::vector<std::size_t>& front,
                     const std::vector<double>& reference) {
  if (reference.empty()) return 0;
  std::vector<pagmo::vector_double> points;
  for (std::size_t i : front) {
    const std::vector<double>& f = policies[i].fitness;
    bool inside = true;
    for (std::size_t o = 0; o < f.size(); ++o) inside = inside && f[o] < reference[o];
    if (inside) points.push_back(f);
  }
  if (points.empty()) return 0;
  // pagmo's hypervolume needs at least two objectives, so for one it is a length: reference 10 and
  // best 4 give 6.
  if (reference.size() == 1) {
    double best = points.front()[0];
    for (const pagmo::vector_double& p : points) best = std::min(best, p[0]);
    return reference[0] - best;
  }
  return pagmo::hypervolume(points, false).compute(reference);
}
