// The identifiers of the world and the seven countries by country index, as
// every report, data file, message and design file writes them.
#pragma once

#include <array>
#include <string_view>

// Element 0 is the world; 1 rich1 .. 7 poor2 are the countries.
inline constexpr std::array<std::string_view, 8> countryIds = {
    "world", "rich1", "rich2", "middle1", "middle2", "middle3", "poor1", "poor2"};

// "world", "rich1" .. "poor2" for the country indices 0 .. 7.
constexpr std::string_view countryId(int country) { return countryIds[country]; }

// The country index of an identifier of countryIds, -1 for any other text.
constexpr int countryIndexOf(std::string_view id) {
  for (int c = 0; c < static_cast<int>(countryIds.size()); ++c) {
    if (countryIds[c] == id) return c;
  }
  return -1;
}

// The country indices by name, for code that picks one country out.
namespace countryIndices {
inline constexpr int rich1 = 1, rich2 = 2, middle1 = 3, middle2 = 4, middle3 = 5, poor1 = 6, poor2 = 7;
}  // namespace countryIndices
