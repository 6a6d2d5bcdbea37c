// The units of the charts' axes and of the run summary: those of the example
// world (examples/baseline), whose inputs set them. Population is in
// millions there, so flows of people are millions a year; GDP per head is
// in base prices per person, the data file's unit; prices start at 1. Capital, pollution and the welfare
// index have the model's own units, set by the values of input.txt.
#pragma once

#include <string_view>

namespace chartUnits {

inline constexpr std::string_view gdpPerHead = "base prices per person";
inline constexpr std::string_view population = "millions";
inline constexpr std::string_view migrants = "millions a year";
inline constexpr std::string_view price = "1 = the input's year-1 price";
inline constexpr std::string_view capital = "units of input.txt";
inline constexpr std::string_view humanCapital = "efficiency units per worker";
inline constexpr std::string_view pollution = "units of the environment capacity";
inline constexpr std::string_view welfare = "index";

}  // namespace chartUnits
