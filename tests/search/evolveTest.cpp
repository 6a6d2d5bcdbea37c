// The search's algorithms on test problems whose non-dominated front is
// known, through the same driver as the model's policies.
#include <gtest/gtest.h>

#include <pagmo/problems/rosenbrock.hpp>
#include <pagmo/problems/zdt.hpp>
#include <pagmo/utils/hypervolume.hpp>
#include <pagmo/utils/multi_objective.hpp>

#include "search/evolve.h"

namespace {

// A pagmo test problem as a batch of policies, every fitness kept.
class TestProblem final : public PolicyBatch {
 public:
  explicit TestProblem(pagmo::problem problem) : problem_(std::move(problem)) {}
  std::size_t dimension() const override { return problem_.get_nx(); }
  std::size_t objectives() const override { return problem_.get_nobj(); }
  // Each call appends to seen_, so seen() holds the whole history of a search in the order of
  // evaluation, and batches_ counts the calls, however many policies each brings. The unnamed int
  // is ignored.
  std::vector<std::vector<double>> fitness(const std::vector<std::vector<double>>& policies, int) override {
    std::vector<std::vector<double>> result;
    for (const std::vector<double>& x : policies) {
      result.push_back(problem_.fitness(x));  // the bounds of these problems are the unit cube
      seen_.push_back(result.back());
    }
    ++batches_;
    return result;
  }
  const std::vector<std::vector<double>>& seen() const { return seen_; }
  int batches() const { return batches_; }

 private:
  pagmo::problem problem_;
  std::vector<std::vector<double>> seen_;
  int batches_ = 0;
};

// Gives the area that the points dominate up to the reference, for two objectives that are both
// minimised. The single point (0.25, 0.5) against (1, 1) gives 0.75 * 0.5 = 0.375.
double frontHypervolume(const std::vector<std::vector<double>>& points, const std::vector<double>& reference) {
  std::vector<pagmo::vector_double> inside;
  for (const std::vector<double>& p : points) {
    bool in = true;
    // The construction below passes false, which turns off pagmo's own check of the points, so
    // this filter has to keep out any point that does not lie strictly inside the reference in
    // both objectives.
    for (std::size_t i = 0; i < p.size(); ++i) in = in && p[i] < reference[i];
    if (in) inside.push_back(p);
  }
  // The result holds indices into `inside`, not points, so the loop after it has to look them up
  // in that same vector.
  const std::vector<pagmo::vector_double::size_type> front = pagmo::non_dominated_front_2d(inside);
  std::vector<pagmo::vector_double> best;
  for (auto i : front) best.push_back(inside[i]);
  return pagmo::hypervolume(best, false).compute(reference);
}

// Fills in what the algorithms share. The algorithm's own parameters, the `settings` map, are left
// to the caller.
SearchSettings settingsOf(SearchAlgorithm algorithm, int population, int generations, unsigned seed) {
  SearchSettings settings;
  settings.algorithm = algorithm;
  settings.population = population;
  settings.generations = generations;
  settings.seed = seed;
  return settings;
}

}  // namespace

// ZDT1 in 10 decisions: its front f2 = 1 - sqrt(f1) bounds 2/3 of the unit
// square from the reference point (1, 1).
TEST(Evolve, ReachesMostOfTheHypervolumeOfAKnownFrontInItsBudget) {
  struct Case {
    SearchAlgorithm algorithm;
    std::map<std::string, double> settings;
    int population, generations;
    double share;  // of the true hypervolume reached
  };
  const std::vector<Case> cases = {
      {SearchAlgorithm::nsga2, {{"cr", 0.95}, {"eta_c", 10}, {"m", 0.1}, {"eta_m", 20}}, 40, 100, 0.98},
      {SearchAlgorithm::moead, {{"neighbours", 20}, {"cr", 1}, {"f", 0.5}, {"eta_m", 20}, {"realb", 0.9}, {"limit", 2}}, 40, 100, 0.98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(algorithmName(c.algorithm));
    TestProblem problem{pagmo::problem{pagmo::zdt(1, 10)}};
    SearchSettings settings = settingsOf(c.algorithm, c.population, c.generations, 5);
    settings.settings = c.settings;
    int generations = 0;
    // The callback overwrites the number each time, so what remains is the last generation
    // reported, which has to be the final one.
    evolve(problem, settings, [&generations](int generation) { generations = generation; });
    EXPECT_EQ(generations, c.generations);
    // The initial population is evaluated too, hence the + 1: 40 * 101 = 4040 policies.
    EXPECT_EQ(problem.seen().size(), static_cast<std::size_t>(c.population * (c.generations + 1)));
    // Every policy evaluated counts here, not just the last population, so a good one that was
    // dropped later still adds its area. A share of 0.98 asks for an area of about 0.653.
    const double reached = frontHypervolume(problem.seen(), {1, 1}) / (2.0 / 3.0);
    EXPECT_GE(reached, c.share) << "of the true hypervolume after " << problem.seen().size() << " evaluations";
  }
}

// NSGA-II hands the algorithm's policies over a generation at a time.
TEST(Evolve, EvaluatesAGenerationAsOneBatch) {
  TestProblem problem{pagmo::problem{pagmo::zdt(1, 4)}};
  SearchSettings settings = settingsOf(SearchAlgorithm::nsga2, 16, 3, 1);
  settings.settings = {{"cr", 0.95}, {"eta_c", 10}, {"m", 0.01}, {"eta_m", 50}};
  evolve(problem, settings, [](int) {});
  // One batch for the initial population and one for each of the 3 generations.
  EXPECT_EQ(problem.batches(), 4);
}

TEST(Evolve, ASeededSearchRepeatsBitForBit) {
  for (SearchAlgorithm algorithm : {SearchAlgorithm::nsga2, SearchAlgorithm::cmaes}) {
    SCOPED_TRACE(algorithmName(algorithm));
    // NSGA-II gets the problem with two objectives and CMA-ES the one with a single objective; the
    // parameter maps below follow the same choice.
    const bool many = algorithm == SearchAlgorithm::nsga2;
    std::vector<std::vector<double>> runs[2];
    for (int repeat = 0; repeat < 2; ++repeat) {
      TestProblem problem{many ? pagmo::problem{pagmo::zdt(1, 6)} : pagmo::problem{pagmo::rosenbrock(6)}};
      SearchSettings settings = settingsOf(algorithm, 16, 5, 11);
      if (many) settings.settings = {{"cr", 0.95}, {"eta_c", 10}, {"m", 0.01}, {"eta_m", 50}};
      else settings.settings = {{"sigma0", 0.3}, {"cc", -1}, {"cs", -1}, {"c1", -1}, {"cmu", -1}};
      evolve(problem, settings, [](int) {});
      // seen() returns a reference into `problem`, which ends with this pass of the loop, so the
      // history is copied out. The comparison after the loop is exact, in values and in order.
      runs[repeat] = problem.seen();
    }
    EXPECT_EQ(runs[0], runs[1]);
  }
}
