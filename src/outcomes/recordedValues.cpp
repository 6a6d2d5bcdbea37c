/*
 * Keeps one run's values in memory and answers lookups by variable, country and year. Text goes
 * through fromDataFile to addDataRow, which splits and checks a line, and on to add, which stores
 * it. A lookup that finds nothing gives an empty optional, so an absent value can't be mistaken
 * for a recorded 0.
 */
#include "outcomes/recordedValues.h"

#include "data/csvText.h"

void ValueTable::add(const Variable& variable, int country, int year, double value) {
  if (country < 0 || country > countryCount || year < 1 || year > finalYear) return;
  // The key is the variable's address, so lookups need the same Variable object, not an equal
  // copy.
  values_[&variable][country][year] = value;
}

std::optional<double> ValueTable::value(const Variable& variable, int country, int year) const {
  const auto found = values_.find(&variable);
  if (found == values_.end() || country < 0 || country > countryCount || year < 1 || year > finalYear) return {};
  return found->second[country][year];
}

bool ValueTable::addDataRow(std::string_view line) {
  const std::size_t c1 = line.find(','), c2 = line.find(',', c1 + 1), c3 = line.find(',', c2 + 1);
  if (c3 == std::string_view::npos) return false;
  const Variable* variable = findVariable(line.substr(c2 + 1, c3 - c2 - 1));
  const int country = countryIndexOf(line.substr(c1 + 1, c2 - c1 - 1));
  const std::optional<long long> year = parseInteger(line.substr(0, c1));
  const std::optional<double> value = parseReal(line.substr(c3 + 1));
  if (variable == nullptr || country < 0 || !year || !value) return false;
  add(*variable, country, static_cast<int>(*year), *value);
  return true;
}

ValueTable ValueTable::fromDataFile(std::string_view text) {
  ValueTable table;
  bool header = true;
  forEachLine(text, [&](std::string_view line, std::size_t) {
    // The first line is dropped whatever it holds, and the result for a rejected row is ignored.
    if (!header) table.addDataRow(line);
    header = false;
  });
  return table;
}
