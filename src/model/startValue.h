// A value of the starting world given as a typed value in place of the one
// its text holds: a change from year 1, made without writing and reading
// the text again.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "model/inputTable.h"

struct StartValue {
  InputSection section;
  int country;        // 1..7; 0 for the world section
  int index;          // in inputsOf(section)
  double number = 0;  // the value, as the input reader reads its text
  std::string name;   // a country's name, ten characters blank-filled, as read
};

// The values among `values` of the section of `section` and `country`.
std::vector<StartValue> startValuesOf(std::span<const StartValue> values, InputSection section, int country);

// Puts `values` (of one section) into the numbers and name the section's
// text gave.
void replaceReadValues(std::span<const StartValue> values, std::vector<double>& numbers, std::string& name);
