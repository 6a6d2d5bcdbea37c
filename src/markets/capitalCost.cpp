/*
 * Computes the unit cost of capital through one shared template, so both overloads multiply and
 * divide in the same order and differ only in how they obtain the root of human capital.
 */
#include "markets/capitalCost.h"

#include "model/power.h"

namespace {

// The cost with `rootOfHumanCapital()` = humanCapital^0.5 in its place.
template <typename Root>
double costWith(double wage, double rent, double resourcePrice, double technology,
                Root rootOfHumanCapital) {
  // The exponents sum to 1, so doubling all three prices doubles the cost; raising human capital
  // from 1 to 4 halves it.
  return Power(wage / 0.5, 0.5) * Power(rent / 0.2, 0.2) * Power(resourcePrice / 0.3, 0.3) /
         (technology * rootOfHumanCapital());
}

}  // namespace

double capitalCreationCost(double wage, double rent, double resourcePrice, double technology,
                           double humanCapital) {
  return costWith(wage, rent, resourcePrice, technology,
                  [humanCapital] { return Power(humanCapital, 0.5); });
}

double capitalCreationCost(double wage, double rent, double resourcePrice, double technology,
                           double humanCapital, RecentBases<1>& humanCapitalBase) {
  return costWith(wage, rent, resourcePrice, technology,
                  [&] { return humanCapitalBase.power(humanCapital, 0.5); });
}
