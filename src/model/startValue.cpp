/*
 * Picks the given start values that belong to one section and country, and writes them over what
 * was read from its text.
 */
#include "model/startValue.h"

std::vector<StartValue> startValuesOf(std::span<const StartValue> values, InputSection section, int country) {
  std::vector<StartValue> of;
  for (const StartValue& value : values) {
    if (value.section == section && value.country == country) of.push_back(value);
  }
  return of;
}

void replaceReadValues(std::span<const StartValue> values, std::vector<double>& numbers, std::string& name) {
  // Applied in order, so the last of several values for one index wins.
  for (const StartValue& value : values) {
    if (inputsOf(value.section)[static_cast<size_t>(value.index)].isText) {
      name = value.name;
    } else {
      numbers[static_cast<size_t>(value.index)] = value.number;
    }
  }
}
