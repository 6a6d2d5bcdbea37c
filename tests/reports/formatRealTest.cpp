// Reals in reports must print exactly as C's "%*.*f" prints them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "support/arithmeticStop.h"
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

// The widths and decimals of the reports and the console, and those on
// either side of where the formatting changes method.
constexpr int widths[] = {0, 1, 6, 8, 10, 15, 16, 17, 32};
constexpr int maxDecimals = 10;

// Values where rounding or the digit count changes: exact ties of every
// number of decimals (odd multiples of 2^-(d+1)) and their neighbours,
// powers of two and ten and their neighbours, the ends of the doubles.
std::vector<double> boundaryValues() {
  std::vector<double> values = {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308,
                                2.2250738585072009e-308, 1.7976931348623157e308};
  auto withNeighbours = [&](double x) {
    for (double v : {x, std::nextafter(x, 0.0), std::nextafter(x, INFINITY)}) {
      values.push_back(v);
      values.push_back(-v);
    }
  };
  std::mt19937_64 bits(20261223);
  for (int d = 0; d < maxDecimals; ++d) {
    for (int i = 0; i < 40; ++i) {
      const uint64_t odd = 2 * (bits() >> (12 + i % 40)) + 1;  // small to 53 bits
      withNeighbours(std::ldexp(static_cast<double>(odd), -(d + 1)));
    }
  }
  for (int e = -80; e <= 70; ++e) withNeighbours(std::ldexp(1.0, e));
  for (int e = -20; e <= 22; ++e) {
    const double power = std::pow(10.0, e);
    withNeighbours(power);
    withNeighbours(power * (1 - 5e-17));  // just below: 9.999...
    withNeighbours(power / 2);            // the tie between 0 and 1 of a decimal
  }
  return values;
}

TEST(FormatReal, AgreesWithPrintfAtRoundingAndLengthBoundaries) {
  for (double value : boundaryValues()) {
    for (int decimals = 0; decimals < maxDecimals; ++decimals) {
      for (int width : widths) {
        ASSERT_EQ(printfFormat(value, width, decimals), formatReal(value, width, decimals))
            << value << " width " << width << " decimals " << decimals;
      }
    }
  }
}

TEST(FormatReal, AgreesWithPrintfOnRandomValues) {
  std::mt19937_64 bits(20261222);
  for (int i = 0; i < 400000; ++i) {
    const uint64_t b = bits();
    double value = 0;
    if (i % 2 == 0) {
      std::memcpy(&value, &b, sizeof value);  // any finite double
      if (!std::isfinite(value)) continue;
    } else {  // the sizes reports hold, of either sign
      value = std::ldexp(static_cast<double>(b >> 11), static_cast<int>((b >> 3) % 90) - 80);
      if (b & 4) value = -value;
    }
    const int decimals = static_cast<int>(b % maxDecimals);
    const int width = widths[(b >> 8) % std::size(widths)];
    ASSERT_EQ(printfFormat(value, width, decimals), formatReal(value, width, decimals))
        << value << " width " << width << " decimals " << decimals;
  }
}

// A report that goes nowhere skips the formatting, so the formatting must
// never be what stops a run: under the model's traps, every finite value at
// every width and number of decimals (the own digits and the C library's
// alike) formats without a trap.
TEST(FormatReal, NeverTrapsOnFiniteValues) {
  std::vector<double> values = boundaryValues();
  for (double large : {4503599627370496.0, 1e17, 1e200, 1.7976931348623157e308}) {
    values.push_back(large);
    values.push_back(-large);
  }
  std::size_t formatted = 0;
  const int stop = arithmeticStopNumber([&] {
    char text[realTextCapacity];
    for (double value : values) {
      for (int decimals = 0; decimals < maxDecimals; ++decimals) {
        for (int width : widths) formatted += formatRealInto(text, value, width, decimals) > 0;
      }
    }
  });
  EXPECT_EQ(stop, 0);
  EXPECT_EQ(formatted, values.size() * maxDecimals * std::size(widths));
}

}  // namespace
