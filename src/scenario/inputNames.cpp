/*
 * Builds the table of input names once and answers look-ups against it by exact name, by pattern
 * with `*` and by edit distance. Look-ups hand out pointers or copies taken from that table, which
 * lives until the program ends, so the pointers stay valid. A typed name is first brought to the
 * table's spelling and only then compared. The range functions work on a definition alone and
 * don't need the table.
 */
#include "scenario/inputNames.h"

#include <algorithm>
#include <string>
#include <utility>

#include "reports/reportFile.h"

#include "model/countryRecord.h"
#include "model/inputFile.h"
#include "reports/reportLayouts.h"

namespace {

// `country` indexes countryIds directly, so entry 0 supplies the prefix of the world section. The
// address of each definition is kept, which requires inputsOf to give a view of lasting storage,
// not a container of its own.
void addSection(std::vector<NamedInput>& inputs, InputSection section, int country) {
  const auto definitions = inputsOf(section);
  for (size_t i = 0; i < definitions.size(); ++i) {
    inputs.push_back({std::string(countryIds[country]) + "." + definitions[i].name, section,
                      country, static_cast<int>(i), &definitions[i]});
  }
}

}  // namespace

size_t editDistance(std::string_view a, std::string_view b) {
  // One row of the edit table is enough. row[j] starts as the cost of making the first j
  // characters of `b` from nothing.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // `diagonal` keeps the previous row's value at j - 1, which row[j - 1] no longer holds once
    // overwritten. For "ab" and "b" the row goes from 0 1 to 1 1 to 2 1, and the answer is 1.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

const std::vector<NamedInput>& namedInputs() {
  // Built on the first call and not changed afterwards. The order of the sections matters:
  // listInputs pairs this table with its values by position.
  static const std::vector<NamedInput> inputs = [] {
    std::vector<NamedInput> all;
    addSection(all, InputSection::world, 0);
    for (int k = 1; k <= countryCount; ++k) addSection(all, InputSection::country, k);
    for (int k = 1; k <= countryCount; ++k) addSection(all, InputSection::population, k);
    return all;
  }();
  return inputs;
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
  // Greedy matching with one point of return: the last `*` seen.
  size_t p = 0, n = 0, starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      // The star first stands for no text at all; the position in the name is kept so that it can
      // take more later.
      resumeAt = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      // On a mismatch the last star takes one more character and matching restarts behind it. With
      // "*.a" and "x.b.a" the first dot fails at "b", so the star grows until it covers "x.b".
      // Earlier stars need no retry, since the last one can take whatever they would have.
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

// The resource sector's inputs in the spelling of the other two sectors
// (industry.capital beside resourceCapital), longest first.
constexpr std::pair<std::string_view, std::string_view> sectorSpellings[] = {
    {"resource.capitalExponent", "resourceCapitalExponent"},
    {"resource.labourExponent", "resourceLabourExponent"},
    {"resource.productivity", "resourceProductivity"},
    {"resource.capital", "resourceCapital"},
};

std::string inTableSpelling(std::string_view pattern) {
  std::string text(pattern);
  for (const auto& [regular, table] : sectorSpellings) {
    // The search goes on behind the inserted text, so a replacement isn't scanned again.
    // "rich1.resource.capital" becomes "rich1.resourceCapital".
    for (size_t at = text.find(regular); at != std::string::npos; at = text.find(regular, at + table.size())) {
      text.replace(at, regular.size(), table);
    }
  }
  return text;
}

}  // namespace

std::vector<const NamedInput*> inputsMatching(std::string_view typed) {
  std::vector<const NamedInput*> found;
  const std::string pattern = inTableSpelling(typed);
  const bool isPattern = pattern.find('*') != std::string::npos;
  for (const NamedInput& input : namedInputs()) {
    if (isPattern ? !input.definition->isText && matchesPattern(pattern, input.name)
                  : input.name == pattern) {
      found.push_back(&input);
    }
  }
  return found;
}

std::vector<std::string> nearestNames(std::string_view name, size_t count) {
  std::vector<std::pair<size_t, const std::string*>> ranked;
  for (const NamedInput& input : namedInputs()) {
    ranked.emplace_back(editDistance(name, input.name), &input.name);
  }
  // Stable, so names at equal distance keep the table's order and the same typed name gives the
  // same suggestions each time.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (size_t i = 0; i < ranked.size() && i < count; ++i) names.push_back(*ranked[i].second);
  return names;
}

std::string countryNameRange() { return "1 to " + std::to_string(longestCountryName) + " characters"; }

std::string describeRange(const InputDefinition& definition) {
  // A text input's range is the length of the name; its low and high aren't looked at.
  if (definition.isText) return countryNameRange();
  std::string range = definition.lowOpen ? "(" : "[";
  range += shortestReal(definition.low);
  range += ", ";
  range += shortestReal(definition.high);
  range += definition.highOpen ? ")" : "]";
  return range;
}

// An open bound excludes the bound itself: with low 0 and lowOpen, 0 is out. NaN fails every
// comparison and so is out of any range.
bool isInRange(const InputDefinition& definition, double value) {
  const bool aboveLow = definition.lowOpen ? value > definition.low : value >= definition.low;
  const bool belowHigh = definition.highOpen ? value < definition.high : value <= definition.high;
  return aboveLow && belowHigh;
}
