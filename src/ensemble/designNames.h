// The names a design file may use: worldsim's input names and patterns, the
// variables of its data file and the country names.
#pragma once

#include <string>

// True when `pattern` (an input name, or one with '*') names at least one
// input of worldsim.
bool matchesSomeInput(const std::string& pattern);

// True when `variable` is a variable of worldsim's data file.
bool isDataVariable(const std::string& variable);

// True for rich1 .. poor2 and world.
bool isDataCountry(const std::string& country);
