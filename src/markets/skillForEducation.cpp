#include "markets/skillForEducation.h"

#include "model/power.h"
#include "model/recentResults.h"

namespace {

// The square-root growth beyond twice the rich benchmark x3 (level y3).
// Apart, so that the common cases above it pay nothing for the kept power.
[[gnu::noinline]] double skillBeyondTwiceRich(double y3, double x3, double x,
                                              RecentPowers<1>& richRoot) {
  return 2 * y3 / keptPower(richRoot, 2 * x3, 0.5) * Power(x, 0.5);
}

}  // namespace

double skillForEducation(const EducationBenchmarks& benchmarks, const StartHumanCapitals& levels,
                         double spending, RecentPowers<1>& richRoot) {
  const double x1 = benchmarks.poorEducationBenchmark, x2 = benchmarks.middleEducationBenchmark, x3 = benchmarks.richEducationBenchmark;
  const double y1 = levels.poorStartHumanCapital, y2 = levels.middleStartHumanCapital, y3 = levels.richStartHumanCapital;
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
    skill = skillBeyondTwiceRich(y3, x3, x, richRoot);
  }
  return skill;
}
