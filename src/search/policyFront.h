// The non-dominated policies of a search and the hypervolume they dominate,
// on the objectives as the algorithm minimises them.
#pragma once

#include <cstddef>
#include <vector>

#include "search/policyRuns.h"

// The feasible policies of `front` and `added` (indices into `policies`)
// that no other of them dominates; of policies with equal objectives the
// first evaluated. In the order of evaluation.
std::vector<std::size_t> mergedFront(const std::vector<EvaluatedPolicy>& policies, const std::vector<std::size_t>& front,
                                     const std::vector<std::size_t>& added);

// The reference point of the hypervolume, as the algorithm minimises the
// objectives: the design's, or the worst of the feasible policies plus a
// tenth of their spread (plus 1 where there is none).
std::vector<double> hypervolumeReference(const SearchDesign& design, const std::vector<EvaluatedPolicy>& policies);

// The hypervolume the policies of `front` dominate up to `reference`.
double hypervolumeOf(const std::vector<EvaluatedPolicy>& policies, const std::vector<std::size_t>& front,
                     const std::vector<double>& reference);
