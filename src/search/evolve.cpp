/*
 * Drives a pagmo algorithm one generation at a time, with every fitness computed by the caller's
 * PolicyBatch. BatchProblem presents the batch to pagmo as a problem on the unit cube, and
 * BatchFitness passes many policies to it in one call where the algorithm accepts a batch
 * evaluator. Both reach the batch and the current generation number through pointers, so evolve's
 * own counter tells the batch which generation it is computing.
 */
#include "search/evolve.h"

#include <chrono>
#include <memory>
#include <stdexcept>

#include <pagmo/algorithm.hpp>
#include <pagmo/algorithms/cmaes.hpp>
#include <pagmo/algorithms/de.hpp>
#include <pagmo/algorithms/moead.hpp>
#include <pagmo/algorithms/nsga2.hpp>
#include <pagmo/algorithms/nspso.hpp>
#include <pagmo/algorithms/pso_gen.hpp>
#include <pagmo/algorithms/sade.hpp>
#include <pagmo/batch_evaluators/default_bfe.hpp>
#include <pagmo/bfe.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>
#include <tbb/global_control.h>

namespace {

// The batch as pagmo's problem: the unit cube, one fitness at a time.
struct BatchProblem {
  // pagmo copies problems freely, so these are plain pointers: all copies share one batch and one
  // counter, and both must outlive the evolution. The null defaults are there because pagmo
  // requires a default constructor.
  PolicyBatch* batch = nullptr;
  const int* generation = nullptr;
  // The path of algorithms that get no batch evaluator below, such as moead and de: each policy is
  // a batch of one.
  pagmo::vector_double fitness(const pagmo::vector_double& x) const { return batch->fitness({x}, *generation).front(); }
  std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
    return {pagmo::vector_double(batch->dimension(), 0.0), pagmo::vector_double(batch->dimension(), 1.0)};
  }
  pagmo::vector_double::size_type get_nobj() const { return batch->objectives(); }
  pagmo::thread_safety get_thread_safety() const { return pagmo::thread_safety::none; }
  std::string get_name() const { return "worldsim policies"; }
};

// A generation's policies as one batch.
struct BatchFitness {
  pagmo::vector_double operator()(const pagmo::problem& problem, const pagmo::vector_double& dvs) const {
    const BatchProblem* own = problem.extract<BatchProblem>();
    const std::size_t n = problem.get_nx();
    std::vector<std::vector<double>> policies;
    // pagmo passes the policies end to end in one vector. With n = 3, twelve numbers are four
    // policies, and their fitnesses go back end to end in the same order.
    for (std::size_t i = 0; i < dvs.size(); i += n) policies.emplace_back(dvs.begin() + i, dvs.begin() + i + n);
    pagmo::vector_double fitness;
    for (const std::vector<double>& f : own->batch->fitness(policies, *own->generation)) fitness.insert(fitness.end(), f.begin(), f.end());
    return fitness;
  }
  pagmo::thread_safety get_thread_safety() const { return pagmo::thread_safety::none; }
  std::string get_name() const { return "worldsim worker pool"; }
};

// Each algorithm is built for a single generation per call, so that evolve regains control after
// each one to check the time and report.
pagmo::algorithm algorithmOf(const SearchSettings& s) {
  const auto at = [&s](const char* key) { return s.settings.at(key); };
  const auto whole = [&at](const char* key) { return static_cast<unsigned>(at(key)); };
  switch (s.algorithm) {
    case SearchAlgorithm::nsga2: {
      pagmo::nsga2 a(1, at("cr"), at("eta_c"), at("m"), at("eta_m"), s.seed);
      a.set_bfe(pagmo::bfe{BatchFitness{}});
      return pagmo::algorithm{a};
    }
    case SearchAlgorithm::moead:
      return pagmo::algorithm{pagmo::moead(1, "low discrepancy", "tchebycheff", whole("neighbours"), at("cr"), at("f"),
                                           at("eta_m"), at("realb"), whole("limit"), true, s.seed)};
    case SearchAlgorithm::nspso: {
      pagmo::nspso a(1, at("omega"), at("c1"), at("c2"), at("chi"), at("v_coeff"), whole("leader_selection_range"),
                     "crowding distance", true, s.seed);
      a.set_bfe(pagmo::bfe{BatchFitness{}});
      return pagmo::algorithm{a};
    }
    case SearchAlgorithm::cmaes:
      // The first `true` makes cmaes keep its adapted state between calls; without it each
      // one-generation call would start adapting afresh. The second keeps its points within the
      // bounds.
      return pagmo::algorithm{pagmo::cmaes(1, at("cc"), at("cs"), at("c1"), at("cmu"), at("sigma0"), 0, 0, true, true, s.seed)};
    case SearchAlgorithm::de:
      return pagmo::algorithm{pagmo::de(1, at("f"), at("cr"), whole("variant"), 0, 0, s.seed)};
    case SearchAlgorithm::psoGen: {
      pagmo::pso_gen a(1, at("omega"), at("eta1"), at("eta2"), at("max_vel"), whole("variant"), 2u, 4u, false, s.seed);
      a.set_bfe(pagmo::bfe{BatchFitness{}});
      return pagmo::algorithm{a};
    }
    case SearchAlgorithm::sade:
      return pagmo::algorithm{pagmo::sade(1, whole("variant"), whole("variant_adptv"), 0, 0, true, s.seed)};
  }
  throw std::logic_error("no such algorithm");
}

}  // namespace

void evolve(PolicyBatch& batch, const SearchSettings& settings, const std::function<void(int generation)>& ended) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // No thread of pagmo's beside this one: the worker pool forks the
  // process for each batch, and a fork takes only the calling thread along
  // (a lock another held would never be released in the workers).
  const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
  int generation = 0;
  // The problem holds the address of the loop's counter, so raising the counter is enough for the
  // next batches to carry the new number.
  pagmo::problem problem{BatchProblem{&batch, &generation}};
  pagmo::algorithm algorithm = algorithmOf(settings);
  // Building the population already computes its first fitnesses, in one batch under generation 0,
  // which is why ended(0) follows.
  pagmo::population population(problem, pagmo::bfe{BatchFitness{}}, static_cast<pagmo::population::size_type>(settings.population),
                               settings.seed);
  ended(0);
  const int budget = settings.generationBudget();
  // A budget of 0 sets no limit on generations and leaves the end to the time check.
  for (generation = 1; budget == 0 || generation <= budget; ++generation) {
    // Time is checked between generations, so one under way is finished: with 60 seconds allowed
    // and 25 per generation, the third still runs and the loop ends at about 75.
    if (settings.seconds > 0 && std::chrono::duration<double>(Clock::now() - start).count() >= settings.seconds) break;
    population = algorithm.evolve(population);
    ended(generation);
  }
}
