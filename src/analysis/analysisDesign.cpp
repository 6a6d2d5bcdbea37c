// The analysis's view of a design file, read by the ensemble's design parser.
#include <algorithm>

#include "analysis/analysisDesign.h"
#include "designs/design.h"
#include "designs/sampling.h"

namespace {

// A list of values need not be sorted, so its range comes from its smallest and largest entries
// and the list itself goes along: 3, 1, 2 gives low 1 and high 3. The list must hold at least one
// value, as both iterators are dereferenced.
FactorScale scaleOf(const Factor& factor) {
  switch (factor.distribution) {
    case Distribution::logUniform:
      return {factor.low, factor.high, true};
    case Distribution::values: {
      auto [low, high] = std::minmax_element(factor.values.begin(), factor.values.end());
      return {*low, *high, false, factor.values};
    }
    case Distribution::uniform:
      break;
  }
  return {factor.low, factor.high, false};
}

}  // namespace

AnalysisDesign analysisDesignOf(const std::filesystem::path& designFile) {
  Design design;
  try {
    design = readDesign(designFile, {}, DesignUse::pointsOnly);
  } catch (const DesignError& error) {
    // Callers then have one exception type to catch for the design file and for the tables.
    throw EnsembleFileError(error.what());
  }
  AnalysisDesign result;
  result.method = design.sampling == Sampling::morris     ? DesignMethod::morris
                  : design.sampling == Sampling::saltelli ? DesignMethod::saltelli
                                                          : DesignMethod::other;
  result.methodName = samplingName(design.sampling);
  result.samples = design.samples;
  result.replicates = design.replicates;
  result.secondOrder = design.secondOrder;
  for (const Factor& factor : design.factors) {
    result.factors.push_back({factor.name, scaleOf(factor)});
  }
  const std::vector<FactorGroup> groups = factorGroups(design.factors);
  // Fewer groups than factors means that some group joins at least two. Five factors of which two
  // share a group make four groups, and all four are stored, single ones included. With equal
  // counts the list stays empty and indexName falls back to the factors.
  if (groups.size() < design.factors.size()) {
    for (const FactorGroup& group : groups) {
      result.groups.push_back({group.name, group.factors});
    }
  }
  for (const Outcome& outcome : design.outcomes) {
    result.outcomes.push_back({outcome.name, outcome.variable, outcome.country});
  }
  result.uncertainties = design.uncertainties;
  result.policyNames = design.policyNames;
  result.dataVariables = design.dataVariables;
  result.dataCountries = design.dataCountries;
  // Only a Morris design has its points generated again here; they are turned from one record per
  // run into one column per factor.
  if (result.method == DesignMethod::morris) {
    std::vector<Variant> variants = makeVariants(design);
    const size_t k = result.factors.size();
    result.unit.assign(k, std::vector<double>(variants.size()));
    result.values.assign(k, std::vector<double>(variants.size()));
    for (size_t i = 0; i < variants.size(); ++i) {
      Variant& variant = variants[i];
      // Element i must be run i + 1, because later lookups go by run - 1, and the two size checks
      // keep the indexing by f below within bounds.
      if (variant.run != static_cast<int>(i) + 1 || variant.unit.size() != k || variant.values.size() != k) {
        throw EnsembleFileError(designFile.string() + ": its Morris points are not runs 1, 2, ... of " +
                                std::to_string(k) + " factors");
      }
      for (size_t f = 0; f < k; ++f) {
        result.unit[f][i] = variant.unit[f];
        result.values[f][i] = variant.values[f];
      }
      // Without this the points would be held twice by the end of the loop.
      variant = Variant{};  // its memory freed as the columns fill
    }
  }
  return result;
}

bool AnalysisDesign::keepsSeries(const std::string& variable, const std::string& country) const {
  auto holds = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  // The star is a wildcard for variables only; among the countries it would be compared as a plain
  // name.
  const bool variableKept = holds(dataVariables, "*") || holds(dataVariables, variable);
  return variableKept && (dataCountries.empty() || holds(dataCountries, country));
}
