// The search's algorithms, from pagmo: a population of policies in the unit
// cube of the decisions evolved a generation at a time, each generation's
// policies evaluated together as one batch where the algorithm allows it.
#pragma once

#include <functional>
#include <vector>

#include "search/searchDesign.h"

// What the algorithms minimise: each policy's fitness, every objective in
// the sense of less is better.
class PolicyBatch {
 public:
  virtual ~PolicyBatch() = default;
  virtual std::size_t dimension() const = 0;
  virtual std::size_t objectives() const = 0;
  // The fitness of each of `policies` (points of the unit cube), evaluated
  // in generation `generation` (0: the first population).
  virtual std::vector<std::vector<double>> fitness(const std::vector<std::vector<double>>& policies, int generation) = 0;
};

// Evolves a population of `settings.population` policies, seeded by
// `settings.seed`, for the generations of the budget (or until
// `settings.seconds` have passed), calling `ended(generation)` once the
// first population (0) and each generation are whole. The same settings and
// fitness give the same calls in the same order.
void evolve(PolicyBatch& batch, const SearchSettings& settings, const std::function<void(int generation)>& ended);
