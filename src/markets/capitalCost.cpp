/*
 * Prices one unit of capital as a Cobb-Douglas unit cost: the price exponents sum to 1, so
 * doubling all three factor prices doubles it.
 */
#include "markets/capitalCost.h"

#include "model/power.h"

double capitalCreationCost(double wage, double rent, double resourcePrice, double technology,
                           double humanCapital) {
  return Power(wage / 0.5, 0.5) * Power(rent / 0.2, 0.2) * Power(resourcePrice / 0.3, 0.3) /
         (technology * Power(humanCapital, 0.5));
}
