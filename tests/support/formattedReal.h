// The text formatRealInto writes, as a string, for comparing in tests.
#pragma once

#include <string>

#include "reports/reportFile.h"

inline std::string formatReal(double value, int width, int decimals) {
  char text[realTextCapacity];
  return std::string(text, formatRealInto(text, value, width, decimals));
}
