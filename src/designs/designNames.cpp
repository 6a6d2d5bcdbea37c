// The names a design file may use, from the input table of the scenarios
// and the variable dictionary of the data file.
#include "designs/designNames.h"

#include <algorithm>
#include <array>

#include "data/variables.h"
#include "model/countryIds.h"
#include "scenario/changes.h"
#include "scenario/effectiveWorld.h"
#include "scenario/inputNames.h"

// Any text returned means the name can't be used, and an empty one means it can. Nearest names are
// offered for a plain name only; a pattern with '*' that matches nothing gets a fixed message.
std::string inputProblem(const std::string& pattern) {
  const std::vector<const NamedInput*> inputs = inputsMatching(pattern);
  if (inputs.empty()) {
    if (pattern.find('*') != std::string::npos) return "the pattern matches no input";
    std::string nearest;
    for (const std::string& name : nearestNames(pattern)) nearest += (nearest.empty() ? "" : ", ") + name;
    return "unknown input (nearest: " + nearest + ")";
  }
  if (inputs.front()->definition->isText) return "a country's name is not a number to vary";
  return "";
}

std::vector<std::string> inputsNamed(const std::string& pattern) {
  std::vector<std::string> names;
  for (const NamedInput* input : inputsMatching(pattern)) names.push_back(input->name);
  return names;
}

std::vector<std::string> inputsOutOfRange(const std::string& pattern, double value) {
  std::vector<std::string> names;
  // Text inputs are skipped because they hold no number to compare with a range.
  for (const NamedInput* input : inputsMatching(pattern))
    if (!input->definition->isText && !isInRange(*input->definition, value))
      names.push_back(input->name + " " + describeRange(*input->definition));
  return names;
}

// The result has one number for every located value, text inputs included, because
// scaledInputsOutOfRange looks numbers up by an input's position in the whole table.
std::vector<double> worldInputValues(const std::filesystem::path& directory) {
  std::vector<double> numbers;
  try {
    for (const InputValue& value : locateValues(loadWorld(directory.string()))) numbers.push_back(value.number);
  } catch (...) {
    // Dropping a partly filled list leaves the empty result that scaledInputsOutOfRange takes as
    // nothing to check.
    numbers.clear();  // the runs will say what is wrong with the world
  }
  return numbers;
}

std::vector<std::string> scaledInputsOutOfRange(const std::string& pattern, double factor,
                                                const std::vector<double>& world) {
  std::vector<std::string> names;
  // An unreadable world arrives here as an empty list, so it yields no names. The equal sizes also
  // keep the index below within `world`.
  if (world.size() != namedInputs().size()) return names;
  // The product is tested, not the factor: a world value of 0.5 scaled by 3 is checked as 1.5.
  for (const NamedInput* input : inputsMatching(pattern))
    if (!input->definition->isText && !isInRange(*input->definition, world[indexOf(*input)] * factor))
      names.push_back(input->name + " " + describeRange(*input->definition));
  return names;
}

std::string inputValueText(double value) { return numberText(value); }

bool isDataVariable(const std::string& variable) { return findVariable(variable) != nullptr; }

// The country is not checked here, so callers must pass a known one; seriesProblem checks it
// first.
std::string variableProblem(const std::string& variable, const std::string& country) {
  const Variable* known = findVariable(variable);
  if (known == nullptr) return "unknown variable (docs/variables.md lists them)";
  if (!hasRowFor(known->scope, countryIndexOf(country)))
    return "the data file has no " + variable + " for " + country;
  return "";
}

namespace {

// Up to three of `names` closest to `name`, nearest first, joined by ", ".
std::string nearest(const std::string& name, const std::vector<std::string>& names) {
  // The sort compares distances only and is stable, so ties keep the order of `names`: a, b, c, d
  // at distances 2, 1, 2, 1 give "b, d, a".
  std::vector<std::pair<size_t, std::string>> ranked;
  for (const std::string& candidate : names) ranked.emplace_back(editDistance(name, candidate), candidate);
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (size_t i = 0; i < ranked.size() && i < 3; ++i) text += (i == 0 ? "" : ", ") + ranked[i].second;
  return text;
}

// The names a design may give a country: rich1 .. poor2, then world.
std::vector<std::string> designCountryNames() {
  // Index 0 of countryIds is the world, so the copy starts at 1 and the world is added last.
  std::vector<std::string> names(countryIds.begin() + 1, countryIds.end());
  names.emplace_back(countryIds[0]);
  return names;
}

}  // namespace

// The country is checked first because the row tests below need its index. Suggested variables
// come only from those with rows for that country, so a suggestion never fails for lack of rows.
std::string seriesProblem(const std::string& variable, const std::string& country) {
  if (!isDataCountry(country))
    return "unknown country '" + country + "' (nearest: " +
           nearest(country, designCountryNames()) + ")";
  const Variable* known = findVariable(variable);
  std::vector<std::string> names;
  for (const Variable& v : variables())
    if (hasRowFor(v.scope, countryIndexOf(country))) names.emplace_back(v.name);
  // This test must precede the next one, which reads the scope through `known`.
  if (known == nullptr)
    return "unknown variable '" + variable + "' (nearest for " + country + ": " + nearest(variable, names) + ")";
  if (!hasRowFor(known->scope, countryIndexOf(country)))
    return "the data file has no " + variable + " for " + country + " (nearest for " + country + ": " +
           nearest(variable, names) + ")";
  return "";
}

// Zero counts as found, being the world's index; a negative index means an unknown name.
bool isDataCountry(const std::string& country) {
  return countryIndexOf(country) >= 0;
}
