// The design of an ensemble as its TOML file describes it: the world, the
// factors that vary, the sampling and the outcomes kept of every run.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/finalYear.h"
#include "outcomes/outcomeExpression.h"
#include "scenario/changes.h"

enum class FactorChange { set, scale };  // worldsim's --set or --scale
enum class Distribution { uniform, logUniform, values };
enum class Sampling { grid, random, latinHypercube, sobol, morris, saltelli };
enum class Statistic { atYear, mean, last };

struct Factor {
  std::string name;            // column of design.csv
  std::string input;           // input name or pattern with '*'
  FactorChange change = FactorChange::set;
  Distribution distribution = Distribution::uniform;
  double low = 0, high = 0;    // range of uniform and log-uniform factors
  std::vector<double> values;  // the choices of a list factor (the years of a start-year factor)
  ChangeYears years;           // from the start of the run unless `from` and `to` say otherwise
  // A start-year factor varies the first year of a change by `value`: its
  // sampled values are whole years, from `years.first` to `lastStart`.
  bool startYearVaries = false;
  double value = 0;
  int lastStart = 0;
  int line = 0;                // of its table in the design file
  std::string group;           // of the factors a Morris or Saltelli design moves together; empty: none
};

// What a Morris step or a Saltelli column swap moves: a group of factors,
// or a factor outside any group on its own (named as the factor).
struct FactorGroup {
  std::string name;
  std::vector<int> factors;  // indices into the design's factors, in design order
};

// The groups `factors` make, in the order of each one's first factor; each
// factor its own group when none declares one.
std::vector<FactorGroup> factorGroups(const std::vector<Factor>& factors);

// The change factor `i` of `design` makes with its sampled `sample`: the
// value or the first year it stands for, as worldsim's --set and --scale
// take it. Throws ScenarioError as makeChange.
Change factorChange(const Factor& factor, double sample);

struct Outcome {
  std::string name;      // as outcomes.csv names it
  // What its value is computed from; one year of it (`year`) for each
  // column NAME[YEAR] of a trajectory.
  std::shared_ptr<const OutcomeExpression> expression;
  int year = 0;          // 0: the outcome is one number
  // The one series an outcome of one country's variable reads (its unit
  // and fan chart); empty for any other expression.
  std::string variable;  // a variable of worldsim's data file
  std::string country;   // rich1 .. poor2, or world
  Statistic statistic = Statistic::atYear;
  int firstYear = 0, lastYear = 0;  // equal for atYear
  int line = 0;
};

struct Design {
  std::filesystem::path file;       // the design file as given
  std::filesystem::path world;      // directory with input.txt and inpop.txt
  std::vector<std::filesystem::path> scenarios;  // worldsim --scenario files, in order
  int worldLine = 0, scenariosLine = 0;
  std::vector<Factor> factors;
  Sampling sampling = Sampling::random;
  int samples = 0;   // points (random, lhs, sobol), trajectories (morris), base points (saltelli)
  int levels = 0;    // grid points of a range factor, or Morris's p
  unsigned long long seed = 1;
  // Saltelli designs: independent randomisations of the Sobol points, each
  // of `samples` base points; 1 keeps the points as they are.
  int replicates = 1;
  // Saltelli designs: also the points BA_i (B with factor i from A) of every
  // block, for the second-order indices.
  bool secondOrder = false;
  std::vector<Outcome> outcomes;
  // A crossed design: its first `uncertainties` factors are the
  // uncertainties ([[uncertainty]]), sampled in `samples` points, the
  // scenarios ([sampling] scenarios); the others its levers ([[lever]]),
  // sampled in `policies` points or listed in `listedPolicies`; every run is
  // one scenario under one policy.
  int uncertainties = 0;  // 0: not crossed
  int policies = 0;       // sampled policies
  std::vector<std::vector<double>> listedPolicies;  // each lever's value, by policy
  std::vector<std::string> policyNames;             // of the listed policies
  bool crossed() const { return uncertainties > 0; }
  double timeLimit = 60;  // seconds a run may take
  // The runs that write their reports (keptReportsDirectory): the first
  // `keptFirstRuns` and those of `keptRuns`.
  int keptFirstRuns = 0;
  std::set<int> keptRuns;
  bool keepsReports(int run) const { return run <= keptFirstRuns || keptRuns.contains(run); }
  // Variables of every run kept in data.csv (empty: none; "*": all), and
  // the countries they are kept for (empty: all, world included).
  std::vector<std::string> dataVariables;
  std::vector<std::string> dataCountries;
};

// A fault of the design file, with the line it is on (0 when it is about
// the whole file).
struct DesignError : std::runtime_error {
  int line;
  DesignError(const std::string& file, int lineNumber, const std::string& what);
};

// What a design is read for: to run it, which needs something to keep of
// every run (outcomes or data), or for its points alone (the design files
// of runs made elsewhere, and their analysis).
enum class DesignUse { run, pointsOnly };

// Reads and checks a design file: syntax, known keys, ranges, sample counts,
// factor input names and outcome variables. Relative paths are taken from
// `base`, by default the design file's directory; whether they exist is
// checkRunnable's concern. Throws DesignError.
Design readDesign(const std::filesystem::path& file, const std::filesystem::path& base = {},
                  DesignUse use = DesignUse::run);

// "FILE:LINE: warning: ..." for each factor that sets an input outside the
// range in which its value makes sense (which may be what is wanted), or
// scales the world's value of one beyond it.
std::vector<std::string> designWarnings(const Design& design);

// Checks what the runs need beyond the file itself: the world directory
// with its two inputs and the scenario files. Throws DesignError.
void checkRunnable(const Design& design);

// Years a run simulates.
constexpr int firstModelYear = 1;
constexpr int lastModelYear = finalYear;

const char* samplingName(Sampling sampling);
