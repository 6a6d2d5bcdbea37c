// The names of every input value: "world." and the table's name for the
// world section, "rich1." .. "poor2." and the table's name for the country
// and population sections; patterns in which `*` stands for any text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/inputTable.h"

struct NamedInput {
  std::string name;                 // e.g. "rich1.educationShare"
  InputSection section;
  int country;                      // 1..7; 0 for the world section
  int index;                        // index in inputsOf(section)
  const InputDefinition* definition;
};

// Every input in file order: the world values, the seven country sections,
// the seven population sections.
const std::vector<NamedInput>& namedInputs();

// Whether `name` matches `pattern` (`*` matches any text, dots included).
bool matchesPattern(std::string_view pattern, std::string_view name);

// The inputs `pattern` stands for: the one input of that name, or, when it
// holds `*`, every number input that matches (never the country names).
// The resource sector's inputs may also be spelt as the other sectors' are
// (resource.capital for resourceCapital). Empty when nothing matches.
std::vector<const NamedInput*> inputsMatching(std::string_view pattern);

// The fewest insertions, deletions and substitutions that make `a` into `b`.
size_t editDistance(std::string_view a, std::string_view b);

// Up to `count` names closest to `name` (fewest edits), nearest first.
std::vector<std::string> nearestNames(std::string_view name, size_t count = 3);

// "[0, 1]", "(0, inf)", countryNameRange() ...
std::string describeRange(const InputDefinition& definition);
// The lengths a country's name may have: "1 to 9 characters".
std::string countryNameRange();
bool isInRange(const InputDefinition& definition, double value);
