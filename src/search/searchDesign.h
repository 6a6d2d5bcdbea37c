// The design of a search as its TOML file describes it: the world, the
// levers it decides, the uncertain scenarios each policy is tried in, the
// objectives and constraints, and the algorithm with its budget; or, for a
// calibration, the inputs to fit and the target series.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "designs/design.h"
#include "search/runMeasure.h"

// A decision: the change of one factor, whose value (a range or a list) is
// decided, or whose first year is (a start-year factor); with `startYears`
// the first year is decided as well as the value.
struct Lever {
  Factor factor;
  bool startYears = false;
  int firstStart = 0, lastStart = 0;  // the start years of a lever with startYears
  int pathEnd = 0;                    // its `to`, 0 for a step
  // Coordinates of the search it takes: 1, or 2 with startYears.
  int coordinates() const { return startYears ? 2 : 1; }
};

enum class Sense { minimise, maximise };
enum class RobustStatistic { mean, percentile, share, worst, regret };

const char* statisticName(RobustStatistic statistic);

// A number of a policy: a statistic over the scenarios of what a run
// measures, or the value of one of its levers (no run needed).
struct PolicyMeasure {
  std::string name;  // its column in evaluations.csv
  int lever = -1;    // index of the lever whose value it is, or -1
  std::optional<RunMeasure> measure;
  RobustStatistic statistic = RobustStatistic::mean;
  double percentile = 50;
  int line = 0;
};

struct Objective {
  PolicyMeasure measure;
  // Of a regret, which way the outcome is better: the regret itself is
  // always minimised.
  Sense sense = Sense::minimise;
  bool maximised() const { return sense == Sense::maximise && measure.statistic != RobustStatistic::regret; }
};

struct Constraint {
  PolicyMeasure measure;
  std::optional<double> atLeast, atMost;
};

enum class SearchAlgorithm { nsga2, moead, nspso, cmaes, de, psoGen, sade };
const char* algorithmName(SearchAlgorithm algorithm);
bool isMultiObjective(SearchAlgorithm algorithm);

struct SearchSettings {
  SearchAlgorithm algorithm = SearchAlgorithm::nsga2;
  int population = 20;
  int generations = 0;           // 0: from evaluations or seconds
  long long evaluations = 0;     // a budget of policies evaluated, 0: none
  double seconds = 0;            // a budget of time (not reproducible), 0: none
  unsigned seed = 1;
  std::map<std::string, double> settings;  // the algorithm's own, by name
  std::vector<double> reference;           // of the hypervolume, by objective; empty: from the points
  // Generations the budget allows (0: until `seconds` have passed).
  int generationBudget() const;
};

// The scenarios every policy is tried in: points of the uncertainties,
// sampled once with their seed.
struct ScenarioSet {
  std::vector<Factor> uncertainties;
  Sampling sampling = Sampling::latinHypercube;
  int count = 1;
  unsigned long long seed = 1;
};

// One observed value a calibration fits.
struct Target {
  std::string country, variable;
  int year = 0;
  double value = 0, weight = 1;
  int line = 0;  // of the targets file
};

struct Calibration {
  std::filesystem::path targetsFile;
  std::vector<Target> targets;
  int restarts = 4;
  std::string method = "bobyqa";  // an nlopt local method
  int evaluations = 200;          // of each restart
  double tolerance = 1e-8;        // relative, of the distance and the inputs
  unsigned seed = 1;
  bool relative = true;           // distances relative to the target's value
};

struct SearchDesign {
  std::filesystem::path file;
  std::filesystem::path world;
  std::vector<std::filesystem::path> scenarioFiles;
  int worldLine = 0, scenariosLine = 0;
  std::vector<Lever> levers;
  ScenarioSet scenarios;
  std::vector<Objective> objectives;
  std::vector<Constraint> constraints;
  SearchSettings search;
  std::optional<Calibration> calibration;
  double timeLimit = 60;
};

// What the file is read for.
enum class SearchUse { search, calibration };

// Reads and checks a search design: syntax, known keys, levers and
// uncertainties as ensemble factors, outcome names, statistics, the
// algorithm and its budget (for a calibration its targets). Throws
// DesignError.
SearchDesign readSearchDesign(const std::filesystem::path& file, SearchUse use);

// The search's names of its decisions: each lever's name, and NAME.from for
// the start year of one with startYears.
std::vector<std::string> decisionNames(const SearchDesign& design);

// The ensemble design its runs are made under: the world, its scenario
// files, the uncertainties as factors and every outcome a measure reads.
Design runDesignOf(const SearchDesign& design);
