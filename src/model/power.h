// The two transcendental helpers every formula of the model goes through.
#pragma once

#include <cmath>

// e raised to y * ln x for a positive base; 0 for a base of 0 or less, for
// any exponent (so Power(0, 0) is 0 as well).
inline double Power(double x, double y) {
  if (x > 0) {
    return std::exp(y * std::log(x));
  }
  return 0.0;
}

// Natural logarithm that stops the run with error 207 when its argument is
// not positive (std::log would quietly return -inf or NaN).
double naturalLog(double x);
