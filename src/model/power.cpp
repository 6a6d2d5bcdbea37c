/*
 * Natural logarithm with a check of its argument.
 */
#include "model/power.h"

#include "model/runError.h"

double naturalLog(double x) {
  // Negated so that NaN fails too.
  if (!(x > 0)) {
    raiseArithmeticError(invalidFloatingOperation,
                         "logarithm of a number that is not positive");
  }
  return std::log(x);
}
