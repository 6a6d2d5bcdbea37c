// The number of the stop that `work` ends with when run as the model runs,
// with the arithmetic traps on: 0 when it ends normally. What `work` uses
// must live outside it (a trap skips its destructors).
#pragma once

#include <functional>

#include "model/arithmeticStops.h"

inline int arithmeticStopNumber(const std::function<void()>& work) {
  RunContext context;
  try {
    runWithArithmeticStops(context, work);
  } catch (const RunError& error) {
    return error.number;
  }
  return 0;
}
