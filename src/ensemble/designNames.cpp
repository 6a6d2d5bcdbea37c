// The names a design file may use. Until the input names and the data
// dictionary are linked here, a name is checked for its form only.
#include "ensemble/designNames.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

const std::array<const char*, 8> countries = {"rich1",   "rich2", "middle1", "middle2",
                                              "middle3", "poor1", "poor2",   "world"};

bool isNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '*';
}

}  // namespace

bool matchesSomeInput(const std::string& pattern) {
  const auto dot = pattern.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == pattern.size()) return false;
  return std::all_of(pattern.begin(), pattern.end(), isNameCharacter);
}

bool isDataVariable(const std::string& variable) {
  return !variable.empty() && std::all_of(variable.begin(), variable.end(), isNameCharacter) &&
         variable.find('*') == std::string::npos;
}

bool isDataCountry(const std::string& country) {
  return std::find(countries.begin(), countries.end(), country) != countries.end();
}
