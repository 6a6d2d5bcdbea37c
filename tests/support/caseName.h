// Test names for parameterised cases: a case's description as a test-name
// identifier ("zero income is low" -> "ZeroIncomeIsLow").
#pragma once

#include <cctype>
#include <string>
#include <string_view>

inline std::string caseName(std::string_view description) {
  std::string name;
  bool wordStart = true;
  for (char c : description) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return name;
}

// A generator for INSTANTIATE_TEST_SUITE_P whose cases have a `what`.
struct NameFromWhat {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return caseName(info.param.what);
  }
};
