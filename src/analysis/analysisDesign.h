// What the analysis reads of a design and how it is asked to run: the
// factors, outcomes and kept series of a copied design file, and the options.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analyseFiles.h"
#include "analysis/sensitivity.h"
#include "designs/sampling.h"
#include "running/ensembleDirectory.h"

// What the analysis needs of the design.
enum class DesignMethod { morris, saltelli, other };

struct AnalysisFactor {
  std::string name;  // as design.csv names its column
  FactorScale scale;
};

// Factors that Morris steps or Saltelli swaps move together, named as the
// design's group (or as the factor, for one outside any group).
struct AnalysisGroup {
  std::string name;
  std::vector<int> factors;  // indices into the design's factors
};

struct AnalysisOutcome {
  std::string name;      // as outcomes.csv names it
  std::string variable;  // of the data file
  std::string country;   // rich1 .. poor2 or world
};

struct AnalysisDesign {
  DesignMethod method = DesignMethod::other;
  std::string methodName;  // as the design file names it
  int samples = 0;     // base points of a Saltelli replicate
  int replicates = 1;  // independent randomisations of a Saltelli design's points
  bool secondOrder = false;  // a Saltelli design's blocks hold the BA points too
  std::vector<AnalysisFactor> factors;
  // Of a design that declares groups, every group: the Morris and Sobol
  // indices are then one per group. Empty: one per factor.
  std::vector<AnalysisGroup> groups;
  // A crossed design: its first `uncertainties` factors are the
  // uncertainties, the others the levers; each run's block is its scenario
  // and its point its policy; the names of listed policies.
  int uncertainties = 0;
  std::vector<std::string> policyNames;
  std::vector<AnalysisOutcome> outcomes;
  // Morris designs: each run's point in the unit cube (`unit[f][run - 1]`),
  // with its factor values to check design.csv against; empty otherwise.
  std::vector<std::vector<double>> unit;
  std::vector<std::vector<double>> values;
  // The series of every run that data.csv keeps, as [data] names them.
  std::vector<std::string> dataVariables;  // empty: none; "*": all
  std::vector<std::string> dataCountries;  // empty: all
  bool keepsSeries(const std::string& variable, const std::string& country) const;
  // The name of Morris or Sobol index i: its group's, or its factor's.
  const std::string& indexName(size_t i) const { return groups.empty() ? factors[i].name : groups[i].name; }
};

// The design a copied design file describes, for the analysis. Throws
// EnsembleFileError when it cannot be read.
AnalysisDesign analysisDesignOf(const std::filesystem::path& designFile);

struct DiscoveryCondition;
struct DiscoverySettings;

struct AnalyseOptions {
  BootstrapSettings bootstrap;
  // Scenario discovery of the runs of interest this marks, when given.
  std::shared_ptr<const DiscoveryCondition> discover;
  // Its settings; null: the defaults.
  std::shared_ptr<const DiscoverySettings> discovery;
  // A user's own outcomes (run,outcome,value) in place of the ensemble's
  // status.csv and outcomes.csv: every run with a finite value of any
  // outcome counts as completed. Empty: the ensemble's.
  std::filesystem::path outcomesFile;
  std::vector<SeriesKey> fans;  // empty: each outcome's variable and country
  // A series of data.csv whose indices to compute for every year; empty
  // variable: none.
  SeriesKey overTime;
  bool charts = true;
  // A crossed design's policy summaries: the conditions whose share of
  // scenarios each policy meets, and which way the outcomes are better.
  std::vector<std::shared_ptr<const DiscoveryCondition>> meets;
  bool lowerIsBetter = false;
};
