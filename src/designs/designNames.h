// The names a design file may use: worldsim's input names and patterns, the
// variables of its data file and the country names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Empty when `pattern` (an input name, or one with '*') names at least one
// number input of worldsim; otherwise why not, with the nearest names.
std::string inputProblem(const std::string& pattern);

// The names of the inputs `pattern` stands for, in file order.
std::vector<std::string> inputsNamed(const std::string& pattern);

// The inputs `pattern` sets whose sensible range does not hold `value`, as
// "NAME [low, high]" texts.
std::vector<std::string> inputsOutOfRange(const std::string& pattern, double value);

// The number values of the world in `directory`, one per input of the
// input table, as worldsim reads them; none when it cannot be read.
std::vector<double> worldInputValues(const std::filesystem::path& directory);

// The inputs `pattern` scales whose sensible range does not hold their value
// in `world` (as worldInputValues gives it) times `factor`, as
// "NAME [low, high]" texts.
std::vector<std::string> scaledInputsOutOfRange(const std::string& pattern, double factor,
                                                const std::vector<double>& world);

// The text worldsim's input reader reads back as exactly `value`.
std::string inputValueText(double value);

// True when `variable` is a variable of worldsim's data file.
bool isDataVariable(const std::string& variable);

// Empty when the data file has rows of `variable` for `country` (a known
// country); otherwise why not.
std::string variableProblem(const std::string& variable, const std::string& country);

// Empty when the data file has rows of `variable` for `country`; otherwise
// why not, naming the nearest variables or countries that it has.
std::string seriesProblem(const std::string& variable, const std::string& country);

// True for rich1 .. poor2 and world.
bool isDataCountry(const std::string& country);
