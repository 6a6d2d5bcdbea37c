// Reals in reports must print exactly as C's "%*.*f" prints them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "support/formattedReal.h"

namespace {

std::string printfFormat(double value, int width, int decimals) {
  char buffer[600];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  return buffer;
}

TEST(FormatReal, AgreesWithPrintfOnEdgeCases) {
  const double values[] = {0.0,   -0.0,    -0.001,  0.005,  0.015, 0.025,   0.125, 2.5,
                           3.5,   99999.995, 123456.789, -98765.4321, 1e15, 1e22, 1e300,
                           -1e-300, 5e-324, 0.045, 1.005, 2.675, 4503599627370497.0,
                           1.8446744073709552e10, -1.8446744073709552e10, 9.99999999995e9,
                           INFINITY, -INFINITY, NAN};
  for (double value : values) {
    for (int decimals : {0, 2, 3, 6, 9}) {
      for (int width : {6, 8, 10}) {
        EXPECT_EQ(printfFormat(value, width, decimals), formatReal(value, width, decimals))
            << value << " width " << width << " decimals " << decimals;
      }
    }
  }
}

TEST(FormatReal, AgreesWithPrintfOnRandomValues) {
  std::mt19937_64 bits(20261222);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t b = bits();
    double value = 0;
    if (i % 2 == 0) {
      std::memcpy(&value, &b, sizeof value);  // any finite double
      if (!std::isfinite(value)) continue;
    } else {
      value = std::ldexp(static_cast<double>(b >> 11), static_cast<int>((b >> 3) % 90) - 70);
    }
    const int decimals = static_cast<int>(b % 7);
    ASSERT_EQ(printfFormat(value, 8, decimals), formatReal(value, 8, decimals)) << value;
  }
}

}  // namespace
