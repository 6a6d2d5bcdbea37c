#include "markets/skillForEducation.h"

#include "model/power.h"

double skillForEducation(double poorBenchmark, double middleBenchmark,
                         double richBenchmark, double richLevel,
                         double middleLevel, double poorLevel,
                         double spending) {
  const double x1 = poorBenchmark, x2 = middleBenchmark, x3 = richBenchmark;
  const double y1 = poorLevel, y2 = middleLevel, y3 = richLevel;
  const double x = spending;
  // Separate tests, each one that applies overwriting the result: with
  // benchmarks out of order (a poor group spending more than the middle one)
  // several can apply, and the last one wins.
  double skill = 0;
  if (x <= x1) {
    skill = Power(x / x1, 0.5) * y1;
  }
  if (x1 < x && x < x2) {
    skill = ((y2 - y1) * x + y1 * x2 - y2 * x1) / (x2 - x1);
  }
  if (x2 <= x && x < x3) {
    skill = ((y3 - y2) * x + y2 * x3 - y3 * x2) / (x3 - x2);
  }
  if (x3 <= x && x <= 2 * x3) {
    skill = y3 * x / x3;
  }
  if (x > 2 * x3) {
    skill = 2 * y3 / Power(2 * x3, 0.5) * Power(x, 0.5);
  }
  return skill;
}
